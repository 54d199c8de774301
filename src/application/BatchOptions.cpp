/*
 * Turns the batch command line into a BatchOptions value and supplies the help text that describes
 * it. requested decides from the argument count alone whether this is a batch run; parse then
 * walks the arguments from index 1. It splits "--name=value", handles --help and the three flags,
 * and takes every other known option's value from the same argument or from the next one. Each
 * option is checked as it is read, so the first bad argument stops parsing with its message. The
 * rules that tie several options together are checked only after the loop. splitIds is the shared
 * helper that turns comma-separated lists into ids for stores, categories and materials.
 */
#include "application/BatchOptions.h"

#include "foundation/CsvCharset.h"
#include "foundation/TextCodec.h"

namespace hof {

namespace {

// Trims each comma-separated piece and drops the empty ones: "A01, ,B02," gives A01 and B02.
// Duplicates are kept as given. A text of only commas or blanks gives an empty list, which every
// caller refuses.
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

} // namespace

// ["HOF0318"] gives false; ["HOF0318", "-x"] gives true, and parse then reports -x as an unknown
// option.
bool BatchOptions::requested(const QStringList &arguments)
{
    return arguments.size() > 1;
}

// The report and option names listed here must stay the same strings that parse compares against.
// %1 is replaced by the program text the caller passes.
QString BatchOptions::helpText(const QString &program)
{
    return QStringLiteral(
               "Usage: %1 --batch REPORT [options]\n"
               "\n"
               "Runs one report of 分店產銷存日報表(預製生產) without showing any window and exits.\n"
               "Start-up reads the same configuration and connects to the same chain database\n"
               "as the program does; every message that would be shown is written to standard error.\n"
               "\n"
               "REPORT:\n"
               "  single-day          單日列印: the chosen stores added together for the --end date\n"
               "  store-period        分店別列印: every item of the chosen categories per store, --begin to "
               "--end\n"
               "  gross-profit        分店產銷毛利表: shipped, received, scrapped and sold per dish and "
               "store,\n"
               "                      --begin to --end (only where head office's CustApp is RT)\n"
               "  production-usage    生產用料分析表(A): every material's usage by the items produced,\n"
               "                      --begin to --end\n"
               "  distribution-usage  配送用料分析表(C): every material's usage by the items planned for\n"
               "                      distribution (by order date), --begin to --end\n"
               "\n"
               "Options:\n"
               "  --begin TEXT        begin date as typed in the window (display form, e.g. 2026/12/01)\n"
               "  --end TEXT          end date, also the single-day report's date\n"
               "                      (both default to yesterday, as the window starts)\n"
               "  --stores all|ID,... all: tick 選擇全部的分店; a list marks those rows of the store list\n"
               "  --types all|NO,...  all: tick 選擇全部的類別; a list marks those category numbers\n"
               "  --basis amount|quantity\n"
               "                      basis of the scrap and loss rate (default: the remembered choice)\n"
               "  --materials all|NO,...\n"
               "                      material usage: mark every material, or those material numbers\n"
               "  --print-select      material usage: list the marked materials only (只列印選擇主料)\n"
               "  --print-detail      material usage: a line per item under each material (列印各品項明細)\n"
               "  --csv FILE          write the report's lines as comma-separated text (as 存檔CSV)\n"
               "  --csv-charset NAME  its character set, instead of CsvCharset in IDPARAM.INI: UTF-8,\n"
               "                      UTF-8-BOM, BIG5, CP950 or any name iconv -l lists (default: the\n"
               "                      locale's, with a byte-order mark when that is UTF-8)\n"
               "  --xls FILE          write the report's lines as an Excel 97-2003 workbook (as 存檔XLS;\n"
               "                      appended to a copy of Report.xls when the program folder has one)\n"
               "  --xlsx FILE         write the report's lines as a new Office Open XML workbook (.xlsx)\n"
               "  --pdf FILE          write the whole document, header and footer stamped, as PDF\n"
               "  --connect TEXT      connection string of the chain database for this run only\n"
               "                      (every user can see it with ps as the program starts, before\n"
               "                      it is blanked: use --connect-file or --connect-env instead)\n"
               "  --connect-file FILE read that connection string from FILE, which only its owner\n"
               "                      may read (chmod 600); a file others can read is refused\n"
               "  --connect-env NAME  read that connection string from the environment variable NAME\n"
               "  --timeout SECONDS   give up after SECONDS: the running statement is cancelled, the\n"
               "                      run says so and exits 1 (default: no limit)\n"
               "\n"
               "Unattended runs (no menu program; all three or none):\n"
               "  --user ID           the user id, as the menu program would hand it over\n"
               "  --group ID          the user's group id\n"
               "  --menu-connect TEXT connection string of the menu database\n"
               "                      (visible with ps as the program starts: prefer the next one)\n"
               "  --menu-connect-file FILE\n"
               "                      the same, read from a file only its owner may read\n"
               "                      The rights check runs as at a normal start (same statements, same\n"
               "                      refusals, print right required) but reads and clears no hand-over\n"
               "                      value. Without them: a waiting hand-over from the menu program,\n"
               "                      else User, Group and MenuConnect of the identity file\n"
               "                      ~/.config/hof-suite/identity.ini (see hof-identity).\n"
               "  --apid ID           the suite's application id (default: SYS/ID/APID of the settings\n"
               "                      store, else Application of the identity file); without --connect...\n"
               "                      the chain connection is the store's ID_KIT/ADOCntStr of this id\n"
               "  --verbose           progress lines on standard error also when it is no terminal\n"
               "                      (a run that succeeds is otherwise silent)\n"
               "  --help              show this text\n"
               "\n"
               "Exit status: 0 the report was produced, 1 the report was refused or failed\n"
               "(for example 當日無資料, a database failure, the time limit), 2 a usage error.\n"
               "A report is produced whole or not at all: after any database failure no file is written.\n"
               "\n"
               "Environment: HOF_SQL_TRACE=FILE appends every statement sent to a database to FILE,\n"
               "one statement a line, with its duration in milliseconds.\n")
        .arg(program);
}

// *helpShown is cleared first so the caller can tell help apart from a usage error, since both
// return nothing. *error is written only when nothing is returned. Both pointers are dereferenced
// without a check, so they must not be null.
std::optional<BatchOptions> BatchOptions::parse(const QStringList &arguments, QString *error, bool *helpShown)
{
    *helpShown = false;
    BatchOptions o;
    bool haveReport = false;
    QStringList seen;
    // Stores the message and returns an empty result, so every refusal below is a single return
    // fail(...).
    auto fail = [&](const QString &message) -> std::optional<BatchOptions> {
        *error = message;
        return std::nullopt;
    };

    // Index 0 is the program and is skipped. i also advances inside the loop when an option's
    // value is the next argument.
    for (int i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--connect=a=b" gives the value "a=b". Single-dash
        // arguments are never split.
        if (name.startsWith(QLatin1String("--")) && name.contains(QLatin1Char('='))) {
            const qsizetype eq = name.indexOf(QLatin1Char('='));
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        // Help ends parsing wherever it appears, "--help=x" included, but only when no earlier
        // argument has already failed: "--bogus --help" reports the unknown option.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            *helpShown = true;
            *error = helpText(arguments.value(0, QStringLiteral("HOF0318")));
            return std::nullopt;
        }
        // Flags take no value; given with "=", they fall through to the unknown-option error
        // below. A flag may be repeated, since only valued options are recorded in seen.
        if (!inlineValue &&
            (name == QLatin1String("--print-select") || name == QLatin1String("--print-detail"))) {
            (name == QLatin1String("--print-select") ? o.printSelect : o.printDetail) = true;
            continue;
        }
        if (!inlineValue && name == QLatin1String("--verbose")) {
            o.verbose = true;
            continue;
        }
        // Every option that takes a value. A name missing from this list is reported as unknown
        // even if a branch below handles it.
        static const QStringList withValue = {
            QStringLiteral("--batch"),        QStringLiteral("--begin"),
            QStringLiteral("--end"),          QStringLiteral("--stores"),
            QStringLiteral("--types"),        QStringLiteral("--basis"),
            QStringLiteral("--csv"),          QStringLiteral("--xls"),
            QStringLiteral("--pdf"),          QStringLiteral("--connect"),
            QStringLiteral("--materials"),    QStringLiteral("--connect-file"),
            QStringLiteral("--connect-env"),  QStringLiteral("--timeout"),
            QStringLiteral("--user"),         QStringLiteral("--group"),
            QStringLiteral("--menu-connect"), QStringLiteral("--menu-connect-file"),
            QStringLiteral("--xlsx"),         QStringLiteral("--apid"),
            QStringLiteral("--csv-charset")};
        if (!withValue.contains(name)) {
            // A value after "=" is not repeated: it may be a mistyped
            // --connect= with its password. A flag's value is harmless.
            const bool flag = name == QLatin1String("--print-select") ||
                              name == QLatin1String("--print-detail") || name == QLatin1String("--verbose");
            return fail(QStringLiteral("unknown option: %1").arg(flag ? arguments[i] : name));
        }
        // An option given twice is more likely a slip than a wish.
        if (seen.contains(name))
            return fail(QStringLiteral("%1 is given more than once").arg(name));
        // Recorded before the value is read, so a trailing "--csv" is reported as needing a value,
        // and "--csv a --csv b" is reported as given more than once.
        seen.append(name);
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("%1 needs a value").arg(name));
            // The next argument is taken as it stands, even when it begins with "--": "--csv
            // --verbose" names a CSV file called --verbose.
            value = arguments[++i];
        }

