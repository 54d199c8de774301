// Test labels: db
// The per-store period report on a small chain, on SQLite and PostgreSQL.
// The document needs fonts (a GUI application on the offscreen platform),
// hence QTEST_MAIN.

#include "database/Dialect.h"
#include "foundation/GridModel.h"
#include "reports/SingleDayReport.h"
#include "reports/StorePeriodReport.h"
#include "reports/WorkGrid.h"

#include "CellFitCheck.h"
#include "RecordingUi.h"
#include "ReportFixture.h"
#include "TestEnv.h"

#include <QtTest>
#include <algorithm>
#include <functional>

using namespace hof;
using namespace hof::test;

namespace {

// Records one period-report click: the work grid, status line, store list and preview host, whose
// loads, shows and waited flag stand in for the preview window. Both report kinds write into the
// same targets, so a test can run one after the other on one Run.
struct Run
{
    const DbConnection &connection; // the chain the reports read
    TestInstall install;
    RecordingUi ui;
    RecordingPreviewHost host;
    RecordingStatus status;
    // The grid lives as long as the Run, so a second click sees whatever the first click left
    // behind; afterSingleDay relies on this to check that the period report sets up its own
    // layout.
    GridModel fg1;
    // A marker value: if it is still "(earlier)" after a click, the report never wrote the store
    // list.
    QString txtStoreList = QStringLiteral("(earlier)");

    // The grid gets its starting layout before any report runs, just as it would in the window.
    explicit Run(const DbConnection &chain) : connection(chain) { WorkGrid::setUpFg1(fg1); }

