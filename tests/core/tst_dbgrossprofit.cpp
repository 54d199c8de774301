// Test labels: db
// The store production-sales gross-profit report on a small chain, on SQLite
// and PostgreSQL. The document needs fonts (a GUI application on the
// offscreen platform), hence QTEST_MAIN.

#include "database/Dialect.h"
#include "database/RecordSet.h"
#include "demo/DemoChain.h"
#include "foundation/GridModel.h"
#include "foundation/NumberText.h"
#include "reports/GrossProfitReport.h"
#include "reports/SelectionLists.h"
#include "reports/StorePeriodReport.h"
#include "reports/WorkGrid.h"

#include "CellFitCheck.h"
#include "RecordingUi.h"
#include "ReportFixture.h"
#include "TestEnv.h"

#include <QSqlDatabase>
#include <QtTest>
#include <functional>

using namespace hof;
using namespace hof::test;

namespace {

// The statement trace (HOF_SQL_TRACE) of what a build sends, in a folder of
// its own, for as long as this lives.
class StatementTrace
{
public:
    // Points HOF_SQL_TRACE at trace.txt inside m_dir for as long as this object lives, and the
    // destructor clears it so builds made afterwards write no trace. Copying is deleted so that
    // only one object sets and clears the variable.
    StatementTrace() { qputenv("HOF_SQL_TRACE", QFile::encodeName(file())); }
    ~StatementTrace() { qunsetenv("HOF_SQL_TRACE"); }
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    // The last statement sent, without its time.
    QString last() const
    {
        QFile f(file());
        // Returns an empty string when nothing has been traced yet (the file cannot be opened) or
        // when the file holds only empty lines.
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each trace line is the statement, a tab, then its time. section(tab, 0, 0) keeps what
        // comes before the first tab, so "SELECT …\t12" gives "SELECT …".
        return lines.isEmpty() ? QString() : lines.last().section(QLatin1Char('\t'), 0, 0);
    }

private:
    // The file sits in the temporary directory, so it is removed along with m_dir.
    QString file() const { return m_dir.path() + QStringLiteral("/trace.txt"); }
    QTemporaryDir m_dir;
};

// The store report chain plus the materials (purchase prices) and the
// purchase-order lines of the stores:
//   purchase prices: 牛肉麵 70, 炸醬麵 30, 炒飯 40, O'Neil飯 25 (陽春麵 has none)
//   received (type 1 only, 2024/03/04 to 03/05): S01 牛肉麵 15 + 6, S02 牛肉麵 5,
//   S01 炸醬麵 1, S02 炸醬麵 3 (a store without any production row for it).
class GrossProfitChain : public ReportFixture
{
public:
    explicit GrossProfitChain(const QString &kind) : ReportFixture(kind)
    {
        if (!ok())
            return;
        // Prices and quantities are numeric(12,2) on PostgreSQL and REAL on SQLite. ShipDate takes
        // the connection's own timestamp type, so the date texts inserted below compare as dates.
        const QString num = db().postgres() ? QStringLiteral("numeric(12,2)") : QStringLiteral("REAL");
        const QString date = db().timestampType();
        run(QStringLiteral("CREATE TABLE Matlist (MatNo varchar(10), MatName varchar(40), MatPrice ") + num +
            QStringLiteral(")"));
        run(QStringLiteral("CREATE TABLE po_i (sourceid varchar(10), itemname varchar(40), qty ") + num +
            QStringLiteral(", ShipDate ") + date + QStringLiteral(", ordertype varchar(2))"));
        // O''Neil飯 is written with the SQL doubled quote, so the stored name is O'Neil飯. The
        // report must quote that name again in its IN list.
        const char *mats[][3] = {{"M1", "牛肉麵", "70"},
                                 {"M2", "炸醬麵", "30"},
                                 {"M3", "炒飯", "40"},
                                 {"M4", "O''Neil飯", "25"},
                                 {"M5", "滷肉飯", "10"}};
        for (const auto &m : mats)
            run(QStringLiteral("INSERT INTO Matlist VALUES ('%1', '%2', %3)")
                    .arg(QString::fromUtf8(m[0]), QString::fromUtf8(m[1]), QString::fromUtf8(m[2])));
        // Only type-1 rows for S01 and S02 dated 03/04 to 03/05 count. S01 牛肉麵 receives 15 + 6 =
        // 21, the R column of kGrid's first line, and 21 > 19 produced gives factory scrap 2.
        po("S01", "牛肉麵", "15", "2024/03/04", "1");
        po("S01", "牛肉麵", "6", "2024/03/05", "1");
        po("S01", "牛肉麵", "100", "2024/03/05", "2"); // another order type
        po("S02", "牛肉麵", "5", "2024/03/05", "1");
        po("S01", "炸醬麵", "1", "2024/03/05", "1");
        po("S02", "炸醬麵", "3", "2024/03/05", "1");
        po("S03", "牛肉麵", "50", "2024/03/05", "1"); // a store not chosen
        po("S01", "炒飯", "9", "2024/03/06", "1");    // after the period
        po("S01", "陽春麵", "2", "2024/03/03", "1");  // before it
        po("S01", "滷肉飯", "4", "2024/03/05", "1");  // a dish never listed
    }

private:
    // Values are pasted straight into the statement text, so callers pass quotes already doubled.
    // Each day gets a midnight time added.
    void po(const char *store, const char *item, const char *qty, const char *day, const char *type)
    {
        run(QStringLiteral("INSERT INTO po_i VALUES ('%1', '%2', %3, '%4 00:00:00', '%5')")
                .arg(QString::fromUtf8(store), QString::fromUtf8(item), QString::fromUtf8(qty),
                     QString::fromUtf8(day), QString::fromUtf8(type)));
    }
};

// Everything one report click writes to: ui, host and status record what the report shows, fg4 is
// the work grid it fills, and txtStoreList is the store-list text it sets.
struct Run
{
    const DbConnection &connection; // the chain the reports read
    TestInstall install;
    RecordingUi ui;
    RecordingPreviewHost host;
    RecordingStatus status;
    GridModel fg4;
    // Starts as "(earlier)" so a test can see whether the report replaced it.
    QString txtStoreList = QStringLiteral("(earlier)");