        // Report names are matched exactly and case-sensitively. haveReport records that the
        // required --batch was given.
        if (name == QLatin1String("--batch")) {
            if (value == QLatin1String("single-day"))
                o.report = Report::SingleDay;
            else if (value == QLatin1String("store-period"))
                o.report = Report::StorePeriod;
            else if (value == QLatin1String("gross-profit"))
                o.report = Report::GrossProfit;
            else if (value == QLatin1String("production-usage"))
                o.report = Report::ProductionUsage;
            else if (value == QLatin1String("distribution-usage"))
                o.report = Report::DistributionUsage;
            else
                return fail(QStringLiteral("unknown report: %1 (single-day, store-period, gross-profit, "
                                           "production-usage or distribution-usage)")
                                .arg(value));
            haveReport = true;
        } else if (name == QLatin1String("--begin")) {
            o.beginText = value;
        } else if (name == QLatin1String("--end")) {
            o.endText = value;
        } else if (name == QLatin1String("--stores")) {
            // "all" is recognised after trimming and in any case, so " ALL " selects every store
            // and clears the list. Any other value must yield at least one id.
            o.allStores = value.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
            o.stores = o.allStores ? QStringList() : splitIds(value);
            if (!o.allStores && o.stores.isEmpty())
                return fail(QStringLiteral("--stores needs \"all\" or store ids"));
        } else if (name == QLatin1String("--types")) {
            // Same rule as --stores, applied to category numbers.
            o.allTypes = value.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
            o.types = o.allTypes ? QStringList() : splitIds(value);
            if (!o.allTypes && o.types.isEmpty())
                return fail(QStringLiteral("--types needs \"all\" or category numbers"));
        } else if (name == QLatin1String("--materials")) {
            // Same rule again, applied to material numbers.
            o.allMaterials = value.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
            o.materials = o.allMaterials ? QStringList() : splitIds(value);
            if (!o.allMaterials && o.materials.isEmpty())
                return fail(QStringLiteral("--materials needs \"all\" or material numbers"));
        } else if (name == QLatin1String("--basis")) {
            // Only these exact, case-sensitive words are accepted: "Amount" is refused.
            if (value == QLatin1String("amount"))
                o.byAmount = true;
            else if (value == QLatin1String("quantity"))
                o.byAmount = false;
            else
                return fail(QStringLiteral("--basis takes amount or quantity"));
        } else if (name == QLatin1String("--csv") || name == QLatin1String("--xls") ||
                   name == QLatin1String("--pdf") || name == QLatin1String("--xlsx")) {
            // A name that is empty, or that the locale cannot spell, would
            // write nothing or a file other than the one asked for.
            if (value.isEmpty())
                return fail(QStringLiteral("%1 needs a file name").arg(name));
            // Made absolute later, the name would lose its slash.
            if (value.endsWith(QLatin1Char('/')))
                return fail(QStringLiteral("%1: %2 names a folder, not a file").arg(name, value));
            // The converted text is discarded; only the count of replaced characters is used. A
            // name that already holds U+FFFD is refused as well.
            qsizetype replaced = 0;
            TextCodec::toLocale(value, &replaced);
            if (replaced > 0 || value.contains(QChar::ReplacementCharacter))
                return fail(QStringLiteral("%1: the file name %2 cannot be written in the locale's character "
                                           "set (%3)")
                                .arg(name, value, QString::fromLatin1(TextCodec::localeCharset())));
            (name == QLatin1String("--csv")    ? o.csvFile
             : name == QLatin1String("--xls")  ? o.xlsFile
             : name == QLatin1String("--xlsx") ? o.xlsxFile
                                               : o.pdfFile) = value;
        } else if (name == QLatin1String("--csv-charset")) {
            // A blank name is refused before CsvCharset::known is asked. The value is then stored
            // trimmed.
            if (value.trimmed().isEmpty() || !CsvCharset::known(value))
                return fail(
                    QStringLiteral("--csv-charset: unknown character set \"%1\" (UTF-8, UTF-8-BOM, BIG5, "
                                   "CP950 or a name iconv -l lists)")
                        .arg(value));
            o.csvCharset = value.trimmed();
        } else if (name == QLatin1String("--connect")) {
            // Kept even when empty ("--connect="). As an engaged optional it still counts as a
            // connection source after the loop.
            o.connect = value;
        } else if (name == QLatin1String("--connect-file")) {
            // Empty file and variable names are refused here, so the isEmpty tests after the loop
            // mean only "not given".
            if (value.isEmpty())
                return fail(QStringLiteral("--connect-file needs a file name"));
            o.connectFile = value;
        } else if (name == QLatin1String("--connect-env")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--connect-env needs a variable name"));
            o.connectEnv = value;
        } else if (name == QLatin1String("--timeout")) {
            // toInt on the trimmed text accepts whole numbers only: " 90 " gives 90, while "1.5"
            // and "0" are refused. 604800 (seven days) is the largest value accepted.
            bool ok = false;
            const int seconds = value.trimmed().toInt(&ok);
            constexpr int kMaxSeconds = 7 * 24 * 3600;
            if (!ok || seconds < 1 || seconds > kMaxSeconds)
                return fail(QStringLiteral("--timeout takes a whole number of seconds from 1 to %1")
                                .arg(kMaxSeconds));
            o.timeoutSeconds = seconds;
        } else if (name == QLatin1String("--user")) {
            // A blank user or group is refused, so !isEmpty after the loop means the option was
            // given. The value itself is stored untrimmed.
            if (value.trimmed().isEmpty())
                return fail(QStringLiteral("--user needs a user id"));
            o.user = value;
        } else if (name == QLatin1String("--group")) {
            if (value.trimmed().isEmpty())
                return fail(QStringLiteral("--group needs a group id"));
            o.group = value;
        } else if (name == QLatin1String("--menu-connect")) {
            // As with --connect, an empty menu connection still counts as given.
            o.menuConnect = value;
        } else if (name == QLatin1String("--menu-connect-file")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--menu-connect-file needs a file name"));
            o.menuConnectFile = value;
        } else if (name == QLatin1String("--apid")) {
            // A blank application id is refused; the value is stored as typed.
            if (value.trimmed().isEmpty())
                return fail(QStringLiteral("--apid needs an application id"));
            o.apid = value;
        }
    }
    // The cross-option rules run only after every argument has been read, and in this order: a
    // missing --batch is reported before any exclusion.
    if (!haveReport)
        return fail(QStringLiteral("--batch REPORT is required (single-day, store-period, gross-profit, "
                                   "production-usage or distribution-usage)"));
    // has_value counts --connect even with empty text. For example, --connect-file f --connect-env
    // V gives 2 and is refused.
    const int connectSources =
        int(o.connect.has_value()) + int(!o.connectFile.isEmpty()) + int(!o.connectEnv.isEmpty());
    if (connectSources > 1)
        return fail(QStringLiteral("--connect, --connect-file and --connect-env exclude each other"));
    if (o.menuConnect.has_value() && !o.menuConnectFile.isEmpty())
        return fail(QStringLiteral("--menu-connect and --menu-connect-file exclude each other"));
    // Either menu source counts once. With user and group the total must be 0 or 3: --user u
    // --group g alone gives 2 and is refused.
    const bool menu = o.menuConnect.has_value() || !o.menuConnectFile.isEmpty();
    const int identity = int(!o.user.isEmpty()) + int(!o.group.isEmpty()) + int(menu);
    if (identity != 0 && identity != 3)
        return fail(
            QStringLiteral("--user, --group and --menu-connect (or --menu-connect-file) go together"));
    // On success *error is left as the caller passed it.
    return o;
}

} // namespace hof