    // A new report object is built on each call and only lives while produce runs. The result is
    // whether produce reported success; the preview itself is read later from host.
    bool click(const ReportRequest &request)
    {
        StorePeriodReport report(connection, request, ReportTargets{fg1, status, txtStoreList});
        return report.produce();
    }
    // Uses the same grid, status and store-list targets as click, so the two reports share one
    // work grid, as in the window.
    bool clickSingleDay(const ReportRequest &request)
    {
        SingleDayReport report(connection, request, ReportTargets{fg1, status, txtStoreList});
        return report.produce();
    }
    // Reads the preview's printed table, not fg1. Its layout differs from the work grid: it has 20
    // columns, and category and name are blanked on repeated rows.
    QStringList exportLines() const { return gridLines(host.preview.fgList()); }
};

// A work grid line: the dish, the figures of columns 1 to 16 (empty when not
// given), then store, key, price and category.
QString gridLine(const QString &name, const QMap<int, QString> &figures, const QString &store,
                 const QString &price, const QString &typeName)
{
    // Builds 21 cells: the name, figures 1 to 16, then store, key (store-name), price and
    // category. For example, ("炒飯", kNothing, "S02", "90", "飯類") gives "炒飯", 15 empty cells, "0",
    // "S02", "S02-炒飯", "90", "飯類".
    QStringList cells{name};
    for (int c = 1; c <= 16; ++c)
        cells.append(figures.value(c));
    cells << store << store + QLatin1Char('-') + name << price << typeName;
    return cells.join(QLatin1Char('|'));
}

// Turns a list that starts at column 1 into column→text. An empty string leaves its cell empty,
// but the column count still advances. So {"", "", "2"} puts "2" in column 3 only, and columns 1
// and 2 read back as empty.
QMap<int, QString> figures(const QList<const char *> &from1)
{
    QMap<int, QString> out;
    int c = 1;
    for (const char *f : from1) {
        if (*f)
            out.insert(c, QString::fromUtf8(f));
        ++c;
    }
    return out;
}

// A figure-less row: only the stock-take difference, 0.
const QMap<int, QString> kNothing{{16, QStringLiteral("0")}};

// Categories 1 and 2, stores S01 and S02, 2024/03/04 to 2024/03/05.
QStringList expectedGrid()
{
    const QString noodles = QStringLiteral("麵食"), rice = QStringLiteral("飯類");
    const QString s1 = QStringLiteral("S01"), s2 = QStringLiteral("S02");
    const QString beef = QStringLiteral("牛肉麵"), zha = QStringLiteral("炸醬麵"),
                  yang = QStringLiteral("陽春麵"), fried = QStringLiteral("炒飯"),
                  oneil = QStringLiteral("O'Neil飯");
    // Each dish of categories 麵食 and 飯類 takes two lines, S01 then S02, and lines with no figures
    // are still listed. The total has no store, key, price or category cells. Its last figure is 8
    // = 10 (牛肉麵 S01) − 1 (牛肉麵 S02) − 1 (炸醬麵 S01).
    return {
        gridLine(beef,
                 figures({"9", "1080", "19", "2280", "1", "0", "1", "2", "240", "0", "0", "13", "1560", "3",
                          "360", "10"}),
                 s1, QStringLiteral("120"), noodles),
        gridLine(beef,
                 figures({"", "", "5", "600", "0", "1", "0", "0.5", "60", "1", "120", "3", "360", "0.5", "60",
                          "-1"}),
                 s2, QStringLiteral("120"), noodles),
        gridLine(
            zha,
            figures({"", "", "2", "160", "0", "0", "0", "1", "80", "0", "0", "2", "160", "0", "0", "-1"}), s1,
            QStringLiteral("80"), noodles),
        gridLine(zha, kNothing, s2, QStringLiteral("80"), noodles),
        gridLine(yang, kNothing, s1, QStringLiteral("50"), noodles),
        gridLine(yang, kNothing, s2, QStringLiteral("50"), noodles),
        gridLine(fried,
                 figures({"", "", "4", "360", "0", "0", "0", "0", "0", "0", "0", "4", "360", "0", "0", "0"}),
                 s1, QStringLiteral("90"), rice),
        gridLine(fried, kNothing, s2, QStringLiteral("90"), rice),
        gridLine(oneil, kNothing, s1, QStringLiteral("60"), rice),
        gridLine(oneil,
                 figures({"", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}), s2,
                 QStringLiteral("60"), rice),
        QStringLiteral("合計|9|1080|30|3400|1|1|1|3.5|380|1|120|22|2440|3.5|420|8"),
    };
}

// Joins cells into the same "a|b|c" form that gridLines and exportLines produce.
QString printed(const QStringList &cells)
{
    return cells.join(QLatin1Char('|'));
}

// An 18-cell printed row for a dish and store with no figures: category, name, store, price, 13
// empty figure cells, then the stock-take difference 0.
QString printedEmpty(const QString &type, const QString &name, const QString &store, const QString &price)
{
    return printed(QStringList{type, name, store, price} + QStringList(13, QString()) +
                   QStringList{QStringLiteral("0")});
}

// The printed rows keep 14 of the 16 figures; work-grid columns 11 and 13 do not appear. For
// example, 牛肉麵 S01 loses 0 and 1560, and S02 loses 120 and 360. Category and name print only on
// the first row of their group, so the second 牛肉麵 row starts "||S02".
QStringList expectedTable()
{
    return {
        QStringLiteral("麵食|牛肉麵|S01|120|9|1080|19|2280|1|0|1|2|240|0|13|3|360|10"),
        QStringLiteral("||S02|120|||5|600|0|1|0|0.5|60|1|3|0.5|60|-1"),
        QStringLiteral("|炸醬麵|S01|80|||2|160|0|0|0|1|80|0|2|0|0|-1"),
        printedEmpty(QString(), QString(), QStringLiteral("S02"), QStringLiteral("80")),
        printedEmpty(QString(), QStringLiteral("陽春麵"), QStringLiteral("S01"), QStringLiteral("50")),
        printedEmpty(QString(), QString(), QStringLiteral("S02"), QStringLiteral("50")),
        QStringLiteral("飯類|炒飯|S01|90|||4|360|0|0|0|0|0|0|4|0|0|0"),
        printedEmpty(QString(), QString(), QStringLiteral("S02"), QStringLiteral("90")),
        printedEmpty(QString(), QStringLiteral("O'Neil飯"), QStringLiteral("S01"), QStringLiteral("60")),
        QStringLiteral("||S02|60|||0|0|0|0|0|0|0|0|0|0|0|0"),
        QStringLiteral("|合計|||9|1080|30|3400|1|1|1|3.5|380|1|22|3.5|420|8"),
    };
}

// Categories 1 and 2 over 2024/03/04–2024/03/05, with the stores the fixture marks. This is the
// request that expectedGrid and expectedTable describe.
ReportRequest baseRequest(const ReportFixture &chain)
{
    ReportRequest request = chain.request({QStringLiteral("1"), QStringLiteral("2")});
    request.dateBText = QStringLiteral("2024/03/04");
    request.dateEText = QStringLiteral("2024/03/05");
    return request;
}

const QString kRate = QStringLiteral("報廢耗損率：");

} // namespace

