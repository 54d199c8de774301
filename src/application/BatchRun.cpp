#include "application/BatchRun.h"

#include "application/BatchOptions.h"
#include "application/DeadlineConsoleUi.h"
#include "application/Program.h"
#include "application/RunDeadline.h"
#include "application/RunIdentity.h"
#include "application/Startup.h"
#include "database/DbConnection.h"
#include "database/HeadOffice.h"
#include "database/LoadFG.h"
#include "database/MessageCatalogue.h"
#include "database/RightsCheck.h"
#include "foundation/Clock.h"
#include "foundation/ControlText.h"
#include "foundation/CsvCharset.h"
#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/FailureScope.h"
#include "foundation/GridModel.h"
#include "foundation/OutputFile.h"
#include "foundation/OutputSet.h"
#include "foundation/SecretLine.h"
#include "foundation/SettingsStore.h"
#include "foundation/StderrStatus.h"
#include "foundation/UiService.h"
#include "output/PreparedReport.h"
#include "output/ReportExport.h"
#include "output/ReportFonts.h"
#include "reports/ReportKind.h"
#include "reports/ReportRequest.h"
#include "reports/SelectionLists.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace hof {

namespace {

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = ControlText::escaped(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

// Marks the rows of a loaded list whose id (column 0) the command line
// names, as a user's clicks would.
bool markRows(const QStringList &ids, GridModel &grid, const QString &what, QString *error)
{
    for (const QString &id : ids) {
        bool found = false;
        for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
            if (grid.text(r, 0) == id) {
                grid.setSelected(r, true);
                found = true;
            }
        }
        if (!found) {
            *error = QStringLiteral("%1 %2 is not in the list").arg(what, id);
            return false;
        }
    }
    return true;
}

void markAll(GridModel &grid)
{
    for (int r = grid.fixedRows(); r < grid.rows(); ++r)
        grid.setSelected(r, true);
}

} // namespace

bool BatchRun::fillRequest(const LocalConfig &config, const BatchOptions &options, GridModel &fgStore,
                           GridModel &fgType, GridModel *fgMat, ReportRequest &request, QString *error)
{
    // Both date fields start with yesterday, as the window's do.
    request.dateStyle = DateStyle::of(config);
    request.letterhead = Letterhead::of(config);
    const QString yesterday = DateFieldText(request.dateStyle, QVariant(currentDate().addDays(-1)));
    request.dateBText = options.beginText.value_or(yesterday);
    request.dateEText = options.endText.value_or(yesterday);
    // A run writing no PDF needs no pages: the exports are made of the
    // report's lines, and laying out pages is most of a small run's work
    // after its statements (the fonts above all).
    request.pagesWanted = !options.pdfFile.isEmpty();

    if (!markRows(options.stores, fgStore, QStringLiteral("store"), error) ||
        !markRows(options.types, fgType, QStringLiteral("category"), error))
        return false;
    request.selectAllStores = options.allStores;
    request.selectAllTypes = options.allTypes;

    // The material page's dates are the same --begin and --end.
    if (fgMat) {
        if (options.allMaterials)
            markAll(*fgMat);
        if (!markRows(options.materials, *fgMat, QStringLiteral("material"), error))
            return false;
        request.qryDateBText = request.dateBText;
        request.qryDateEText = request.dateEText;
        request.printSelect = options.printSelect;
        request.printDetail = options.printDetail;
    }
    SelectionLists::fillRequest(request, fgStore, fgType, fgMat);

    if (options.byAmount.has_value()) {
        request.byAmount = *options.byAmount;
    } else {
        const QString saved = SettingsStore::GetSetting(QStringLiteral("HOF"), config.programId(),
                                                        QStringLiteral("ODRate"), QStringLiteral("AMT"));
        request.byAmount = saved == QLatin1String("AMT");
    }
    return true;
}

namespace {

// A connection string kept out of the process list.
std::optional<QString> secretText(const QString &file, const QString &variable, QString *error)
{
    return file.isEmpty() ? SecretLine::fromEnvironment(variable, error) : SecretLine::fromFile(file, error);
}

} // namespace