    // fg4 is shaped once by WorkGrid::setUpFg4 and then reused by every click, so a later click
    // starts from what an earlier one left behind.
    explicit Run(const DbConnection &chain) : connection(chain) { WorkGrid::setUpFg4(fg4); }

    // Builds a new GrossProfitReport each time over the same grid, status and store text, and
    // returns produce()'s result.
    bool click(const ReportRequest &request)
    {
        GrossProfitReport report(connection, request, ReportTargets{fg4, status, txtStoreList});
        return report.produce();
    }
    // The lines of the grid handed to the preview host, which is what the export writes.
    QStringList exportLines() const { return gridLines(host.preview.fgList()); }
};

// Categories 1 and 2, stores S01 and S02, 2024/03/04 to 2024/03/05, worked
// out by hand. Columns 0 to 17; empty cells at the end left off.
//   S01 牛肉麵: S 19, R 21 > S (factory scrap 2), Q 13, D 2, G 120 - 70 = 50,
//               sales amount 1470 + 50 × 13 - 70 × 2 = 1980
//   S02 牛肉麵: S 5 = R (no factory scrap), Q 3, D 0.5: 350 + 150 - 35 = 465
const QStringList kGrid{
    QStringLiteral("麵食|牛肉麵|120|70|19|1330|2|140|21|1470|13|1980|50|2|140|650|S01|S01-牛肉麵"),
    QStringLiteral("麵食|牛肉麵|120|70|5|350|||5|350|3|465|50|0.5|35|150|S02|S02-牛肉麵"),
    QStringLiteral("麵食|炸醬麵|80|30|2|60|||1|30|2|100|50|1|30|100|S01|S01-炸醬麵"),
    QStringLiteral("麵食|炸醬麵|80|30|||||3|90|||50||||S02|S02-炸醬麵"),
    QStringLiteral("麵食|陽春麵|50|0|||||||||50||||S01|S01-陽春麵"),
    QStringLiteral("麵食|陽春麵|50|0|||||||||50||||S02|S02-陽春麵"),
    QStringLiteral("飯類|炒飯|90|40|4|160|||||4|200|50|0|0|200|S01|S01-炒飯"),
    QStringLiteral("飯類|炒飯|90|40|||||||||50||||S02|S02-炒飯"),
    QStringLiteral("飯類|O'Neil飯|60|25|||||||||35||||S01|S01-O'Neil飯"),
    QStringLiteral("飯類|O'Neil飯|60|25|0|0|||||0|0|35|0|0|0|S02|S02-O'Neil飯"),
    QStringLiteral("合計||||30|1900|2|140|30|1940|22|2745||3.5|205|1100"),
};

// The printed rows: category, dish (each once per run), store, then columns
// 2 to 15.
const QStringList kTable{
    QStringLiteral("麵食|牛肉麵|S01|120|70|19|1330|2|140|21|1470|13|1980|50|2|140|650;"),
    QStringLiteral("||S02|120|70|5|350|||5|350|3|465|50|0.5|35|150;"),
    QStringLiteral("|炸醬麵|S01|80|30|2|60|||1|30|2|100|50|1|30|100;"),
    QStringLiteral("||S02|80|30|||||3|90|||50|||;"),
    QStringLiteral("|陽春麵|S01|50|0|||||||||50|||;"),
    QStringLiteral("||S02|50|0|||||||||50|||;"),
    QStringLiteral("飯類|炒飯|S01|90|40|4|160|||||4|200|50|0|0|200;"),
    QStringLiteral("||S02|90|40|||||||||50|||;"),
    QStringLiteral("|O'Neil飯|S01|60|25|||||||||35|||;"),
    QStringLiteral("||S02|60|25|0|0|||||0|0|35|0|0|0;"),
    QStringLiteral("合計|||||30|1900|2|140|30|1940|22|2745||3.5|205|1100;"),
};

QStringList exported(const QStringList &printedLines)
{
    // Passes each printed row through trimmedLine, so kTable can be compared with exportLines().
    QStringList out;
    for (const QString &l : printedLines)
        out.append(trimmedLine(l));
    return out;
}

ReportRequest baseRequest(const ReportFixture &chain)
{
    // Categories 1 and 2 with dates 2024/03/04 to 2024/03/05. Each test changes its own copy to
    // get a failure or a variant.
    ReportRequest request = chain.request({QStringLiteral("1"), QStringLiteral("2")});
    request.dateBText = QStringLiteral("2024/03/04");
    request.dateEText = QStringLiteral("2024/03/05");
    return request;
}

} // namespace

