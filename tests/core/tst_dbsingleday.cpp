// Test labels: db
// The single-day store report on a small chain, on SQLite and PostgreSQL.
// The document needs fonts (a GUI application on the offscreen platform),
// hence QTEST_MAIN.

#include "database/Dialect.h"
#include "foundation/GridModel.h"
#include "output/PreparedReport.h"
#include "reports/ReportKind.h"
#include "reports/SingleDayReport.h"
#include "reports/WorkGrid.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "ReportFixture.h"
#include "TestEnv.h"

#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

// One run of the "單日列印" click with everything it touches recorded.
struct Run
{
    const DbConnection &connection; // the chain the reports read
    TestInstall install;
    RecordingUi ui;
    OutcomeRecorder host;
    RecordingStatus status;
    GridModel fg1;
    QString txtStoreList = QStringLiteral("(earlier)");
    bool shown = false;

    explicit Run(const DbConnection &chain) : connection(chain) { WorkGrid::setUpFg1(fg1); }

    bool click(const ReportRequest &request)
    {
        SingleDayReport report(connection, request, ReportTargets{fg1, status, txtStoreList});
        shown = host.take(report.produce());
        orderSum = report.usedOrderSum();
        return shown;
    }
    QStringList exportLines() const { return gridLines(host.preview().fgList()); }
    bool orderSum = false;
};

const QString kRate = QStringLiteral("報廢耗損率：");

// Both stores, every category with dishes, 2024/03/05, by amount.
//   O'Neil飯: every figure 0 (hidden)
//   炒飯 (90):  S01 received 4, sold 4; order lines 360
//   牛肉麵 (120): S01 + S02 (S03 and the day before are not counted)
//   紅茶 (25, the first of its two menu rows): S01 received 10, sold 6, stock 4
const QStringList kGridLines = {
    QStringLiteral("O'Neil飯|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"),
    QStringLiteral("炒飯|0|0|4|360|0|0|0|0|0|0|0|4|360|0|0|0"),
    QStringLiteral("牛肉麵|3|360|15|1800|1|1|1|1.5|180|1|120|11|1250|3.5|420|-0.5"),
    QStringLiteral("紅茶|0|0|10|250|0|0|0|0|0|0|0|6|150|4|100|0"),
    QStringLiteral("合計|3|360|29|2410|1|1|1|1.5|180|1|120|21|1760|7.5|520|-0.5"),
};

} // namespace

class tst_DbSingleDay : public QObject
{
    Q_OBJECT
private slots:
    // Each run's installation is program HOF0318 with the default calendar
    // code and separator (YYYY/MM/DD, "/").