class tst_DbStorePeriod : public QObject
{
    Q_OBJECT
private slots:
    // Each run's installation is program HOF0318 with the default calendar
    // code and separator (YYYY/MM/DD, "/").

    void report_data() { addDatabaseRows(); }
    // One successful period run on each database kind. It checks the work grid, the printed lines,
    // the document, the status sequence, and that the quantity basis changes only the rate line.
    void report()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        ReportRequest request = baseRequest(chain);
        QVERIFY(run.click(request));

        // 21 = name + 16 figures + store, key, price and category.
        QCOMPARE(run.fg1.cols(), 21);
        // The store-name key stays in the grid but is hidden from view.
        QVERIFY(run.fg1.colHidden(WorkGrid::Key));
        QCOMPARE(gridLines(run.fg1, 1), expectedGrid());
        // Row 0 is skipped. Every other row stays visible, even a line whose figures are all 0.
        for (int r = 1; r < run.fg1.rows(); ++r)
            QVERIFY(!run.fg1.rowHidden(r));
        QCOMPARE(run.txtStoreList, QStringLiteral("S01,S02"));

        // Six lines come before the table: title, blank, stores, period, blank and caption. This
        // is why later tests slice the export from index 6.
        const QStringList head{QStringLiteral("分店進銷存日報表"),
                               QString(),
                               QStringLiteral("分店：S01,S02"),
                               QStringLiteral("日期：2024/03/04-2024/03/05"),
                               QString(),
                               StorePeriodReport::captionLine()};
        // The rate uses the total line's figures: 380 (column 9) over 3400 (column 4) plus 1080
        // (column 2) gives 0.084821…, printed as 8.482%.
        const QStringList expected =
            head + expectedTable() +
            QStringList{QString(), kRate + QStringLiteral("8.482%")}; // 380 / (3400 + 1080)
        QCOMPARE(run.exportLines(), expected);

        const PreparedReport &preview = run.host.preview;
        QCOMPARE(preview.fvHeader, QStringLiteral("分店進銷存日報表"));
        QCOMPARE(preview.fvProgID, QStringLiteral("HOF0318"));
        QCOMPARE(preview.fgList().cols(), 20);
        QCOMPARE(preview.document().orientation(), QPageLayout::Landscape);
        QVERIFY(!preview.document().isDocOpen());
        // The preview is loaded once and shown once, and the host is not made to wait for it.
        QCOMPARE(run.host.loads, 1);
        QCOMPARE(run.host.shows, 1);
        QVERIFY(!run.host.waited);
        // The caption row is the only shaded one.
        int shaded = 0;
        // Counts the yellow fills on page 1. Only one fill, the caption's, may be yellow.
        for (const auto &f : preview.document().fills(1))
            shaded += f.color == QColor(255, 255, 0);
        QCOMPARE(shaded, 1);

