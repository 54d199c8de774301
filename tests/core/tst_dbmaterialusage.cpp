// Test labels: db
// The material usage analyses on a small chain, on SQLite and PostgreSQL.
// The document needs fonts (a GUI application on the offscreen platform),
// hence QTEST_MAIN.

#include "database/Dialect.h"
#include "foundation/GridModel.h"
#include "reports/MaterialUsageReport.h"

#include "CellFitCheck.h"
#include "RecordingUi.h"
#include "ReportFixture.h"
#include "TestEnv.h"

#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

// Materials and the items using them (usage per unit):
//   M01 麵粉 公斤: 牛肉麵 0.5, 炸醬麵 0.25, 陽春麵 2
//   M02 牛肉 公斤: 牛肉麵 0.25
//   M03 醬油 瓶:   牛肉麵 0.125, O'Neil飯 0.5
//   M04 鹽 包:     no item
// Production 2024/03/04 to 03/05 (all stores): 牛肉麵 10 + 6, 炸醬麵 4;
// outside: 牛肉麵 100 on 03/06, O'Neil飯 7 on 03/03.
// Distribution by order date in the period: 牛肉麵 20, 陽春麵 3, O'Neil飯 1 + 3;
// outside: 牛肉麵 50 on 03/03.
class MaterialChain
{
public:
    // m_ok is set only after every table is created and filled, so a failed connect leaves ok()
    // false and each test stops at QVERIFY(chain.ok()).
    explicit MaterialChain(const QString &kind) : m_db(kind)
    {
        if (!m_db.connect())
            return;
        // The quantity type depends on the database: exact numeric(12,4) on PostgreSQL and REAL on
        // SQLite. Both hold the usage factors 0.125 to 2 exactly.
        const QString num = m_db.postgres() ? QStringLiteral("numeric(12,4)") : QStringLiteral("REAL");
        const QString date = m_db.timestampType();
        run(QStringLiteral("CREATE TABLE MATUSAGE (MatName varchar(40), ItemName varchar(40), UQty1 ") + num +
            QStringLiteral(")"));
        run(QStringLiteral("CREATE TABLE ProdRPT (STOREID varchar(10), ItemName varchar(40), ProdDate ") +
            date + QStringLiteral(", Qty ") + num + QStringLiteral(")"));
        run(QStringLiteral("CREATE TABLE ProdPlan (STOREID varchar(10), ItemName varchar(40), orderDate ") +
            date + QStringLiteral(", Qty ") + num + QStringLiteral(")"));

        // The quote in O''Neil飯 is doubled because the text goes straight into an SQL string
        // literal; the stored name is O'Neil飯. The third field is inserted unquoted as a number.
        const char *usage[][3] = {{"麵粉", "牛肉麵", "0.5"},   {"麵粉", "炸醬麵", "0.25"},
                                  {"麵粉", "陽春麵", "2"},     {"牛肉", "牛肉麵", "0.25"},
                                  {"醬油", "牛肉麵", "0.125"}, {"醬油", "O''Neil飯", "0.5"}};
        for (const auto &u : usage)
            run(QStringLiteral("INSERT INTO MATUSAGE VALUES ('%1', '%2', %3)")
                    .arg(QString::fromUtf8(u[0]), QString::fromUtf8(u[1]), QString::fromUtf8(u[2])));
        // Store, item, day and quantity. insert() appends the time, and only the 03/04 and 03/05
        // rows fall in the period that baseRequest sets.
        const char *prod[][4] = {{"S01", "牛肉麵", "2024/03/04", "10"},
                                 {"S02", "牛肉麵", "2024/03/05", "6"},
                                 {"S01", "牛肉麵", "2024/03/06", "100"},
                                 {"S01", "炸醬麵", "2024/03/05", "4"},
                                 {"S01", "O''Neil飯", "2024/03/03", "7"}};
        for (const auto &p : prod)
            insert("ProdRPT", p);
        const char *plan[][4] = {{"S01", "牛肉麵", "2024/03/04", "20"},
                                 {"S01", "陽春麵", "2024/03/05", "3"},
                                 {"S01", "O''Neil飯", "2024/03/04", "1"},
                                 {"S02", "O''Neil飯", "2024/03/05", "3"},
                                 {"S01", "牛肉麵", "2024/03/03", "50"}};
        for (const auto &p : plan)
            insert("ProdPlan", p);
        m_ok = true;
    }