class tst_DbGrossProfit : public QObject
{
    Q_OBJECT
private slots:
    // Each run's installation is program HOF0318 with the default calendar
    // code and separator (YYYY/MM/DD, "/").

    void report_data() { addDatabaseRows(); }
    void report()
    {
        QFETCH(QString, kind);
        GrossProfitChain chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        // Made after the Run and before the click, so last() reads the final statement this report
        // sent.
        const StatementTrace trace;
        QVERIFY(run.click(baseRequest(chain)));

        // 18 columns with the key column hidden. gridLines(…, 1) starts at row 1, leaving out row
        // 0.
        QCOMPARE(run.fg4.cols(), 18);
        QVERIFY(run.fg4.colHidden(WorkGrid::Fg4Key));
        QCOMPARE(gridLines(run.fg4, 1), kGrid);
        // The "(earlier)" text is replaced by the chosen store codes joined with a comma.
        QCOMPARE(run.txtStoreList, QStringLiteral("S01,S02"));
        // Only the chosen categories' dishes were asked for.
        QVERIFY(trace.last().contains(
            QStringLiteral(" AND ItemName in ( '牛肉麵','炸醬麵','陽春麵','炒飯','O''Neil飯' "
                           ") Group by  storeid , ItemName ")));

        // The export begins with the title, a blank line, the store line, the date line, another
        // blank line and the caption line, followed by the trimmed table rows.
        const QStringList head{QStringLiteral("分店產銷毛利表"),
                               QString(),
                               QStringLiteral("分店：S01,S02"),
                               QStringLiteral("日期：2024/03/04-2024/03/05"),
                               QString(),
                               GrossProfitReport::captionLine()};
        // No scrap and loss rate line after the table.
        QCOMPARE(run.exportLines(), head + exported(kTable));

        const PreparedReport &preview = run.host.preview;
        QCOMPARE(preview.fvHeader, QStringLiteral("分店產銷毛利表"));
        QCOMPARE(preview.fvProgID, QStringLiteral("HOF0318"));
        // The printed grid has 20 columns, against 18 in fg4.
        QCOMPARE(preview.fgList().cols(), 20);
        QCOMPARE(preview.document().orientation(), QPageLayout::Landscape);
        // The document is closed when the host gets it. The host loads it once and shows it once,
        // without waiting on it.
        QVERIFY(!preview.document().isDocOpen());
        QCOMPARE(run.host.loads, 1);
        QCOMPARE(run.host.shows, 1);
        QVERIFY(!run.host.waited);
        // Counts the pure-yellow fills on page 1. Exactly one is expected.
        int shaded = 0;
        for (const auto &f : preview.document().fills(1))
            shaded += f.color == QColor(255, 255, 0);
        QCOMPARE(shaded, 1);
        // Any problem CellFitProblems reports fails the test, with the problems listed one per
        // line.
        const QStringList cellProblems = CellFitProblems(preview.document());
        QVERIFY2(cellProblems.isEmpty(), qPrintable(cellProblems.join(QLatin1Char('\n'))));

        QVERIFY(run.ui.shown.isEmpty());
        // The status bar shows the building caption, is cleared, shows the printing caption and is
        // cleared again, in that order.
        QCOMPARE(run.status.captions, (QStringList{QStringLiteral("資料整理中, 請稍等..."), QString(),
                                                   QStringLiteral("列印中...."), QString()}));
        QVERIFY(!run.ui.busyCursor());
        // No busy cursor is left behind, and window events were pumped at least three times during
        // the build.
        QVERIFY(run.ui.eventPumps >= 3);
    }