    void report_data() { addDatabaseRows(); }
    void report()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        ReportRequest request =
            chain.request({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        request.dateEText = QStringLiteral("2024/03/05");
        QVERIFY(run.click(request));
        QVERIFY(run.orderSum);

        // The work grid: 17 columns, one line per dish, the total, all-zero lines hidden.
        QCOMPARE(run.fg1.cols(), 17);
        QCOMPARE(gridLines(run.fg1, 1), kGridLines);
        QVERIFY(run.fg1.rowHidden(1));
        for (int r = 2; r <= 5; ++r)
            QVERIFY(!run.fg1.rowHidden(r));
        QCOMPARE(run.txtStoreList, QStringLiteral("S01,S02"));

        // The export list holds every printed line.
        const QStringList expected =
            QStringList{QStringLiteral("分店進銷存日報表"),     QString(), QStringLiteral("分店：S01,S02"),
                        QStringLiteral("盤點日期：2024/03/05"), QString(), SingleDayReport::captionLine()} +
            kGridLines.mid(1) + QStringList{QString(), kRate + QStringLiteral("6.498%")};
        QCOMPARE(run.exportLines(), expected);
        QCOMPARE(run.host.preview().fgList().cols(), 20);
        QVERIFY(run.host.preview().exportAvailable());

        // The document: landscape, titled, ended and shown once without waiting.
        const PreparedReport &preview = run.host.preview();
        QCOMPARE(preview.fvHeader, QStringLiteral("分店進銷存日報表"));
        QCOMPARE(preview.fvProgID, QStringLiteral("HOF0318"));
        QCOMPARE(preview.document().orientation(), QPageLayout::Landscape);
        QVERIFY(!preview.document().isDocOpen());
        QCOMPARE(preview.document().pageCount(), 1);
        QCOMPARE(run.host.builds, 1);
        // The preview stays open beside the window.
        QVERIFY(!findReportKind(QStringLiteral("single-day"))->modalPreview);
        bool rateSeen = false, captionShaded = false;
        for (const auto &t : preview.document().textRuns(1))
            rateSeen = rateSeen || t.text == kRate + QStringLiteral("6.498%");
        for (const auto &f : preview.document().fills(1))
            captionShaded = captionShaded || f.color == QColor(255, 255, 0);
        QVERIFY(rateSeen);
        QVERIFY(captionShaded);

        // Status texts: the two progress messages, cleared after each phase;
        // the hourglass only while the data is gathered.
        QVERIFY(run.ui.shown.isEmpty());
        QCOMPARE(run.status.captions, (QStringList{QStringLiteral("資料整理中, 請稍等..."), QString(),
                                                   QStringLiteral("列印中...."), QString()}));
        QCOMPARE(run.status.floods.last(), 0);
        HOF_VERIFY_CONTAINS(run.status.floods, 100);
        QVERIFY(!run.ui.busyCursor());
        HOF_VERIFY_CONTAINS(run.ui.busyChanges, true);
        QCOMPARE(run.ui.beeps, 4); // two per status message

        // The quantity basis changes the rate line only.
        request.byAmount = false;
        Run byQty(chain.connection());
        QVERIFY(byQty.click(request));
        QStringList qtyExpected = expected;
        qtyExpected.last() = kRate + QStringLiteral("4.688%"); // 1.5 / (29 + 3), half up
        QCOMPARE(byQty.exportLines(), qtyExpected);
    }

    void salesFromOrderLines_data() { addDatabaseRows(); }
    void salesFromOrderLines()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind, false);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        ReportRequest request =
            chain.request({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        request.dateEText = QStringLiteral("2024/03/05");
        QVERIFY(run.click(request));
        QVERIFY(!run.orderSum);
        // The failed probe shows nothing; the amounts are the chosen stores'
        // order lines of that day.
        QVERIFY(run.ui.shown.isEmpty());
        QCOMPARE(run.fg1.text(2, 13), QStringLiteral("90"));
        QCOMPARE(run.fg1.text(3, 13), QStringLiteral("350"));
        QCOMPARE(run.fg1.text(4, 13), QStringLiteral("0"));
        QCOMPARE(run.fg1.text(5, 13), QStringLiteral("440"));
    }

    void selectAll_data() { addDatabaseRows(); }
    void selectAll()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        // No category marked but all of them chosen: no dish filter at all,
        // so dishes of any KPType and dishes missing from the menu appear.
        Run run(chain.connection());
        ReportRequest request = chain.request({});
        request.selectAllTypes = true;
        request.selectAllStores = true; // S03 counts though it is not marked
        request.dateEText = QStringLiteral("2024/03/05");
        QVERIFY(run.click(request));
        QCOMPARE(run.txtStoreList, QStringLiteral("S01,S02,S03"));
        QCOMPARE(
            gridLines(run.fg1, 1),
            (QStringList{
                QStringLiteral("O'Neil飯|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"),
                QStringLiteral("未上架|0|0|2|0|0|0|0|0|0|0|0|2|0|0|0|0"),
                QStringLiteral("滷肉飯|0|0|3|105|0|0|0|0|0|0|0|3|0|0|0|0"),
                QStringLiteral("炒飯|0|0|4|360|0|0|0|0|0|0|0|4|360|0|0|0"),
                QStringLiteral("炸醬麵|1|80|2|160|0|0|0|1|80|0|0|2|160|0|0|0"),
                QStringLiteral("牛肉麵|103|12360|115|13800|1|1|1|51.5|6180|1|120|11|6250|153.5|18420|-0.5"),
                QStringLiteral("紅茶|0|0|10|250|0|0|0|0|0|0|0|6|150|4|100|0"),
                QStringLiteral("合計|104|12440|136|14675|1|1|1|52.5|6260|1|120|28|6920|157.5|18520|-0.5"),
            }));
        // 6260 / (14675 + 12440)
        QCOMPARE(run.exportLines().last(), kRate + QStringLiteral("23.087%"));
    }

