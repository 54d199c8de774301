// Builds the single-day and the per-store period report on a generated chain
// of 100 stores x 300 dishes x 31 days (SQLite) and prints, per report, the
// build time, the layout time and the peak memory, beside the time the
// report's own statements take when run alone on the same database (the
// floor: every record read, every field taken as text). For the period
// reports it also prints the time of their independent statements run at
// the same time, each on a connection of its own.
//
//   bench_reports [database file] [--single | --period] [--gross] [--every]
//                 [--chain STORESxDISHESxDAYS] [--connect STRING] [--once]
// The database is generated on first use and then reused; --single or
// --period runs only that report, --gross adds the gross-profit report.
// --connect takes the chain behind a connection string instead (such as a
// PostgreSQL server loaded by hof-demodb with the same chain; --chain then
// only says which period to ask for). --once builds and lays out each
// report once, without the statement floor and the warm-up, and prints the
// process's peak memory (VmHWM): the figure for a large chain. --every
// instead builds every report of the program's report table as a batch run
// does, each with its time (min / median / max), pages and peak memory.
// --window uses the main window instead, offscreen, as a clerk does: the
// per-store period report of the whole chain, its preview closed, then the
// single-day report, with the process's memory (VmRSS) at each step.

#include "database/ConnectionString.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/Dialect.h"
#include "database/RecordSet.h"
#include "demo/DemoChain.h"
#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"
#include "foundation/HeapSettings.h"
#include "foundation/LocalConfig.h"
#include "foundation/NumberText.h"
#include "foundation/StatusTarget.h"
#include "foundation/UiService.h"
#include "output/PreparedReport.h"
#include "output/ui/frmPrint.h"
#include "reports/DishStoreFill.h"
#include "reports/GrossProfitReport.h"
#include "reports/ReportKind.h"
#include "reports/ReportProgress.h"
#include "reports/SelectionLists.h"
#include "reports/SingleDayReport.h"
#include "reports/StorePeriodReport.h"
#include "reports/StoreSelection.h"
#include "reports/WorkGrid.h"
#include "reports/ui/fmHOF0318.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <latch>
#include <malloc.h>
#include <optional>
#include <thread>
#include <vector>

using namespace hof;