    void everyCategory_data() { addDatabaseRows(); }
    void everyCategory()
    {
        QFETCH(QString, kind);
        GrossProfitChain chain(kind);
        QVERIFY(chain.ok());
        // A dish without a type code is left out by the comparison rules.
        chain.run(QStringLiteral("INSERT INTO MenuItem VALUES (1, 9, '麻醬麵', 70, NULL)"));

        // K and R dishes stay out even with every category taken; their
        // records (滷肉飯) find no row. Of the two 紅茶 only the first gets
        // figures.
        Run run(chain.connection());
        ReportRequest request = baseRequest(chain);
        // selectAllTypes is set with every type row unmarked. The statement then carries no
        // ItemName IN list and reads PRODRPT directly.
        request.selectAllTypes = true;
        for (SelectionRow &t : request.types)
            t.marked = false;
        const StatementTrace trace;
        QVERIFY(run.click(request));
        QVERIFY(!trace.last().contains(QStringLiteral("ItemName in")));
        QVERIFY(trace.last().contains(QStringLiteral("From PRODRPT")));
        QStringList names;
        // Each dish has one row per store (S01, S02), so stepping by two from row 1 gives one name
        // per dish. The last step lands on the total row, whose column 1 is empty.
        for (int r = 1; r < run.fg4.rows(); r += 2)
            names.append(run.fg4.text(r, 1));
        QCOMPARE(names,
                 (QStringList{QStringLiteral("牛肉麵"), QStringLiteral("炸醬麵"), QStringLiteral("陽春麵"),
                              QStringLiteral("炒飯"), QStringLiteral("O'Neil飯"), QStringLiteral("紅茶"),
                              QStringLiteral("紅茶"), QStringLiteral("豆干"), QString()}));
        const QStringList lines = gridLines(run.fg4, 1);
        // The first ten lines equal kGrid, so taking every category leaves the chosen categories'
        // figures unchanged. Only the total grows: Q 22 + 6 = 28, sales 2745 + 150 = 2895, S 30 +
        // 10 = 40, and column 15 1100 + 150 = 1250.
        QCOMPARE(lines.mid(0, 10), kGrid.mid(0, 10));
        QCOMPARE(lines[10], QStringLiteral("飲料|紅茶|25|0|10|0|||||6|150|25|0|0|150|S01|S01-紅茶"));
        QCOMPARE(lines[12], QStringLiteral("飲料|紅茶|30|0|||||||||30||||S01|S01-紅茶"));
        QCOMPARE(lines[14], QStringLiteral("小菜|豆干|15|0|||||||||15||||S01|S01-豆干"));
        QCOMPARE(lines[16], QStringLiteral("合計||||40|1900|2|140|30|1940|28|2895||3.5|205|1250"));
        // The second 紅茶 follows a 紅茶 row: its name is not printed again.
        const QStringList table = run.exportLines().mid(6);
        QCOMPARE(table[10].section(QLatin1Char('|'), 0, 2), QStringLiteral("飲料|紅茶|S01"));
        QCOMPARE(table[12].section(QLatin1Char('|'), 0, 2), QStringLiteral("||S01"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("shownKind"); // 0 box, 1 status with signal, 2 message dialog, 3 error box
        QTest::addColumn<QString>("message");
        // SQLite rows are always added; PostgreSQL rows are added only when pgInfo() is valid.
        QStringList kinds{QStringLiteral("sqlite")};
        if (pgInfo().valid())
            kinds.append(QStringLiteral("postgresql"));
        for (const QString &kind : kinds) {
            auto add = [&](const char *name, int shownKind, const char *message) {
                QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QString::fromLatin1(name)))
                    << kind << QString::fromLatin1(name) << shownKind << QString::fromUtf8(message);
            };
            add("no begin date", 0, "請指定查詢日期");
            add("impossible end date", 0, "請指定查詢日期");
            add("no store", 1, "請先指定分店代號或選擇全部的分店..");
            add("no category", 2, "請先點選要列印的菜式類別(可多選)..");
            add("no dish passes", 2, "所選擇的類別無菜式");
            // For the error box only the start of the text is compared, since what follows the
            // procedure line is not fixed here.
            add("no material table", 3, "處理程序: (fmHOF0318_QryData_StoreNetSales)\r\n");
        }
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        QFETCH(int, shownKind);
        QFETCH(QString, message);
        GrossProfitChain chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        // The click empties the work grid whatever happens next.
        run.fg4.setRows(4);
        run.fg4.setText(2, 0, QStringLiteral("earlier"));
        ReportRequest request = baseRequest(chain);
        // Each named failure changes one thing, either in the request or in the database. The rest
        // stays as baseRequest made it.
        if (failure == QLatin1String("no begin date"))
            request.dateBText.clear();
        else if (failure == QLatin1String("impossible end date"))
            request.dateEText = QStringLiteral("2024/13/01");
        else if (failure == QLatin1String("no store"))
            request.stores[0].marked = request.stores[1].marked = false;
        else if (failure == QLatin1String("no category"))
            request.types[0].marked = request.types[1].marked = false;
        else if (failure == QLatin1String("no dish passes")) // 滷味 K9 only
            request.types = chain.request({QStringLiteral("5")}).types;
        else if (failure == QLatin1String("no material table"))
            chain.run(QStringLiteral("DROP TABLE Matlist"));

        // Every failure returns false, keeps the 18-column grid, never loads the preview and
        // leaves no busy cursor.
        QVERIFY(!run.click(request));
        QCOMPARE(run.fg4.cols(), 18);
        QCOMPARE(run.host.loads, 0);
        QVERIFY(!run.ui.busyCursor());
        // After a database error (kind 3) the row count is not checked. The other kinds must leave
        // only row 0.
        if (shownKind != 3)
            QCOMPARE(run.fg4.rows(), 1);
        switch (shownKind) {
        case 0:
            QCOMPARE(run.ui.shown.size(), 1);
            QCOMPARE(run.ui.shown[0].kind, RecordingUi::Shown::Box);
            QCOMPARE(run.ui.shown[0].text, message);
            QCOMPARE(run.ui.shown[0].icon, MsgIcon::Exclamation);
            QCOMPARE(run.ui.shown[0].buttons, MsgButtons::Ok);
            QCOMPARE(run.ui.shown[0].title, QStringLiteral("HOF0318"));
            break;
        case 1:
            QVERIFY(run.ui.shown.isEmpty());
            // A missing store is reported only on the status bar, with two beeps and no box.
            QCOMPARE(run.status.captions, QStringList{message});
            QCOMPARE(run.ui.beeps, 2);
            break;
        case 2: {
            QCOMPARE(run.ui.shown.size(), 1);
            const RecordingUi::Shown &s = run.ui.shown[0];
            // A missing category, or categories with no dish, goes to a message dialog rather than
            // a box, and leaves the status bar untouched.
            QCOMPARE(s.kind, RecordingUi::Shown::Dialog);
            QCOMPARE(s.dialog.message, message);
            QCOMPARE(s.dialog.title, QStringLiteral("訊息視窗"));
            QCOMPARE(s.dialog.answerKind, QStringLiteral("N"));
            QCOMPARE(s.dialog.okCaption, QStringLiteral("確定"));
            QCOMPARE(s.dialog.cancelCaption, QStringLiteral("取消"));
            QVERIFY(!s.dialog.shortSize);
            QVERIFY(run.status.captions.isEmpty());
            break;
        }
        case 3:
            QCOMPARE(run.ui.shown.size(), 1);
            QCOMPARE(run.ui.shown[0].kind, RecordingUi::Shown::Box);
            // The full text is printed if it does not start with the procedure line.
            QVERIFY2(run.ui.shown[0].text.startsWith(message), qPrintable(run.ui.shown[0].text));
            break;
        }
    }