int BatchRun::run(Program &program, const QStringList &arguments)
{
    QString error;
    bool help = false;
    std::optional<BatchOptions> options = BatchOptions::parse(arguments, &error, &help);
    if (help) {
        printTo(stdout, error);
        return BatchOptions::kProduced;
    }
    if (!options) {
        printTo(stderr, QStringLiteral("HOF0318: ") + error + QStringLiteral("\nTry --help."));
        return BatchOptions::kUsage;
    }

    // Output files are named relative to where the run was started; start-up
    // moves the current folder to the program folder.
    for (QString *file : {&options->csvFile, &options->pdfFile, &options->xlsFile, &options->xlsxFile,
                          &options->connectFile, &options->menuConnectFile}) {
        if (!file->isEmpty())
            *file = QFileInfo(*file).absoluteFilePath();
    }
    // Nobody reads the log folder of a scheduled run: a log that cannot be
    // written is said once on standard error.
    SetLostLogNotice(true);

    // A target that cannot be written is found before the long build, and
    // before any other output would be written in vain.
    for (const QString *file :
         {&options->pdfFile, &options->csvFile, &options->xlsFile, &options->xlsxFile}) {
        if (!file->isEmpty() && !OutputFile::check(*file, &error)) {
            printTo(stderr, QStringLiteral("HOF0318: ") + error);
            return BatchOptions::kRefused;
        }
    }

    std::optional<QString> connect = options->connect;
    if (!options->connectFile.isEmpty() || !options->connectEnv.isEmpty()) {
        connect = secretText(options->connectFile, options->connectEnv, &error);
        if (!connect) {
            printTo(stderr, QStringLiteral("HOF0318: ") + error);
            return BatchOptions::kUsage;
        }
    }
    std::optional<RightsIdentity> identity;
    if (options->unattendedRights()) {
        std::optional<QString> menu = options->menuConnect;
        if (!options->menuConnectFile.isEmpty()) {
            menu = secretText(options->menuConnectFile, QString(), &error);
            if (!menu) {
                printTo(stderr, QStringLiteral("HOF0318: ") + error);
                return BatchOptions::kUsage;
            }
        }
        identity = RightsIdentity{menu.value_or(QString()), options->group, options->user};
    }

    RunDeadline deadline(options->timeoutSeconds, program.gCnn.name());
    DeadlineConsoleUi console(deadline);
    UiService *previousUi = setUiService(&console);
    const int status = produce(program, *options, connect, identity, deadline);
    setUiService(previousUi);
    // A report whose files were all written counts as produced, even if the
    // limit passed while the last of them was written.
    if (status != BatchOptions::kProduced && deadline.passed()) {
        printTo(stderr, RunDeadline::message(deadline.seconds()));
        return BatchOptions::kRefused;
    }
    return status;
}