    void everythingZero_data() { addDatabaseRows(); }
    void everythingZero()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        // Every line and the total are hidden: the table has its caption only.
        Run run(chain.connection());
        ReportRequest request = chain.request({QStringLiteral("2")});
        request.dateEText = QStringLiteral("2024/03/06");
        QVERIFY(run.click(request));
        QCOMPARE(run.fg1.rows(), 3);
        QVERIFY(run.fg1.rowHidden(1));
        QVERIFY(run.fg1.rowHidden(2));
        const QStringList lines = run.exportLines();
        QCOMPARE(lines.mid(5),
                 (QStringList{SingleDayReport::captionLine(), QString(), kRate + QStringLiteral("0%")}));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("shownKind"); // 0 box, 1 status with signal, 2 status set directly
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("message");
        QStringList kinds{QStringLiteral("sqlite")};
        if (pgInfo().valid())
            kinds.append(QStringLiteral("postgresql"));
        if (odbcDsnReady())
            kinds.append(QStringLiteral("odbc"));
        for (const QString &kind : kinds) {
            auto add = [&](const char *name, int shownKind, MsgIcon icon, const char *message) {
                QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QString::fromLatin1(name)))
                    << kind << QString::fromLatin1(name) << shownKind << int(icon)
                    << QString::fromUtf8(message);
            };
            add("no date", 0, MsgIcon::Exclamation, "請指定查詢日期");
            add("impossible date", 0, MsgIcon::Exclamation, "請指定查詢日期");
            add("no store", 1, MsgIcon::None, "請先指定分店代號或選擇全部的分店..");
            add("no category", 0, MsgIcon::None, "請先點選要列印的菜式類別(可多選)..");
            add("no dish passes", 0, MsgIcon::Critical, "所選擇的類別無菜式");
            add("no figures", 2, MsgIcon::None, "當日無資料");
        }
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        QFETCH(int, shownKind);
        QFETCH(int, icon);
        QFETCH(QString, message);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        ReportRequest request = chain.request({QStringLiteral("1")});
        request.dateEText = QStringLiteral("2024/03/05");
        if (failure == QLatin1String("no date"))
            request.dateEText = QStringLiteral("  ");
        else if (failure == QLatin1String("impossible date"))
            request.dateEText = QStringLiteral("2024/02/30");
        else if (failure == QLatin1String("no store"))
            request.stores[0].marked = request.stores[1].marked = false;
        else if (failure == QLatin1String("no category"))
            request.types[0].marked = false;
        else if (failure == QLatin1String("no dish passes")) // 泡菜 K3, 豆干 NI, 滷味 K9
            request.types = chain.request({QStringLiteral("4"), QStringLiteral("5")}).types;
        else if (failure == QLatin1String("no figures"))
            request.dateEText = QStringLiteral("2024/03/10");

        QVERIFY(!run.click(request));
        QCOMPARE(run.host.builds, 0);
        // The refusal says what the user was told.
        QCOMPARE(run.host.reason(), shownKind == 0 ? ReportOutcome::shownReason() : message);
        QVERIFY(!run.ui.busyCursor());
        if (shownKind == 0) {
            QCOMPARE(run.ui.shown.size(), 1);
            QCOMPARE(run.ui.shown[0].kind, RecordingUi::Shown::Box);
            QCOMPARE(run.ui.shown[0].text, message);
            QCOMPARE(int(run.ui.shown[0].icon), icon);
            QCOMPARE(run.ui.shown[0].buttons, MsgButtons::Ok);
            QCOMPARE(run.ui.shown[0].title, QStringLiteral("HOF0318"));
        } else {
            QVERIFY(run.ui.shown.isEmpty());
            QCOMPARE(run.status.caption(), message);
            QCOMPARE(run.ui.beeps, 2); // the message's own signal, or the progress message's
            if (shownKind == 1) {
                QCOMPARE(run.status.captions, QStringList{message});
                QCOMPARE(run.status.floods.first(), 100); // the flash
            } else {
                // Set directly after the progress message, without a signal.
                QCOMPARE(run.status.captions,
                         (QStringList{QStringLiteral("資料整理中, 請稍等..."), message}));
            }
        }
        // The store list shown in the page header changes only once stores were found.
        const bool storesFound = failure != QLatin1String("no date") &&
                                 failure != QLatin1String("impossible date") &&
                                 failure != QLatin1String("no store");
        QCOMPARE(run.txtStoreList, storesFound ? QStringLiteral("S01,S02") : QStringLiteral("(earlier)"));
    }

    void failingMainStatementPrintsNothing_data() { addDatabaseRows(); }
    void failingMainStatementPrintsNothing()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());
        chain.run(QStringLiteral("DROP TABLE PRODRPT"));

        // The work grid still holds an earlier report's rows.
        Run run(chain.connection());
        run.fg1.addItem(QStringLiteral("紅茶\t1\t25"));
        run.fg1.addItem(QStringLiteral("合計\t1\t25"));
        ReportRequest request = chain.request({});
        request.selectAllTypes = true;
        request.dateEText = QStringLiteral("2024/03/05");
        QVERIFY(!run.click(request));
        QCOMPARE(run.host.builds, 0);
        QCOMPARE(run.fg1.rows(), 1);
        QCOMPARE(run.ui.shown.size(), 1);
        QVERIFY(
            run.ui.shown[0].text.startsWith(QStringLiteral("處理程序: (LoadFG\r\npvSQL:Select  ItemName")));
        QCOMPARE(run.status.caption(), QStringLiteral("當日無資料"));
    }

    void failureInsideIsReported_data() { addDatabaseRows(); }
    void failureInsideIsReported()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());
        chain.run(QStringLiteral("DROP TABLE MenuItem"));

        // The day's figures load, then the first price look-up fails.
        Run run(chain.connection());
        ReportRequest request = chain.request({});
        request.selectAllTypes = true;
        request.dateEText = QStringLiteral("2024/03/05");
        QVERIFY(!run.click(request));
        QCOMPARE(run.ui.shown.size(), 1);
        QVERIFY(run.ui.shown[0].text.startsWith(QStringLiteral("處理程序: (fmHOF0318_QryData)\r\n")));
        QCOMPARE(run.ui.shown[0].icon, MsgIcon::Exclamation);
        QCOMPARE(run.host.builds, 0);
        QCOMPARE(run.host.reason(), ReportOutcome::failureReason());
        QVERIFY(!run.ui.busyCursor());
    }
};

QTEST_MAIN(tst_DbSingleDay)
#include "tst_dbsingleday.moc"