    void categoryNumberCannotChangeStatement_data() { addDatabaseRows(); }
    void categoryNumberCannotChangeStatement()
    {
        QFETCH(QString, kind);
        GrossProfitChain chain(kind);
        QVERIFY(chain.ok());

        // Put in as it stands, this number would list every dish.
        Run run(chain.connection());
        ReportRequest request = baseRequest(chain);
        // The only category is one marked row whose number is the text "1) OR (1=1".
        request.types = {ReportFixture::row(QStringLiteral("1) OR (1=1"), true)};
        QVERIFY(!run.click(request));
        QCOMPARE(run.fg4.rows(), 1);
        QCOMPARE(run.ui.shown.size(), 1);
        // SQLite finds no dish for this number and shows the no-dish dialog. PostgreSQL fails the
        // query and shows the procedure's error box. Either way the report lists nothing.
        if (kind == QLatin1String("sqlite")) {
            QCOMPARE(run.ui.shown[0].kind, RecordingUi::Shown::Dialog);
            QCOMPARE(run.ui.shown[0].text, QStringLiteral("所選擇的類別無菜式"));
        } else {
            QCOMPARE(run.ui.shown[0].kind, RecordingUi::Shown::Box);
            QVERIFY(run.ui.shown[0].text.startsWith(
                QStringLiteral("處理程序: (fmHOF0318_QryData_StoreNetSales)\r\n")));
        }
        QVERIFY(!run.ui.busyCursor());
    }