    bool ok() const { return m_ok; }
    // The chain connection, open on the fixture's database.
    DbConnection &connection() const { return m_db.chain(); }
    // Runs a statement on the chain connection; the failures test also uses it to drop a table
    // after setup.
    void run(const QString &sql) { connection().execute(sql); }

private:
    // The day text gets " 00:00:00" added so it matches the timestamp column; the quantity goes in
    // unquoted.
    void insert(const char *table, const char *const (&v)[4])
    {
        run(QStringLiteral("INSERT INTO %1 VALUES ('%2', '%3', '%4 00:00:00', %5)")
                .arg(QString::fromLatin1(table), QString::fromUtf8(v[0]), QString::fromUtf8(v[1]),
                     QString::fromUtf8(v[2]), QString::fromUtf8(v[3])));
    }

    // Owns the scratch database; connection() hands out its chain connection, which the reports
    // read through.
    ScratchDatabase m_db;
    bool m_ok = false;
};

// Builds one material row of the request from UTF-8 literals; marked is what printSelect filters
// on.
MaterialRow material(const char *no, const char *name, const char *unit, bool marked)
{
    MaterialRow m;
    m.matNo = QString::fromUtf8(no);
    m.matName = QString::fromUtf8(name);
    m.matUnit = QString::fromUtf8(unit);
    m.marked = marked;
    return m;
}

// M02 and M04 marked; the dialect of the open chain connection.
ReportRequest baseRequest(const DbConnection &chain)
{
    ReportRequest r;
    // The dialect is taken from the open connection, so the report builds its SQL for whichever
    // database the row runs on.
    r.dialect = SetDBType(chain);
    r.qryDateBText = QStringLiteral("2024/03/04");
    r.qryDateEText = QStringLiteral("2024/03/05");
    r.materials = {material("M01", "麵粉", "公斤", false), material("M02", "牛肉", "公斤", true),
                   material("M03", "醬油", "瓶", false), material("M04", "鹽", "包", true)};
    return r;
}

struct Run
{
    const DbConnection &connection; // the chain the reports read
    TestInstall install;
    RecordingUi ui;
    RecordingPreviewHost host;
    RecordingStatus status;
    GridModel fg3;
    QList<bool> windowStates;

    explicit Run(const DbConnection &chain) : connection(chain)
    {
        // Four columns, one fixed heading row; each data row holds item|usage|quantity|total (see
        // workGridKeepsLastMaterial).
        fg3.setCols(4);
        fg3.setRows(1);
        fg3.setFixedRows(1);
    }

    // send picks the analysis: distribution reads planned quantities by order date, production
    // reads produced quantities. The callback records each enable (true) or disable (false) of the
    // window, in order.
    bool click(const ReportRequest &request, bool send)
    {
        MaterialUsageReport report(
            connection, request, MaterialTargets{fg3, status, [this](bool on) { windowStates.append(on); }});
        return send ? report.produceByDistribution() : report.produceByProduction();
    }
    // The preview's list grid as "a|b|c" lines, which is how the expected rows are written.
    QStringList exportLines() const { return gridLines(host.preview.fgList()); }
};

QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

} // namespace

class tst_DbMaterialUsage : public QObject
{
    Q_OBJECT
private slots:
    // Each run's installation is program HOF0318 with the default calendar
    // code and separator (YYYY/MM/DD, "/").

