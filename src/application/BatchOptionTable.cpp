/*
 * Defines the batch command line as two tables and the code that reads and shows them. Each option
 * entry pairs a name, a value name, help text and a section with a handler that stores the value
 * into BatchOptions, or returns an error message; an empty optional means success. The rules table
 * groups options that exclude each other or must come together, and BatchOptionRule::check tests
 * one rule against the option names given. Both tables are function-local statics built on first
 * use, so the pointers find returns stay valid for the whole run. helpLines and reportLines lay
 * out help entries at one shared column.
 */
#include "application/BatchOptionTable.h"

#include "application/BatchOptions.h"
#include "foundation/CsvCharset.h"
#include "foundation/TextCodec.h"
#include "reports/ReportKind.h"

namespace hof {

namespace {

using Section = BatchOption::Section;
using Result = std::optional<QString>;

// Splits at commas, trims each piece and drops empty ones, so " 01, ,02," gives 01 and 02;
// duplicates are kept.
QStringList splitIds(const QString &text)
{
    QStringList ids;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString id = piece.trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// "all" ticks the select-all box; a list marks those rows.
Result chooseRows(const QString &value, bool &all, QStringList &ids, const QString &needs)
{
    // Trimmed and compared without case, so " ALL " ticks the box, while "all,01" is not "all" and
    // is read as a list of ids.
    all = value.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    // When "all" is chosen the ids are emptied, so the select-all box is the only choice carried.
    ids = all ? QStringList() : splitIds(value);
    // A value of only commas or spaces leaves no ids and is refused with the caller's message.
    if (!all && ids.isEmpty())
        return needs;
    return std::nullopt;
}

// A name that is empty, or that the locale cannot spell, would write
// nothing or a file other than the one asked for.
Result outputFile(const QString &option, const QString &value, QString &file)
{
    // Every message starts with the option's own name, so the user sees which of --csv, --xls,
    // --xlsx or --pdf was refused.
    if (value.isEmpty())
        return QStringLiteral("%1 needs a file name").arg(option);
    // Made absolute later, the name would lose its slash.
    if (value.endsWith(QLatin1Char('/')))
        return QStringLiteral("%1: %2 names a folder, not a file").arg(option, value);
    // toLocale reports how many characters it had to replace; any replacement means the encoded
    // name would differ from the one typed.
    qsizetype replaced = 0;
    TextCodec::toLocale(value, &replaced);
    // A name that already holds the replacement character is refused as well, since toLocale
    // replaces nothing in it.
    if (replaced > 0 || value.contains(QChar::ReplacementCharacter))
        return QStringLiteral("%1: the file name %2 cannot be written in the locale's character set (%3)")
            .arg(option, value, QString::fromLatin1(TextCodec::localeCharset()));
    // The target is set only on success; on any refusal it keeps its earlier value.
    file = value;
    return std::nullopt;
}

// Only the empty string is refused; a value of spaces passes and is stored as given.
Result notEmpty(const QString &value, QString &target, const QString &needs)
{
    if (value.isEmpty())
        return needs;
    target = value;
    return std::nullopt;
}

// A value of only whitespace is refused, but an accepted value is stored untrimmed.
Result notBlank(const QString &value, QString &target, const QString &needs)
{
    if (value.trimmed().isEmpty())
        return needs;
    target = value;
    return std::nullopt;
}

// "A, B and C"
QString listed(const QStringList &items)
{
    // With fewer than two items the single item is returned as it is; an empty list gives an empty
    // string through value(0).
    if (items.size() < 2)
        return items.value(0);
    // For --a, --b and --c this gives "--a, --b and --c"; for two items just "--a and --b".
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace

// The order of entries here is the order of the help listing. Flags, whose value name is empty,
// get handlers that ignore the value.
const QList<BatchOption> &BatchOptionTable::options()
{
    static const QList<BatchOption> table = {
        {QStringLiteral("--batch"), QStringLiteral("REPORT"), QString(), Section::Options,
         [](BatchOptions &o, const QString &v) -> Result {
             // A name findReportKind does not know leaves the report empty and the message lists
             // the names it does accept.
             o.report = findReportKind(v);
             if (!o.report)
                 return QStringLiteral("unknown report: %1 (%2)").arg(v, reportBatchNames());
             return std::nullopt;
         }},
        {QStringLiteral("--begin"), QStringLiteral("TEXT"),
         QStringLiteral("begin date as typed in the window (display form, e.g. 2026/12/01)"),
         Section::Options,
         [](BatchOptions &o, const QString &v) -> Result {
             // Both dates are stored exactly as typed; this table does no date check.
             o.beginText = v;
             return std::nullopt;
         }},
        {QStringLiteral("--end"), QStringLiteral("TEXT"),
         QStringLiteral("end date, also the single-day report's date\n"
                        "(both default to yesterday, as the window starts)"),
         Section::Options,
         [](BatchOptions &o, const QString &v) -> Result {
             o.endText = v;
             return std::nullopt;
         }},
        {QStringLiteral("--stores"), QStringLiteral("all|ID,..."),
         QStringLiteral("all: tick 選擇全部的分店; a list marks those rows of the store list"),
         Section::Options,
         [](BatchOptions &o, const QString &v) {
             return chooseRows(v, o.allStores, o.stores,
                               QStringLiteral("--stores needs \"all\" or store ids"));
         }},
        {QStringLiteral("--types"), QStringLiteral("all|NO,..."),
         QStringLiteral("all: tick 選擇全部的類別; a list marks those category numbers"), Section::Options,
         [](BatchOptions &o, const QString &v) {
             return chooseRows(v, o.allTypes, o.types,
                               QStringLiteral("--types needs \"all\" or category numbers"));
         }},
        {QStringLiteral("--basis"), QStringLiteral("amount|quantity"),
         QStringLiteral("basis of the scrap and loss rate (default: the remembered choice)"),
         Section::Options,
         [](BatchOptions &o, const QString &v) -> Result {
             // Only the exact, lower-case words are accepted.
             if (v == QLatin1String("amount"))
                 o.byAmount = true;
             else if (v == QLatin1String("quantity"))
                 o.byAmount = false;
             else
                 return QStringLiteral("--basis takes amount or quantity");
             return std::nullopt;
         }},
        {QStringLiteral("--materials"), QStringLiteral("all|NO,..."),
         QStringLiteral("material usage: mark every material, or those material numbers"), Section::Options,
         [](BatchOptions &o, const QString &v) {
             return chooseRows(v, o.allMaterials, o.materials,
                               QStringLiteral("--materials needs \"all\" or material numbers"));
         }},
        {QStringLiteral("--print-select"), QString(),
         QStringLiteral("material usage: list the marked materials only (只列印選擇主料)"), Section::Options,
         [](BatchOptions &o, const QString &) -> Result {
             o.printSelect = true;
             return std::nullopt;
         }},
        {QStringLiteral("--print-detail"), QString(),
         QStringLiteral("material usage: a line per item under each material (列印各品項明細)"),
         Section::Options,
         [](BatchOptions &o, const QString &) -> Result {
             o.printDetail = true;
             return std::nullopt;
         }},
        {QStringLiteral("--csv"), QStringLiteral("FILE"),
         QStringLiteral("write the report's lines as comma-separated text (as 存檔CSV)"), Section::Options,
         [](BatchOptions &o, const QString &v) { return outputFile(QStringLiteral("--csv"), v, o.csvFile); }},
        {QStringLiteral("--csv-charset"), QStringLiteral("NAME"),
         QStringLiteral("its character set, instead of CsvCharset in IDPARAM.INI: UTF-8,\n"
                        "UTF-8-BOM, BIG5, CP950 or any name iconv -l lists (default: the\n"
                        "locale's, with a byte-order mark when that is UTF-8)"),
         Section::Options,
         [](BatchOptions &o, const QString &v) -> Result {
             // A blank name is refused before CsvCharset is asked; an accepted one is stored
             // trimmed, so " BIG5 " becomes "BIG5".
             if (v.trimmed().isEmpty() || !CsvCharset::known(v))
                 return QStringLiteral("--csv-charset: unknown character set \"%1\" (UTF-8, UTF-8-BOM, BIG5, "
                                       "CP950 or a name iconv -l lists)")
                     .arg(v);
             o.csvCharset = v.trimmed();
             return std::nullopt;
         }},
        {QStringLiteral("--xls"), QStringLiteral("FILE"),
         QStringLiteral("write the report's lines as an Excel 97-2003 workbook (as 存檔XLS;\n"
                        "appended to a copy of Report.xls when the program folder has one)"),
         Section::Options,
         [](BatchOptions &o, const QString &v) { return outputFile(QStringLiteral("--xls"), v, o.xlsFile); }},
        {QStringLiteral("--xlsx"), QStringLiteral("FILE"),
         QStringLiteral("write the report's lines as a new Office Open XML workbook (.xlsx)"),
         Section::Options,
         [](BatchOptions &o, const QString &v) {
             return outputFile(QStringLiteral("--xlsx"), v, o.xlsxFile);
         }},
        {QStringLiteral("--pdf"), QStringLiteral("FILE"),
         QStringLiteral("write the whole document, header and footer stamped, as PDF"), Section::Options,
         [](BatchOptions &o, const QString &v) { return outputFile(QStringLiteral("--pdf"), v, o.pdfFile); }},
        {QStringLiteral("--connect"), QStringLiteral("TEXT"),
         QStringLiteral("connection string of the chain database for this run only\n"
                        "(every user can see it with ps as the program starts, before\n"
                        "it is blanked: use --connect-file or --connect-env instead)"),
         Section::Options,
         [](BatchOptions &o, const QString &v) -> Result {
             // The string is stored unchecked, even when empty.
             o.connect = v;
             return std::nullopt;
         }},
        {QStringLiteral("--connect-file"), QStringLiteral("FILE"),
         QStringLiteral("read that connection string from FILE, which only its owner\n"
                        "may read (chmod 600); a file others can read is refused"),
         Section::Options,
         [](BatchOptions &o, const QString &v) {
             return notEmpty(v, o.connectFile, QStringLiteral("--connect-file needs a file name"));
         }},
        {QStringLiteral("--connect-env"), QStringLiteral("NAME"),
         QStringLiteral("read that connection string from the environment variable NAME"), Section::Options,
         [](BatchOptions &o, const QString &v) {
             return notEmpty(v, o.connectEnv, QStringLiteral("--connect-env needs a variable name"));
         }},
        {QStringLiteral("--timeout"), QStringLiteral("SECONDS"),
         QStringLiteral("give up after SECONDS: the running statement is cancelled, the\n"
                        "run says so and exits 1 (default: no limit)"),
         Section::Options,
         [](BatchOptions &o, const QString &v) -> Result {
             // The value is trimmed first, so " 30 " is accepted; "0", "-5" and "1.5" are refused.
             bool ok = false;
             const int seconds = v.trimmed().toInt(&ok);
             // 7 * 24 * 3600 = 604800 seconds, one week.
             constexpr int kMaxSeconds = 7 * 24 * 3600;
             if (!ok || seconds < 1 || seconds > kMaxSeconds)
                 return QStringLiteral("--timeout takes a whole number of seconds from 1 to %1")
                     .arg(kMaxSeconds);
             o.timeoutSeconds = seconds;
             return std::nullopt;
         }},
        {QStringLiteral("--user"), QStringLiteral("ID"),
         QStringLiteral("the user id, as the menu program would hand it over"), Section::Unattended,
         [](BatchOptions &o, const QString &v) {
             return notBlank(v, o.user, QStringLiteral("--user needs a user id"));
         }},
        {QStringLiteral("--group"), QStringLiteral("ID"), QStringLiteral("the user's group id"),
         Section::Unattended,
         [](BatchOptions &o, const QString &v) {
             return notBlank(v, o.group, QStringLiteral("--group needs a group id"));
         }},
        {QStringLiteral("--menu-connect"), QStringLiteral("TEXT"),
         QStringLiteral("connection string of the menu database\n"
                        "(visible with ps as the program starts: prefer the next one)"),
         Section::Unattended,
         [](BatchOptions &o, const QString &v) -> Result {
             o.menuConnect = v;
             return std::nullopt;
         }},
        {QStringLiteral("--menu-connect-file"), QStringLiteral("FILE"),
         QStringLiteral("the same, read from a file only its owner may read\n"
                        "The rights check runs as at a normal start (same statements, same\n"
                        "refusals, print right required) but reads and clears no hand-over\n"
                        "value. Without them: a waiting hand-over from the menu program,\n"
                        "else User, Group and MenuConnect of the identity file\n"
                        "~/.config/hof-suite/identity.ini (see hof-identity)."),
         Section::Unattended,
         [](BatchOptions &o, const QString &v) {
             return notEmpty(v, o.menuConnectFile, QStringLiteral("--menu-connect-file needs a file name"));
         }},
        {QStringLiteral("--apid"), QStringLiteral("ID"),
         QStringLiteral("the suite's application id (default: SYS/ID/APID of the settings\n"
                        "store, else Application of the identity file); without --connect...\n"
                        "the chain connection is the store's ID_KIT/ADOCntStr of this id"),
         Section::Unattended,
         [](BatchOptions &o, const QString &v) {
             return notBlank(v, o.apid, QStringLiteral("--apid needs an application id"));
         }},
        {QStringLiteral("--verbose"), QString(),
         QStringLiteral("progress lines on standard error also when it is no terminal\n"
                        "(a run that succeeds is otherwise silent)"),
         Section::Unattended,
         [](BatchOptions &o, const QString &) -> Result {
             o.verbose = true;
             return std::nullopt;
         }},
        // Handled by the parser itself.
        {QStringLiteral("--help"), QString(), QStringLiteral("show this text"), Section::Unattended, nullptr},
    };
    return table;
}

const QList<BatchOptionRule> &BatchOptionTable::rules()
{
    // An Exclusive rule allows at most one of its groups; a Together rule allows none or all of
    // them. A group of several names counts as present when any one of them is given, so the last
    // rule accepts either form of the menu connection.
    static const QList<BatchOptionRule> table = {
        {BatchOptionRule::Kind::Exclusive,
         {{QStringLiteral("--connect")},
          {QStringLiteral("--connect-file")},
          {QStringLiteral("--connect-env")}}},
        {BatchOptionRule::Kind::Exclusive,
         {{QStringLiteral("--menu-connect")}, {QStringLiteral("--menu-connect-file")}}},
        {BatchOptionRule::Kind::Together,
         {{QStringLiteral("--user")},
          {QStringLiteral("--group")},
          {QStringLiteral("--menu-connect"), QStringLiteral("--menu-connect-file")}}},
    };
    return table;
}

std::optional<QString> BatchOptionRule::check(const QStringList &given) const
{
    // Counts groups, not options: a group is present once however many of its names appear in the
    // given list.
    int present = 0;
    QStringList names;
    for (const QStringList &member : members) {
        bool any = false;
        for (const QString &option : member)
            any = any || given.contains(option);
        present += int(any);
        // A group of several names is shown as its first name with the rest in brackets, e.g.
        // "--menu-connect (or --menu-connect-file)".
        names.append(member.size() > 1 ? member.first() + QStringLiteral(" (or ") +
                                             member.mid(1).join(QStringLiteral(", ")) + QLatin1Char(')')
                                       : member.first());
    }
    // With --connect and --connect-env given, present is 2 and the message names every group of
    // the rule: "--connect, --connect-file and --connect-env exclude each other".
    if (kind == Kind::Exclusive && present > 1)
        return listed(names) + QStringLiteral(" exclude each other");
    // With --user and --group but neither menu connection, present is 2 of 3, giving "--user,
    // --group and --menu-connect (or --menu-connect-file) go together"; none of the three passes.
    if (kind == Kind::Together && present != 0 && present != members.size())
        return listed(names) + QStringLiteral(" go together");
    return std::nullopt;
}

const BatchOption *BatchOptionTable::find(const QString &name)
{
    // A linear search with an exact, case-sensitive match; an unknown name gives nullptr.
    for (const BatchOption &option : options()) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

QString BatchOptionTable::shownName(const QString &argument)
{
    // "--csv=out.csv" gives "--csv"; an argument without a leading "--" or without '=' is returned
    // whole, so "-x=1" stays as it is.
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    return argument.startsWith(QLatin1String("--")) && eq >= 0 ? argument.left(eq) : argument;
}

namespace {

// The help column starts at 23; a longer head goes on a line of its own.
constexpr qsizetype kHelpColumn = 22;

QString helpEntry(const QString &head, const QString &help)
{
    // A head shorter than 22 characters is padded to 22, so its help starts at column 23; "
    // --menu-connect-file FILE", 26 characters, goes on its own line with the help indented below
    // it.
    const QString indent(kHelpColumn, QLatin1Char(' '));
    const QStringList lines = help.split(QLatin1Char('\n'));
    QString text = head.size() < kHelpColumn ? head.leftJustified(kHelpColumn) + lines.first()
                                             : head + QLatin1Char('\n') + indent + lines.first();
    text += QLatin1Char('\n');
    // Each further line of a multi-line help text is indented to the help column.
    for (qsizetype i = 1; i < lines.size(); ++i)
        text += indent + lines[i] + QLatin1Char('\n');
    return text;
}

} // namespace

QString BatchOptionTable::helpLines(BatchOption::Section section)
{
    QString text;
    for (const BatchOption &option : options()) {
        // Entries with empty help, such as --batch, are left out of the listing, as are those of
        // the other section.
        if (option.section != section || option.help.isEmpty())
            continue;
        QString head = QStringLiteral("  ") + option.name;
        // Options that take a value show their value name after the option name, e.g. "  --timeout
        // SECONDS".
        if (!option.isFlag())
            head += QLatin1Char(' ') + option.valueName;
        text += helpEntry(head, option.help);
    }
    return text;
}

QString BatchOptionTable::reportLines()
{
    QString text;
    // One entry per report kind, in the order reportKinds gives, each showing its batch name with
    // its caption and help.
    for (const ReportKind &kind : reportKinds())
        text += helpEntry(QStringLiteral("  ") + kind.batchName,
                          kind.caption + QStringLiteral(": ") + kind.batchHelp);
    return text;
}

} // namespace hof