    void secondClickWhileBuilding_data() { addDatabaseRows(); }
    void secondClickWhileBuilding()
    {
        QFETCH(QString, kind);
        GrossProfitChain chain(kind);
        QVERIFY(chain.ok());

        // A report click arriving while window events run during the build
        // is refused; the running build finishes undisturbed.
        struct ClickingUi : RecordingUi
        {
            std::function<void()> onEvents;
            // Runs the stored handler at most once. It is moved out and cleared before the call,
            // so the event pumps of the nested clicks cannot run it again.
            void processEvents() override
            {
                RecordingUi::processEvents();
                if (onEvents) {
                    auto once = std::move(onEvents);
                    onEvents = nullptr;
                    once();
                }
            }
        };
        Run run(chain.connection());
        ClickingUi ui;
        GridModel fg1;
        WorkGrid::setUpFg1(fg1);
        int secondResults = 0;
        // An accepted click adds 10 and a refused one adds 1. A total of 2 means both the second
        // gross-profit click and the store-period report were refused.
        ui.onEvents = [&] {
            secondResults += run.click(baseRequest(chain)) ? 10 : 1;
            ReportRequest other = baseRequest(chain);
            secondResults +=
                StorePeriodReport(chain.connection(), other, ReportTargets{fg1, run.status, run.txtStoreList})
                        .produce()
                    ? 10
                    : 1;
        };
        QVERIFY(run.click(baseRequest(chain)));
        QCOMPARE(secondResults, 2);
        // The first build's grid still equals kGrid, and the preview was shown only once.
        QCOMPARE(gridLines(run.fg4, 1), kGrid);
        QCOMPARE(run.host.shows, 1);
    }