        QVERIFY(run.ui.shown.isEmpty());
        QCOMPARE(run.status.captions, (QStringList{QStringLiteral("資料整理中, 請稍等..."), QString(),
                                                   QStringLiteral("列印中...."), QString()}));
        QCOMPARE(run.status.floods.last(), 0);
        // At least one progress value strictly between 0 and 100 must appear, not just the jumps
        // to full and back to 0.
        QVERIFY(std::any_of(run.status.floods.begin(), run.status.floods.end(),
                            [](int p) { return p > 0 && p < 100; })); // progress while building and printing
        QVERIFY(!run.ui.busyCursor());
        QVERIFY(run.ui.eventPumps >= 3); // two status messages and the one before the statements

        // The quantity basis: 3.5 / (30 + 9).
        request.byAmount = false;
        // A fresh Run, so the recorders and the preview hold only the second click.
        Run byQty(chain.connection());
        QVERIFY(byQty.click(request));
        QCOMPARE(byQty.exportLines().last(), kRate + QStringLiteral("8.974%"));
        // Every line except the last must match the amount-basis export.
        QCOMPARE(byQty.exportLines().mid(0, expected.size() - 1), expected.mid(0, expected.size() - 1));
    }

    void afterSingleDay_data() { addDatabaseRows(); }
    // The single-day report first leaves 17 columns (and possibly hidden rows) in the shared grid.
    // The period click must rebuild to 21 columns with every row visible.
    void afterSingleDay()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        // The single-day report leaves its 17 columns and hidden lines in
        // the work grid; the period report starts from its own layout.
        Run run(chain.connection());
        ReportRequest request = baseRequest(chain);
        QVERIFY(run.clickSingleDay(request));
        QCOMPARE(run.fg1.cols(), 17);
        QVERIFY(run.click(request));
        QCOMPARE(gridLines(run.fg1, 1), expectedGrid());
        QVERIFY(run.fg1.colHidden(WorkGrid::Key));
        for (int r = 1; r < run.fg1.rows(); ++r)
            QVERIFY(!run.fg1.rowHidden(r));
        // Skips the six head lines and takes the eleven table rows.
        QCOMPARE(run.exportLines().mid(6, 11), expectedTable());
    }

    void everyCategory_data() { addDatabaseRows(); }
    // All categories with no category row marked. Names come out two rows at a time, and the two
    // 紅茶 menu rows stay separate lines at prices 25 and 30.
    void everyCategory()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        // Every category row is taken; K and R dishes are still left out,
        // empty and "NI" ones are listed; figures of dishes without a line
        // (滷肉飯, 未上架) are skipped; of the two 紅茶 only the first gets figures.
        Run run(chain.connection());
        ReportRequest request = chain.request({});
        request.selectAllTypes = true;
        request.dateBText = QStringLiteral("2024/03/04");
        request.dateEText = QStringLiteral("2024/03/05");
        QVERIFY(run.click(request));
        QStringList names;
        // Each dish has an S01 and an S02 row, so stepping by two reads each name once. With 17
        // rows after row 0, the last step lands on the total.
        for (int r = 1; r < run.fg1.rows(); r += 2)
            names.append(run.fg1.text(r, 0));
        QCOMPARE(names,
                 (QStringList{QStringLiteral("牛肉麵"), QStringLiteral("炸醬麵"), QStringLiteral("陽春麵"),
                              QStringLiteral("炒飯"), QStringLiteral("O'Neil飯"), QStringLiteral("紅茶"),
                              QStringLiteral("紅茶"), QStringLiteral("豆干"), QStringLiteral("合計")}));
        const QStringList lines = gridLines(run.fg1, 1);
        QCOMPARE(lines.mid(0, 10), expectedGrid().mid(0, 10));
        // Only the first 紅茶 (price 25) at S01 carries figures. The same figures are checked in the
        // single-day report.
        QCOMPARE(lines[10], gridLine(QStringLiteral("紅茶"),
                                     figures({"", "", "10", "250", "0", "0", "0", "0", "0", "0", "0", "6",
                                              "150", "4", "100", "0"}),
                                     QStringLiteral("S01"), QStringLiteral("25"), QStringLiteral("飲料")));
        QCOMPARE(lines[11], gridLine(QStringLiteral("紅茶"), kNothing, QStringLiteral("S02"),
                                     QStringLiteral("25"), QStringLiteral("飲料")));
        QCOMPARE(lines[12], gridLine(QStringLiteral("紅茶"), kNothing, QStringLiteral("S01"),
                                     QStringLiteral("30"), QStringLiteral("飲料")));
        QCOMPARE(lines[14], gridLine(QStringLiteral("豆干"), kNothing, QStringLiteral("S01"),
                                     QStringLiteral("15"), QStringLiteral("小菜")));
        // Received 40 = 30 from the base categories + 10 of 紅茶. Sold 28 = 22 + 6.
        QCOMPARE(lines[16], QStringLiteral("合計|9|1080|40|3650|1|1|1|3.5|380|1|120|28|2590|7.5|520|8"));
        // Names print once per group: the second 紅茶 follows a 紅茶 row.
        const QStringList table = run.exportLines().mid(6, 17);
        // Index 10 of the table is the first 紅茶 at S01, which starts a new category, so 飲料 and the
        // name print.
        QCOMPARE(table[10].section(QLatin1Char('|'), 0, 2), QStringLiteral("飲料|紅茶|S01"));
        // The second 紅茶 (price 30) follows a 紅茶 row, so both its category and name cells are
        // blank.
        QCOMPARE(table[12].section(QLatin1Char('|'), 0, 2), QStringLiteral("||S01"));
    }

    void beginAfterEnd_data() { addDatabaseRows(); }
    // A begin date after the end date gets only a status message, and no preview is shown.
    void beginAfterEnd()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        // Refused before any statement: a reversed period would print every
        // opening stock as a loss.
        Run run(chain.connection());
        ReportRequest request = chain.request({QStringLiteral("1")});
        request.dateBText = QStringLiteral("2024/03/05");
        request.dateEText = QStringLiteral("2024/03/04");
        QVERIFY(!run.click(request));
        QCOMPARE(run.status.caption(), QStringLiteral("日期區間的開始日大於結束日"));
        QCOMPARE(run.host.shows, 0);
    }

    // Dates typed as a run of digits are printed as the date field shows
    // them; the printed tables keep every figure whole inside its cell.
    void typedDatesPrintedInDisplayForm_data() { addDatabaseRows(); }
    // The begin date is typed as eight digits. The period line (export index 3) must still show
    // 2024/03/04.
    void typedDatesPrintedInDisplayForm()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());
        Run run(chain.connection());
        ReportRequest request = chain.request({QStringLiteral("1"), QStringLiteral("2")});
        request.dateBText = QStringLiteral("20240304");
        request.dateEText = QStringLiteral("2024/03/05");
        QVERIFY(run.click(request));
        QCOMPARE(run.exportLines()[3], QStringLiteral("日期：2024/03/04-2024/03/05"));
        QStringList problems = CellFitProblems(run.host.preview.document());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        request.dateEText = QStringLiteral("20240305");
        // The same Run and host are reused, so exportLines and the cell-fit check now read the
        // single-day preview.
        QVERIFY(run.clickSingleDay(request));
        QVERIFY2(run.exportLines().contains(QStringLiteral("盤點日期：2024/03/05")),
                 qPrintable(run.exportLines().join(QLatin1Char('\n'))));
        problems = CellFitProblems(run.host.preview.document());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Rows are added per database kind. PostgreSQL and ODBC are added only when their connection
    // settings are available.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("shownKind"); // 0 box, 1 status with signal, 2 message dialog
        QTest::addColumn<QString>("message");
        QStringList kinds{QStringLiteral("sqlite")};
        if (pgInfo().valid())
            kinds.append(QStringLiteral("postgresql"));
        if (odbcDsnReady())
            kinds.append(QStringLiteral("odbc"));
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
        }
    }
    // Each refusal case must leave the work grid emptied, load no preview, drop the busy cursor,
    // and tell the user in the way its row names.
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        QFETCH(int, shownKind);
        QFETCH(QString, message);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        Run run(chain.connection());
        // The click empties the work grid whatever happens next.
        run.fg1.setRows(4);
        run.fg1.setText(2, 0, QStringLiteral("earlier"));
        ReportRequest request = baseRequest(chain);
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

        QVERIFY(!run.click(request));
        QCOMPARE(run.fg1.rows(), 1);
        QCOMPARE(run.fg1.cols(), 21);
        QCOMPARE(run.host.loads, 0);
        QVERIFY(!run.ui.busyCursor());
        // Case 0 is an OK box titled with the program id. Case 1 is a status message with a flash
        // (flood 100) and two beeps. Case 2 is a message dialog with its own captions and no
        // status text.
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
            QCOMPARE(run.status.captions, QStringList{message});
            QCOMPARE(run.status.floods.first(), 100);
            QCOMPARE(run.ui.beeps, 2);
            break;
        case 2: {
            QCOMPARE(run.ui.shown.size(), 1);
            const RecordingUi::Shown &s = run.ui.shown[0];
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
        }
    }

    void secondClickWhileBuilding_data() { addDatabaseRows(); }
    // Checks that a report click made while a build is still pumping window events is refused, and
    // that the first build's grid and its single show are not affected.
    void secondClickWhileBuilding()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        // Window events run during a build; a report click arriving then is
        // refused and the running build finishes undisturbed.
        struct ClickingUi : RecordingUi
        {
            std::function<void()> onEvents;
            // Runs the pending action on the first event pump only. It is moved out and cleared
            // before it is called, so pumps inside the nested clicks find nothing to run.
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
        ReportRequest request = baseRequest(chain);
        // Each nested click adds 10 if accepted and 1 if refused, so a total of 2 means both were
        // refused.
        int secondResults = 0;
        ReportRequest other = chain.request({QStringLiteral("3")});
        other.dateEText = QStringLiteral("2024/03/05");
        ui.onEvents = [&] {
            secondResults += run.clickSingleDay(other) ? 10 : 1;
            secondResults += run.click(other) ? 10 : 1;
        };
        QVERIFY(run.click(request));
        QCOMPARE(secondResults, 2);
        QVERIFY(ui.shown.isEmpty());
        // The grid still equals the first request's result, so the refused clicks wrote nothing
        // into it.
        QCOMPARE(gridLines(run.fg1, 1), expectedGrid());
        QCOMPARE(run.host.shows, 1);
    }

    void categoryNumberCannotChangeStatement_data() { addDatabaseRows(); }
    // A category number holding SQL text must be compared as a value. The run then fails on both
    // databases instead of listing every dish.
    void categoryNumberCannotChangeStatement()
    {
        QFETCH(QString, kind);
        ReportFixture chain(kind);
        QVERIFY(chain.ok());

        // Put in as it stands, this number would list every dish.
        Run run(chain.connection());
        ReportRequest request = baseRequest(chain);
        // The only category row is marked, and its number is not a number.
        request.types = {ReportFixture::row(QStringLiteral("1) OR (1=1"), true)};
        QVERIFY(!run.click(request));
        QCOMPARE(run.fg1.rows(), 1);
        QCOMPARE(run.ui.shown.size(), 1);
        // On SQLite the text simply matches no dish, so the no-dish dialog appears. PostgreSQL
        // instead fails the statement, which shows the error box naming the store query.
        if (kind == QLatin1String("sqlite")) {
            // A text never equals a whole number there: no dish.
            QCOMPARE(run.ui.shown[0].kind, RecordingUi::Shown::Dialog);
            QCOMPARE(run.ui.shown[0].text, QStringLiteral("所選擇的類別無菜式"));
        } else {
            // PostgreSQL refuses to read it as a number.
            QCOMPARE(run.ui.shown[0].kind, RecordingUi::Shown::Box);
            QVERIFY(
                run.ui.shown[0].text.startsWith(QStringLiteral("處理程序: (fmHOF0318_QryDataStore)\r\n")));
        }
        QVERIFY(!run.ui.busyCursor());
    }
};

QTEST_MAIN(tst_DbStorePeriod)
#include "tst_dbstoreperiod.moc"