    void report_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QStringList>("expected"); // after the title and period lines
        // PostgreSQL rows are added only when pgInfo() reports a usable server; SQLite always
        // runs.
        QStringList kinds{QStringLiteral("sqlite")};
        if (pgInfo().valid())
            kinds.append(QStringLiteral("postgresql"));
        for (const QString &kind : kinds) {
            // Worked totals for production in the period: 牛肉麵 10 + 6 = 16 and 炸醬麵 4, so M01 =
            // 16×0.5 + 4×0.25 = 9, M02 = 16×0.25 = 4, M03 = 16×0.125 = 2. 陽春麵 has no production
            // and adds nothing.
            auto add = [&](const char *name, bool send, bool select, bool detail, const char *expected) {
                QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QString::fromLatin1(name)))
                    << kind << send << select << detail << lines(expected);
            };
            // Every material, also those with total 0; the item quantities
            // come from production in every store within the period.
            add("A all", false, false, false,
                "物料(編號)|單位|總用量\nM01-麵粉|公斤|9\nM02-牛肉|公斤|4\nM03-醬油|瓶|2\nM04-鹽|包|0");
            // Details under non-zero totals only, items with quantity 0 left out.
            add("A all detail", false, false, true,
                "物料(編號)|單位|總用量\nM01-麵粉|公斤|9\n  炸醬麵(4)=>1\n  牛肉麵(16)=>8\nM02-牛肉|公斤|4\n"
                "  牛肉麵(16)=>4\nM03-醬油|瓶|2\n  牛肉麵(16)=>2\nM04-鹽|包|0");
            // The same materials, planned quantities by order date.
            add("C all detail", true, false, true,
                "物料(編號)|單位|總用量\nM01-麵粉|公斤|16\n  牛肉麵(20)=>10\n  "
                "陽春麵(3)=>6\nM02-牛肉|公斤|5\n"
                "  牛肉麵(20)=>5\nM03-醬油|瓶|4.5\n  O'Neil飯(4)=>2\n  牛肉麵(20)=>2.5\nM04-鹽|包|0");
            // Distribution in the period: 牛肉麵 20, so M02 = 20×0.25 = 5. The 50 ordered on 03/03 is
            // outside the period. M01 = 20×0.5 + 3×2 = 16 and M03 = 20×0.125 + (1 + 3)×0.5 = 4.5,
            // the two stores' O'Neil飯 being added together.
            add("C marked", true, true, false, "物料(編號)|單位|總用量\nM02-牛肉|公斤|5\nM04-鹽|包|0");
            // printSelect keeps only the marked M02 and M04; the total of 0 for M04 is still
            // listed.
            add("A marked detail", false, true, true,
                "物料(編號)|單位|總用量\nM02-牛肉|公斤|4\n  牛肉麵(16)=>4\nM04-鹽|包|0");
        }
    }
    void report()
    {
        QFETCH(QString, kind);
        QFETCH(bool, send);
        QFETCH(bool, select);
        QFETCH(bool, detail);
        QFETCH(QStringList, expected);
        MaterialChain chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        ReportRequest request = baseRequest(chain.connection());
        request.printSelect = select;
        request.printDetail = detail;
        // click returns true when the report reached the preview.
        QVERIFY(run.click(request, send));

        const QString title = send ? QStringLiteral("配送用料分析表") : QStringLiteral("生產用料分析表");
        QCOMPARE(run.exportLines(),
                 QStringList({title, QStringLiteral("期間: 2024/03/04-2024/03/05")}) + expected);
        const PreparedReport &preview = run.host.preview;
        QCOMPARE(preview.fvHeader, title);
        // The program id carries (A) for production and (C) for distribution.
        QCOMPARE(preview.fvProgID, send ? QStringLiteral("HOF0318(C)") : QStringLiteral("HOF0318(A)"));
        QCOMPARE(preview.fgList().cols(), 10);
        QVERIFY(preview.exportAvailable());
        QVERIFY(!preview.document().isDocOpen());
        QCOMPARE(preview.document().pageColumns(), 1);
        // Any cell whose text does not fit is listed and fails the test.
        const QStringList cellProblems = CellFitProblems(preview.document());
        QVERIFY2(cellProblems.isEmpty(), qPrintable(cellProblems.join(QLatin1Char('\n'))));
        // The preview is loaded and shown once, and the run waits for it to close.
        QCOMPARE(run.host.loads, 1);
        QCOMPARE(run.host.shows, 1);
        QVERIFY(run.host.waited);

        // Disabled for the run and the preview, enabled again afterwards.
        QCOMPARE(run.windowStates, (QList<bool>{false, true}));
        // The busy cursor was turned on at some point and is off again at the end.
        QVERIFY(run.ui.busyChanges.contains(true));
        QVERIFY(!run.ui.busyCursor());
        QVERIFY(run.ui.shown.isEmpty());
        // The work grid keeps the last material's rows: 鹽 has none.
        QCOMPARE(run.fg3.rows(), 1);
    }

    void workGridKeepsLastMaterial_data() { addDatabaseRows(); }
    void workGridKeepsLastMaterial()
    {
        QFETCH(QString, kind);
        MaterialChain chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        ReportRequest request = baseRequest(chain.connection());
        // With only 麵粉 marked and printSelect on, it is the only material processed, so the work
        // grid ends with its rows.
        request.materials[0].marked = true; // 麵粉 is the last one listed
        request.materials[1].marked = request.materials[3].marked = false;
        request.printSelect = true;
        QVERIFY(run.click(request, false));
        // From row 1, past the heading: 0.25×4 = 1, 0.5×16 = 8, and 陽春麵 with quantity 0 and total
        // 0. The work grid keeps items of quantity 0, which the printed detail lines leave out.
        QCOMPARE(gridLines(run.fg3, 1),
                 (QStringList{QStringLiteral("炸醬麵|0.25|4|1"), QStringLiteral("牛肉麵|0.5|16|8"),
                              QStringLiteral("陽春麵|2|0|0")}));
    }

    void nothingMarked_data() { addDatabaseRows(); }
    void nothingMarked()
    {
        QFETCH(QString, kind);
        MaterialChain chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        ReportRequest request = baseRequest(chain.connection());
        for (MaterialRow &m : request.materials)
            m.marked = false;
        request.printSelect = true;
        request.printDetail = true;
        // With nothing marked, the selected-only report still succeeds and holds just the title,
        // the period and the column heading line.
        QVERIFY(run.click(request, true));
        QCOMPARE(run.exportLines(),
                 (QStringList{QStringLiteral("配送用料分析表"), QStringLiteral("期間: 2024/03/04-2024/03/05"),
                              QStringLiteral("物料(編號)|單位|總用量")}));
    }

    void period_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        // periodLine is checked only for accepted rows.
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("periodLine");
        const QString none;
        QTest::newRow("no begin") << QString() << QStringLiteral("2024/03/05")
                                  << QStringLiteral("請輸入日期區間") << none;
        QTest::newRow("blank end") << QStringLiteral("2024/03/04") << QStringLiteral("   ")
                                   << QStringLiteral("請輸入日期區間") << none;
        QTest::newRow("impossible begin") << QStringLiteral("2024/02/30") << QStringLiteral("2024/03/05")
                                          << QStringLiteral("日期區間的格式錯誤") << none;
        QTest::newRow("not a date") << QStringLiteral("2024/03/04") << QStringLiteral("abc")
                                    << QStringLiteral("日期區間的格式錯誤") << none;
        QTest::newRow("begin a day after end") << QStringLiteral("2024/03/06") << QStringLiteral("2024/03/05")
                                               << QStringLiteral("日期區間的開始日大於結束日") << none;
        // Blanks around both days are trimmed, and a period of a single day is accepted.
        QTest::newRow("one day, blanks around")
            << QStringLiteral(" 2024/03/05 ") << QStringLiteral("2024/03/05 ") << none
            << QStringLiteral("期間: 2024/03/05-2024/03/05");
    }
    void period()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(QString, periodLine);
        // Period checks run on SQLite only; they fail before any database work.
        MaterialChain chain(QStringLiteral("sqlite"));
        QVERIFY(chain.ok());

        Run run(chain.connection());
        ReportRequest request = baseRequest(chain.connection());
        request.qryDateBText = begin;
        request.qryDateEText = end;
        // The report is shown exactly when the period is accepted.
        const bool shown = run.click(request, false);
        QCOMPARE(shown, message.isEmpty());
        QVERIFY(!run.ui.busyCursor());
        // Whatever the outcome, the window ends up enabled.
        QCOMPARE(run.windowStates.last(), true);
        if (message.isEmpty()) {
            QCOMPARE(run.exportLines().value(1), periodLine);
            return;
        }
        // A rejected period gives one status caption, two beeps and no box. It never loads a
        // preview, and the window was never disabled, only enabled once.
        QCOMPARE(run.status.captions, QStringList{message});
        QCOMPARE(run.ui.beeps, 2);
        QVERIFY(run.ui.shown.isEmpty());
        QCOMPARE(run.host.loads, 0);
        QCOMPARE(run.windowStates, QList<bool>{true});
    }

    // Each row drops one table so that one step of the analysis fails; label is the text that
    // names that step in the message box.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("label");
        QStringList kinds{QStringLiteral("sqlite")};
        if (pgInfo().valid())
            kinds.append(QStringLiteral("postgresql"));
        for (const QString &kind : kinds) {
            QTest::newRow(qPrintable(kind + QStringLiteral(" production quantity")))
                << kind << QStringLiteral("ProdRPT") << false << QStringLiteral("fmHOF0318_GetProdQty");
            QTest::newRow(qPrintable(kind + QStringLiteral(" distribution quantity")))
                << kind << QStringLiteral("ProdPlan") << true << QStringLiteral("fmHOF0318_GetSendQty");
            QTest::newRow(qPrintable(kind + QStringLiteral(" usage")))
                << kind << QStringLiteral("MATUSAGE") << false << QStringLiteral("LoadFG");
        }
    }
    // A failed statement is shown once and ends the analysis: totals of 0
    // for what could not be read would pass for measured figures.
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, dropped);
        QFETCH(bool, send);
        QFETCH(QString, label);
        MaterialChain chain(kind);
        QVERIFY(chain.ok());
        // Dropped after the chain is set up and before the report runs, so only that step's
        // statement fails.
        chain.run(QStringLiteral("DROP TABLE ") + dropped);

        Run run(chain.connection());
        ReportRequest request = baseRequest(chain.connection());
        request.printDetail = true;
        // The click reports failure, one box is shown, the preview never appears, and the window
        // is disabled and then enabled again.
        QVERIFY(!run.click(request, send));
        QCOMPARE(run.ui.shown.size(), 1);
        QCOMPARE(run.ui.shown[0].kind, RecordingUi::Shown::Box);
        QVERIFY2(run.ui.shown[0].text.contains(label), qPrintable(run.ui.shown[0].text));
        QCOMPARE(run.host.shows, 0);
        QCOMPARE(run.windowStates, (QList<bool>{false, true}));
        QVERIFY(!run.ui.busyCursor());
    }
};

QTEST_MAIN(tst_DbMaterialUsage)
#include "tst_dbmaterialusage.moc"