    // The generated demo chain, every store and category: the figures of
    // every line hang together as the columns say, and the total adds up.
    void demoChainLinesAgree()
    {
        ScratchDatabase scratch(QStringLiteral("sqlite"));
        DemoChainOptions o;
        o.stores = 4;
        o.items = 30;
        o.days = 6;
        o.lastDay = QDate(2024, 3, 10);
        {
            // Demo data goes in through a separate "demo" connection, which is closed before the
            // scratch database connects to the same file.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
            db.setDatabaseName(scratch.file());
            QVERIFY(db.open());
            DemoChain(o).generate(db);
            db.close();
        }
        // Called after the block ends, so no QSqlDatabase object still refers to the "demo"
        // connection when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        QVERIFY(scratch.connect());

        ReportRequest request;
        request.dialect = SetDBType(scratch.chain());
        // Every store and type is listed unmarked, with the select-all flags set, filled from the
        // same SQL the selection lists use.
        request.selectAllStores = request.selectAllTypes = true;
        for (RecordSet rs = scratch.chain().execute(SelectionLists::storeSql()); !rs.eof(); rs.moveNext())
            request.stores.append(ReportFixture::row(rs.text(0), false));
        for (RecordSet rs = scratch.chain().execute(SelectionLists::typeSql()); !rs.eof(); rs.moveNext())
            request.types.append(ReportFixture::row(rs.text(0), false));
        request.dateBText = QStringLiteral("2024/03/05");
        request.dateEText = QStringLiteral("2024/03/10");

        Run run(scratch.chain());
        QVERIFY(run.click(request));
        const GridModel &g = run.fg4;
        // The last row is the total; rows 1 to total-1 are dish lines. near() allows 1e-6 for
        // floating-point rounding.
        const int total = g.rows() - 1;
        QVERIFY(total > 1);
        auto v = [&](int r, int c) { return NumberText::cellValue(g.text(r, c)); };
        auto near = [](double a, double b) { return qAbs(a - b) < 1e-6; };
        int received = 0, produced = 0, factoryScrap = 0;
        for (int r = 1; r < total; ++r) {
            // Column 12 is price minus cost, for example 120 - 70 = 50 in kGrid's first line.
            QVERIFY2(near(v(r, 12), v(r, 2) - v(r, 3)), qPrintable(g.text(r, 17)));
            received += !g.text(r, 8).isEmpty();
            if (!g.text(r, 8).isEmpty())
                QVERIFY2(near(v(r, 9), v(r, 3) * v(r, 8)), qPrintable(g.text(r, 17)));
            // A line with no production (column 4 empty) must also have no factory scrap, and is
            // not checked further.
            if (g.text(r, 4).isEmpty()) {
                QVERIFY(g.text(r, 6).isEmpty());
                continue;
            }
            ++produced;
            // Column 5 is cost × produced: 70 × 19 = 1330.
            QVERIFY2(near(v(r, 5), v(r, 3) * v(r, 4)), qPrintable(g.text(r, 17)));
            // Factory scrap (column 6) is filled only when received exceeds produced. S01 牛肉麵 21 >
            // 19 shows 2, while S02's 5 = 5 leaves it empty.
            QCOMPARE(g.text(r, 6).isEmpty(), v(r, 8) <= v(r, 4));
            factoryScrap += !g.text(r, 6).isEmpty();
            // Column 14 is cost × column 13 (70 × 2 = 140), and column 15 is margin × Q (50 × 13 =
            // 650).
            QVERIFY2(near(v(r, 14), v(r, 3) * v(r, 13)), qPrintable(g.text(r, 17)));
            QVERIFY2(near(v(r, 15), v(r, 12) * v(r, 10)), qPrintable(g.text(r, 17)));
            // Column 11 is column 9 + column 15 − column 14: 1470 + 650 − 140 = 1980.
            QVERIFY2(near(v(r, 11), v(r, 9) + v(r, 15) - v(r, 14)), qPrintable(g.text(r, 17)));
        }
        QVERIFY(received > 0 && produced > 0);
        QCOMPARE(g.text(total, 0), QStringLiteral("合計"));
        // Each summed column on the total row must equal the sum of the dish lines.
        for (int c : {4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15}) {
            double sum = 0;
            for (int r = 1; r < total; ++r)
                sum += v(r, c);
            QVERIFY2(near(v(total, c), sum), qPrintable(QString::number(c)));
        }
        // Price, cost, margin and the key columns stay empty on the total row, as in kGrid's 合計
        // line.
        for (int c : {1, 2, 3, 12, 16, 17})
            QVERIFY(g.text(total, c).isEmpty());
        qInfo("%d lines, %d with receipts, %d produced, %d with factory scrap", total - 1, received, produced,
              factoryScrap);
    }
};

QTEST_MAIN(tst_DbGrossProfit)
#include "tst_dbgrossprofit.moc"