namespace {

// The chain connection the benchmark's builds read, under the program's name.
DbConnection &chain()
{
    static DbConnection connection{QStringLiteral("gCnn")};
    return connection;
}

// The chain's size; --chain SxIxD picks another (300x500x31 is the large chain
// the memory target is set on).
int kStores = 100;
int kItems = 300;
int kDays = 31;
constexpr int kRepeats = 3;
// The status bar of a batch run: nobody watches it, so DispElaMsg does not
// hold its flash (a window's bar would add 0.2 s to every build).
class QuietStatus : public StatusTarget
{
public:
    void setCaption(const QString &c) override { m_caption = c; }
    QString caption() const override { return m_caption; }
    void setFloodPercent(int) override {}
    bool watched() const override { return false; }

private:
    QString m_caption;
};

long procStatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak-memory measurement (Linux: resets VmHWM to VmRSS).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Every record read and every field taken as text, as a builder at least does.
qint64 drain(const QString &sql, QStringList *firstColumn = nullptr)
{
    RecordSet rs = chain().execute(sql);
    qint64 n = 0;
    const int fields = rs.fieldCount();
    while (!rs.eof()) {
        for (int i = 0; i < fields; ++i) {
            const QString t = rs.text(i);
            if (i == 0 && firstColumn)
                firstColumn->append(t);
        }
        ++n;
        rs.moveNext();
    }
    return n;
}

// --once: every figure from one run, nothing run before it.
bool gOnce = false;

double best(const std::function<void()> &run)
{
    double ms = 1e18;
    for (int i = 0; i < (gOnce ? 1 : kRepeats); ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms = std::min(ms, double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

void print(const char *what, double ms)
{
    std::printf("  %-44s %9.1f ms\n", what, ms);
}

// The statements run at the same time, each on its own connection (a clone
// of the chain connection, opened beforehand) in a thread of its own, every
// record read and every field taken as text: the time from the common start
// until the last one is done, best of kRepeats. *openMs gets the time the
// connections took to open (the first round).
double atOnce(const QStringList &sqls, double *openMs)
{
    const QString source = chain().database().connectionName();
    double ms = 1e18;
    for (int round = 0; round < kRepeats; ++round) {
        const auto n = std::ptrdiff_t(sqls.size());
        std::latch opened(n), go(1);
        std::vector<std::thread> threads;
        bool failed = false;
        QElapsedTimer open;
        open.start();
        for (qsizetype i = 0; i < sqls.size(); ++i) {
            threads.emplace_back([&, i] {
                const QString name = QStringLiteral("bench-at-once-%1").arg(i);
                {
                    QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
                    const bool ok = db.open();
                    opened.count_down();
                    go.wait();
                    QSqlQuery q(db);
                    q.setForwardOnly(true);
                    if (!ok || !q.exec(sqls[i])) {
                        failed = true;
                    } else {
                        const int fields = q.record().count();
                        while (q.next())
                            for (int f = 0; f < fields; ++f)
                                q.value(f).toString();
                    }
                }
                QSqlDatabase::removeDatabase(name);
            });
        }
        opened.wait();
        if (round == 0 && openMs)
            *openMs = double(open.nsecsElapsed()) / 1e6;
        QElapsedTimer t;
        t.start();
        go.count_down();
        for (std::thread &th : threads)
            th.join();
        ms = std::min(ms, double(t.nsecsElapsed()) / 1e6);
        if (failed)
            std::fprintf(stderr, "a statement run at the same time failed\n");
    }
    return ms;
}

// The floor's independent statements one after another and at the same
// time, printed with their ratio.
void printSerialAndAtOnce(const QStringList &sqls, const char *which)
{
    if (gOnce)
        return;
    const double serial = best([&] {
        for (const QString &sql : sqls)
            drain(sql);
    });
    double openMs = 0;
    const double parallel = atOnce(sqls, &openMs);
    std::printf("  %s, one after another %9.1f ms\n", which, serial);
    std::printf("  %s, at the same time on %lld connections %9.1f ms (opening them %.1f ms)\n", which,
                static_cast<long long>(sqls.size()), parallel, openMs);
    std::printf("  serial / at the same time %.2f\n", serial / parallel);
}

// A report's build, layout and memory beside its statement floor.
void printBuild(const char *what, double floor, const std::function<bool()> &build,
                const std::function<void()> &layout, PreparedReport &preview, const GridModel &grid)
{
    // A new run lets go of the report built before it, as the window does
    // (frmPrint::dropShown).
    preview.dropReport();
    if (!gOnce)
        build(); // warm-up
    resetPeak();
    const long rssBefore = procStatusKb("VmRSS");
    bool ok = true;
    // Held over the build and the print phase, as every report run holds it
    // (RunStoreReport); what the run leaves free goes back at its end.
    std::optional<ReportBuildLock> run(std::in_place);
    const double buildMs = best([&] { ok = build() && ok; });
    const double layoutMs = best(layout);
    const double withList = best([&] {
        layout();
        preview.fgList();
    });
    const double endMs = best([&] { run.reset(); });
    const long peak = procStatusKb("VmHWM");
    std::printf("  %d work grid rows, %d pages, result %s\n", grid.rows() - 1, preview.document().pageCount(),
                ok ? "ok" : "FAILED");
    if (!gOnce)
        print("statements alone (floor)", floor);
    print(what, buildMs);
    print("layout (document; export list kept as lines)", layoutMs);
    print("layout and the export list's rows (an export)", withList);
    print("end of the run (free memory given back)", endMs);
    if (!gOnce)
        std::printf("  build / floor %.2f\n", buildMs / floor);
    std::printf("  memory: %ld KB before, peak %ld KB, %ld KB after\n", rssBefore, peak,
                procStatusKb("VmRSS"));
}

// The menu's dishes quoted for an "in ( )" list, every field read as the
// builders read it; names, when given, gets the dishes' names.
QString quotedMenu(const QString &menuSql, QStringList *names = nullptr)
{
    QStringList quoted;
    RecordSet rs = chain().execute(menuSql);
    while (!rs.eof()) {
        const QString name = rs.text(QStringLiteral("ItemName"));
        quoted.append(QuotStr(name));
        if (names)
            names->append(name);
        rs.text(QStringLiteral("Price1"));
        rs.text(QStringLiteral("TypeName"));
        rs.moveNext();
    }
    return StoreSelection::wrap(quoted.join(QLatin1Char(',')));
}

bool ensureDatabase(const QString &path)
{
    if (QFile::exists(path))
        return true;
    std::printf("Generating %d stores x %d dishes x %d days into %s ...\n", kStores, kItems, kDays,
                qPrintable(path));
    std::fflush(stdout);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-gen"));
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        DemoChainOptions o;
        o.stores = kStores;
        o.items = kItems;
        o.days = kDays;
        o.lastDay = QDate(2024, 1, 31);
        DemoChain chain(o);
        try {
            chain.generate(db);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "generation failed: %s\n", e.what());
            db.close();
            QFile::remove(path);
            return false;
        }
        std::printf("  generated in %lld ms\n", static_cast<long long>(chain.elapsedMs()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-gen"));
    return true;
}

// Every report of the program's table, built as a batch run builds it (its
// own work grid, the request of the lists with every row marked): time, pages
// and peak memory of each. A report added to the table is measured here
// without a change.
void printEveryReport(ReportRequest request, const GridModel &fgStore, const GridModel &fgType)
{
    GridModel fgMat;
    SelectionLists::loadMaterials(chain(), request.dateStyle, fgMat);
    for (int r = fgMat.fixedRows(); r < fgMat.rows(); ++r)
        fgMat.setSelected(r, true);
    SelectionLists::fillRequest(request, fgStore, fgType, &fgMat);
    request.qryDateBText = request.dateBText;
    request.qryDateEText = request.dateEText;
    std::printf(
        "\nEvery report as a batch run builds it, %s to %s, %lld materials marked (ms: min / median / "
        "max of %d)\n",
        qPrintable(request.dateBText), qPrintable(request.dateEText),
        static_cast<long long>(request.materials.size()), gOnce ? 1 : kRepeats);
    for (const ReportKind &kind : reportKinds()) {
        std::vector<double> times;
        int pages = 0;
        QString refused;
        resetPeak();
        for (int i = 0; i < (gOnce ? 1 : kRepeats); ++i) {
            GridModel grid;
            kind.setUpWorkGrid(grid);
            QuietStatus status;
            QString txtStoreList;
            QElapsedTimer t;
            t.start();
            const ReportOutcome outcome =
                kind.build(ReportBuild{chain(), request, grid, status, txtStoreList});
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            pages = outcome.isBuilt() ? outcome.report().document().pageCount() : 0;
            refused = outcome.isBuilt() ? QString() : status.caption() + QLatin1Char(' ') + outcome.reason();
        }
        std::sort(times.begin(), times.end());
        std::printf("  %-20s %9.1f / %9.1f / %9.1f ms  %5d pages  peak %ld KB%s%s\n",
                    qPrintable(kind.batchName), times.front(), times[times.size() / 2], times.back(), pages,
                    procStatusKb("VmHWM"), refused.isEmpty() ? "" : "  refused: ", qPrintable(refused));
    }
}

} // namespace

// --window: the memory of the main window's process through a small report,
// a big one and the small one again; the last run lets go of the big one's
// report and work grid, so the memory comes back near where it was before
// the big one (the fonts and the preview window stay loaded from the first).
void printWindowMemory(const LocalConfig &config, const QString &dateB, const QString &dateE)
{
    ConsoleUiService console; // a message goes to standard error, not into a box
    UiService *shown = setUiService(&console);
    Session session;
    HeadOfficeSettings settings;
    const Dialect dialect = SetDBType(chain());
    {
        fmHOF0318 w(ChainContext{config, session, chain(), dialect, settings});
        w.setDatePicker([](QString &) { return false; });
        w.Form_Load();
        w.txtDateB()->setText(dateB);
        w.txtDateE()->setText(dateE);
        w.chkSelectAllStore()->setChecked(true);
        w.chkSelectAllType()->setChecked(true);
        auto step = [](const char *what) {
            // What the window's event loop would do by now, objects let go
            // of with deleteLater included.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const struct mallinfo2 heap = mallinfo2();
            std::printf("  %-52s %8.1f MB %8.1f MB\n", what, double(procStatusKb("VmRSS")) / 1024,
                        double(heap.uordblks + heap.hblkhd) / 1048576);
        };
        std::printf("\nThe main window offscreen: the process's memory (VmRSS) and the heap in use\n");
        step("window loaded, lists filled");
        w.cmdPrint()->click();
        frmPrint::instance()->close();
        step("single-day report of the last day, preview closed");
        resetPeak();
        w.cmdPrintStore()->click();
        step("per-store period report of every day, in its preview");
        const double peakMb = double(procStatusKb("VmHWM")) / 1024;
        frmPrint::instance()->close();
        step("its preview closed");
        w.cmdPrint()->click();
        step("single-day report again, in its preview");
        frmPrint::instance()->close();
        step("its preview closed");
        std::printf("  %-52s %8.1f MB\n", "peak while the period report was built", peakMb);
    }
    setUiService(shown);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    keepHeapWarm();
    QApplication app(argc, argv);
    LocalConfig config;
    UseLocalConfig(&config);
    config.gsExeName = QStringLiteral("HOF0318");
    config.gsCalendar = QStringLiteral("YYYY/MM/DD");
    config.gsDateSep = QStringLiteral("/");

    QString path, connect;
    bool single = true, period = true, gross = false, every = false, window = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--chain") && i + 1 < args.size()) {
            const QStringList size = args[++i].split(QLatin1Char('x'));
            if (size.size() != 3 || size[0].toInt() < 1 || size[1].toInt() < 1 || size[2].toInt() < 1) {
                std::fprintf(stderr, "--chain wants STORESxDISHESxDAYS, such as 300x500x31\n");
                return 2;
            }
            kStores = size[0].toInt();
            kItems = size[1].toInt();
            kDays = size[2].toInt();
        } else if (arg == QLatin1String("--connect") && i + 1 < args.size()) {
            connect = args[++i];
        } else if (arg == QLatin1String("--gross")) {
            gross = true;
        } else if (arg == QLatin1String("--every")) {
            every = true;
        } else if (arg == QLatin1String("--window")) {
            window = true;
        } else if (arg == QLatin1String("--once")) {
            gOnce = true;
        } else if (arg == QLatin1String("--single"))
            period = false;
        else if (arg == QLatin1String("--period"))
            single = false;
        else
            path = arg;
    }
    if (path.isEmpty())
        path = QDir::temp().filePath(
            QStringLiteral("hof-bench-reports-%1x%2x%3.db").arg(kStores).arg(kItems).arg(kDays));
    if (connect.isEmpty() && !ensureDatabase(path))
        return 1;
    if (!connect.isEmpty())
        path = ConnectionString::masked(connect);
    if (!ConnectADO(connect.isEmpty() ? QStringLiteral("Provider=SQLite;Data Source=") + path : connect,
                    chain()))
        return 1;

    // The main window's lists, as its set-up loads them; every row chosen.
    ReportRequest request;
    request.dialect = SetDBType(chain());
    request.dateStyle = DateStyle::of(config);
    GridModel fgStore, fgType;
    {
        SelectionLists::loadStores(chain(), request.dateStyle, fgStore);
        SelectionLists::loadTypes(chain(), request.dateStyle, fgType);
        for (GridModel *list : {&fgStore, &fgType}) {
            for (int r = list->fixedRows(); r < list->rows(); ++r)
                list->setSelected(r, true);
        }
        SelectionLists::fillRequest(request, fgStore, fgType, nullptr);
    }
    const QString dateE = QStringLiteral("2024/01/31");
    // The period is every generated day.
    const QString dateB = QDate(2024, 1, 31).addDays(1 - kDays).toString(QStringLiteral("yyyy/MM/dd"));
    request.dateBText = dateB;
    request.dateEText = dateE;
    std::printf("Chain: %lld stores, %lld categories, all marked; %s\n",
                static_cast<long long>(request.stores.size()), static_cast<long long>(request.types.size()),
                qPrintable(path));
    if (every) {
        printEveryReport(request, fgStore, fgType);
        return 0;
    }
    if (window) {
        printWindowMemory(config, dateB, dateE);
        return 0;
    }

    QuietStatus status;
    QString txtStoreList;
    GridModel fg1;
    // The preview every report run builds into; a run drops the report
    // built before it.
    PreparedReport preview;
    const StoreList stores = StoreSelection::stores(request);

    // ---- single-day report -------------------------------------------------
    if (single) {
        std::printf("\nSingle-day store report, %s\n", qPrintable(dateE));
        const QString itemListSql =
            SingleDayReport::itemListSql(StoreSelection::wrap(StoreSelection::markedTypesQuoted(request)));
        const double floor = gOnce ? 0 : best([&] {
            QStringList names;
            drain(itemListSql, &names);
            for (QString &n : names)
                n = QuotStr(n);
            QStringList items;
            drain(SingleDayReport::mainSql(request.dialect, dateE, stores.sql,
                                           StoreSelection::wrap(names.join(QLatin1Char(',')))),
                  &items);
            try {
                drain(SingleDayReport::probeSql());
            } catch (...) {
            }
            for (const QString &item : items) {
                drain(SingleDayReport::priceSql(item));
                drain(SingleDayReport::salesSql(request.dialect, true, stores.sql, dateE, item));
            }
        });

        SingleDayReport report(chain(), request, ReportTargets{fg1, status, txtStoreList});
        printBuild(
            "build (QryData), as a batch run", floor, [&] { return report.QryData(dateE); },
            [&] { report.printDocument(preview); }, preview, fg1);
    }

    // ---- per-store period report -------------------------------------------
    if (period) {
        std::printf("\nPer-store period report, %s - %s\n", qPrintable(dateB), qPrintable(dateE));
        const QString menuSql =
            StorePeriodReport::menuSql(StoreSelection::wrap(StoreSelection::typeNumbers(request)));
        QStringList independent;
        const double floor = gOnce ? 0 : best([&] {
            const QString itemList = quotedMenu(menuSql);
            independent = {StorePeriodReport::periodSql(request.dialect, dateB, dateE, stores.sql, itemList),
                           StorePeriodReport::openingSql(request.dialect, dateB, stores.sql, itemList),
                           StorePeriodReport::closingSql(request.dialect, dateE, stores.sql, itemList)};
            for (const QString &sql : independent)
                drain(sql);
        });
        printSerialAndAtOnce(independent, "period, opening and closing statements");

        StorePeriodReport report(chain(), request, ReportTargets{fg1, status, txtStoreList});
        printBuild(
            "build (QryDataStore), as a batch run", floor,
            [&] {
                WorkGrid::setUpFg1(fg1);
                return report.QryDataStore(dateB, dateE);
            },
            [&] { report.printDocument(preview); }, preview, fg1);
    }

    // ---- gross-profit report -----------------------------------------------
    if (gross) {
        std::printf("\nGross-profit report, %s - %s\n", qPrintable(dateB), qPrintable(dateE));
        const QString dishSql =
            GrossProfitReport::dishSql(StoreSelection::wrap(StoreSelection::typeNumbers(request)));
        QStringList independent;
        const double floor = gOnce ? 0 : best([&] {
            QStringList names;
            const QString dishList = quotedMenu(dishSql, &names);
            for (const QString &name : names)
                drain(GrossProfitReport::purchasePriceSql(name));
            independent = {
                GrossProfitReport::shipmentSql(request.dialect, dateB, dateE, stores.sql, dishList),
                GrossProfitReport::productionSql(request.dialect, dateB, dateE, stores.sql, dishList)};
            for (const QString &sql : independent)
                drain(sql);
        });
        printSerialAndAtOnce(independent, "shipment and production statements");

        // The window sets up the other work grid afresh before a report
        // (fmHOF0318::releaseOtherWorkGrid): the period report's rows go.
        WorkGrid::setUpFg1(fg1);
        GridModel fg4;
        GrossProfitReport report(chain(), request, ReportTargets{fg4, status, txtStoreList});
        printBuild(
            "build (QryData_StoreNetSales), as a batch run", floor,
            [&] {
                WorkGrid::setUpFg4(fg4);
                return report.QryData_StoreNetSales(dateB, dateE);
            },
            [&] { report.printDocument(preview); }, preview, fg4);
    }
    chain().close();
    return 0;
}