int BatchRun::produce(Program &program, const BatchOptions &opts, const std::optional<QString> &connect,
                      const std::optional<RightsIdentity> &identity, const RunDeadline &deadline)
{
    const BatchOptions *options = &opts;
    QString error;
    ReportFonts::install();
    if (!Startup::PrepareProgram(program, connect.value_or(QString()), options->apid, true))
        return BatchOptions::kRefused;
    // A character set nobody can write is found before the report is built.
    const QString csvCharset = options->csvCharset.value_or(CsvCharset::configuredName(program.config));
    if (!options->csvFile.isEmpty() && !CsvCharset::known(csvCharset)) {
        printTo(stderr,
                QStringLiteral("HOF0318: IDPARAM.INI: CsvCharset: unknown character set \"%1\" (UTF-8, "
                               "UTF-8-BOM, BIG5, CP950 or a name iconv -l lists)")
                    .arg(csvCharset));
        return BatchOptions::kUsage;
    }

    // The same rights check as the window program, without a window.
    const QString progId = program.config.programId();
    QString msg;
    Session &session = program.session;
    const std::optional<RightsIdentity> who = RunIdentity::rights(identity, program.identity);
    const bool allowed =
        who ? SetRight(session, progId, msg, HideControl(), *who) : SetRight(session, progId, msg);
    if (!allowed) {
        msg = msg + QStringLiteral("\r\n") + LocalMsg(QStringLiteral("ProgStopRun"));
        ui().messageBox(msg, MsgButtons::Ok, MsgIcon::Critical, appTitle());
        return BatchOptions::kRefused;
    }
    // A batch run exists to print a report, so the print right governs it
    // as it governs the window's print button.
    if (session.gsPFlag != QLatin1String("Y")) {
        msg = QStringLiteral("沒有列印權限: 群組 ") + session.gsGrpID + QStringLiteral(" 的 ") +
              progId.toUpper() + QStringLiteral(" 列印權限 (PFlag) 不是 Y, 批次報表不產生。");
        ui().messageBox(msg, MsgButtons::Ok, MsgIcon::Critical, appTitle());
        return BatchOptions::kRefused;
    }

    // From here on every reported failure (a list that would not load, a
    // statement of the build) leaves the run without a report.
    const FailureScope failures;
    const ReportKind &kind = *options->report;

    // The lists as the main window loads them.
    const DateStyle dateStyle = DateStyle::of(program.config);
    GridModel fgStore;
    fgStore.setFormatString(QStringLiteral("分店"));
    SelectionLists::loadStores(program.gCnn, dateStyle, fgStore);
    GridModel fgType;
    SelectionLists::loadTypes(program.gCnn, dateStyle, fgType);
    GridModel fgMat;
    if (kind.needsMaterials)
        SelectionLists::loadMaterials(program.gCnn, dateStyle, fgMat);

    ReportRequest request;
    request.dialect = program.dialect;
    if (!fillRequest(program.config, *options, fgStore, fgType, kind.needsMaterials ? &fgMat : nullptr,
                     request, &error)) {
        printTo(stderr, QStringLiteral("HOF0318: ") + error);
        // An id missing from a list that failed to load is no usage error.
        return failures.failed() ? BatchOptions::kRefused : BatchOptions::kUsage;
    }
    if (failures.failed())
        return BatchOptions::kRefused;

    if (kind.headOfficeOnly) {
        // The window offers this report only to installations set up for it.
        QString custApp;
        getParamValue(program.gCnn, program.dialect, QStringLiteral("CustApp"), custApp);
        if (custApp.toUpper() != QLatin1String("RT")) {
            printTo(stderr,
                    QStringLiteral("HOF0318: %1 is not offered here (CustApp is not RT)").arg(kind.caption));
            return BatchOptions::kRefused;
        }
    }

    // The work grid as the window sets it up.
    GridModel grid;
    kind.setUpWorkGrid(grid);
    // Progress is for a person watching; a scheduled run that succeeds says
    // nothing, so that cron mails only what needs reading.
    StderrStatus elaMsg(nullptr, options->verbose || ::isatty(STDERR_FILENO) == 1);
    QString txtStoreList;
    ReportOutcome outcome =
        kind.build(ReportBuild{program.gCnn, std::move(request), grid, elaMsg, txtStoreList});
    // A build cut short by the time limit may still have looked whole.
    if (!outcome.isBuilt() || deadline.passed() || failures.failed()) {
        // A refusal the builder put in the status bar (當日無資料) is news
        // even when progress is not shown.
        if (!elaMsg.shown() && !elaMsg.caption().isEmpty())
            printTo(stderr, elaMsg.caption());
        return BatchOptions::kRefused;
    }

    PreparedReport &preview = outcome.report();
    // All the outputs or none: each is written to its temporary file, and
    // only when all were written are they renamed into place.
    OutputSet outputs;
    try {
        if (!options->pdfFile.isEmpty())
            preview.writePdf(options->pdfFile);
        // The exports report their own failures (on standard error here).
        if (!options->csvFile.isEmpty() && !ReportExport::cmdSaveDoc(preview, options->csvFile, csvCharset))
            return BatchOptions::kRefused;
        if (!options->xlsFile.isEmpty() &&
            !ReportExport::cmdSaveXLS(preview, options->xlsFile, program.config.gsAppPath))
            return BatchOptions::kRefused;
        if (!options->xlsxFile.isEmpty() && !ReportExport::Save2XLSX(preview.fgList(), options->xlsxFile))
            return BatchOptions::kRefused;
    } catch (const Failure &failure) {
        LogError(QStringLiteral("BatchRun"), failure);
        printTo(stderr, QStringLiteral("HOF0318: ") + failure.description());
        return BatchOptions::kRefused;
    }
    if (!outputs.commit(&error)) {
        printTo(stderr, QStringLiteral("HOF0318: ") + error);
        return BatchOptions::kRefused;
    }
    return BatchOptions::kProduced;
}

} // namespace hof
