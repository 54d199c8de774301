/*
 * Checks, character for character, the SQL text that SingleDayReport and StorePeriodReport build,
 * and how StoreSelection turns marked rows into store and category lists. The expected strings
 * keep every double blank and space before a closing parenthesis, so any change to spacing in the
 * builders fails here. Several tests are data-driven, with a _data method supplying rows and
 * QFETCH reading them. workGridLayout checks the column layout that WorkGrid::setUpFg1 imposes on
 * a GridModel.
 */
#include "reports/SingleDayReport.h"
#include "reports/StorePeriodReport.h"
#include "reports/StoreSelection.h"
#include "reports/WorkGrid.h"

#include "foundation/GridModel.h"

#include "TestDialect.h"

#include <QtTest>

using namespace hof;

namespace {

// Makes a selection row with only an id and a mark, which is all StoreSelection reads in these
// tests.
SelectionRow row(const QString &id, bool marked)
{
    SelectionRow r;
    r.id = id;
    r.marked = marked;
    return r;
}

} // namespace

// The statements as the chain database receives them, blank for blank.
class tst_ReportStatements : public QObject
{
    Q_OBJECT
private slots:
    void singleDayItemList()
    {
        // The category list is inserted exactly as given, parentheses included. Items whose KPType
        // is empty, is NI, or starts with K or R are excluded.
        QCOMPARE(SingleDayReport::itemListSql(QStringLiteral("( '1','02' )")),
                 QStringLiteral(
                     "Select ItemName from MenuItem  Where TypeNo in ( '1','02' )   and KPType <> ''  "
                     "  AND KPType <> 'NI'    AND Left(KPType, 1) <> 'K'    AND Left(KPType, 1) <> 'R' "));
    }

    void singleDayMain_data()
    {
        // dateQuote picks how the dialect writes a date literal. An apostrophe gives '2024/01/31
        // 00:00:00', # gives #2024/01/31 00:00:00#, and TO_DATE gives a TO_DATE call with an
        // explicit format mask.
        QTest::addColumn<QString>("dateQuote");
        QTest::addColumn<QString>("itemList");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral(
            "Select  ItemName , sum(BBQty) , '' as BBAmt ,sum(Qty) ,'' as ProdAmt,  sum(InQty)  ,  "
            "sum(OutQty) , "
            "sum(TQty) , sum(ODQty) , '' as ODAmt , sum(GQty) , '' as GAmt ,  sum(SaleQty), '' as SaleAmt ,"
            "sum(PCQty) , sum(PCAmt) , sum(adjustqty)   From PRODRPT where ProdDate = ");
        // The item list arrives already quoted, with the apostrophe in O''Neil doubled, and
        // mainSql copies it unchanged after ItemName in.
        QTest::newRow("dishes filtered")
            << QStringLiteral("'") << QStringLiteral("( '炒飯','O''Neil' )")
            << head + QStringLiteral("'2024/01/31 00:00:00' AND STOREID in ( 'S01','S02') AND ItemName in "
                                     "( '炒飯','O''Neil' ) Group by  itemname  Order by  itemname ");
        // An empty item list drops the ItemName clause completely, leaving only the date and store
        // filters before Group by.
        QTest::newRow("all categories") << QStringLiteral("'") << QString()
                                        << head + QStringLiteral("'2024/01/31 00:00:00' AND STOREID in ( "
                                                                 "'S01','S02') Group by  itemname  Order by  "
                                                                 "itemname ");
        QTest::newRow("access date") << QStringLiteral("#") << QString()
                                     << head + QStringLiteral(
                                                   "#2024/01/31 00:00:00# AND STOREID in ( "
                                                   "'S01','S02') Group by  itemname  Order by  itemname ");
        QTest::newRow("oracle date")
            << QStringLiteral("TO_DATE") << QString()
            << head +
                   QStringLiteral("TO_DATE('2024/01/31 00:00:00','YYYY/MM/DD HH24:MI:SS') AND STOREID in ( "
                                  "'S01','S02') Group by  itemname  Order by  itemname ");
    }
    void singleDayMain()
    {
        QFETCH(QString, dateQuote);
        QFETCH(QString, itemList);
        QFETCH(QString, expected);
        const Dialect dialect = test::sqlServerDialect(dateQuote);
        // A bare date gets 00:00:00 appended, and the store list is wrapped as ( 'S01','S02'),
        // with a blank after the opening parenthesis only.
        QCOMPARE(SingleDayReport::mainSql(dialect, QStringLiteral("2024/01/31"),
                                          QStringLiteral("'S01','S02'"), itemList),
                 expected);
    }

    void singleDayPerItem()
    {
        // The condition 1 <> 1 never holds, so the probe returns the ordersum columns with no
        // rows.
        QCOMPARE(SingleDayReport::probeSql(), QStringLiteral("Select * from ordersum Where 1 <> 1 "));
        // The item name is trimmed and its apostrophe doubled, so " O'Neil  " becomes 'O''Neil'.
        QCOMPARE(SingleDayReport::priceSql(QStringLiteral(" O'Neil  ")),
                 QStringLiteral("Select Price1 from menuitem  Where ItemName = 'O''Neil'"));
        // With the flag true the sum comes from OrderSum; with it false it comes from OrderI, and
        // the keyword is written in lower case.
        QCOMPARE(
            SingleDayReport::salesSql(test::sqlServerDialect(), true, QStringLiteral("'S01'"),
                                      QStringLiteral("2024/01/31"), QStringLiteral("炒飯")),
            QStringLiteral("Select sum(Amt) as TAmt From OrderSum  Where STOREID in ( 'S01')   And OPDate = "
                           "'2024/01/31 00:00:00'   And ItemName = '炒飯'"));
        // The store list, already quoted, is passed through with its doubled apostrophe unchanged.
        QCOMPARE(SingleDayReport::salesSql(test::sqlServerDialect(), false, QStringLiteral("'S01','S''2'"),
                                           QStringLiteral("2024/01/31"), QStringLiteral("炒飯")),
                 QStringLiteral("select sum(Amt) as TAmt From OrderI  Where STOREID in ( 'S01','S''2')   And "
                                "OPDate = '2024/01/31 00:00:00'   And ItemName = '炒飯'"));
    }

    void periodMenu()
    {
        // Unlike the single-day item list, type numbers here are unquoted, and the menu is ordered
        // by type and then item number.
        QCOMPARE(
            StorePeriodReport::menuSql(QStringLiteral("( 1,2 )")),
            QStringLiteral("Select mi.TypeNo, mi.ItemName, mi.Price1 , mt.typename from MenuItem mi   left "
                           "join menutype mt on mi.typeno = mt.typeno  Where mi.TypeNo in ( 1,2 )   AND "
                           "Left(mi.KPType, 1) <> 'K'    AND Left(mi.KPType, 1) <> 'R'   Order By mi.TypeNo, "
                           "mi.ItemNo"));
    }

    void periodStatements_data()
    {
        QTest::addColumn<QString>("itemList");
        QTest::addColumn<QString>("filter");
        QTest::newRow("dishes filtered") << QStringLiteral("( 'A','B' )")
                                         << QStringLiteral(" AND STOREID in ( 'S01','S02') AND ItemName in ( "
                                                           "'A','B' )");
        // With no item list the shared filter holds only the store clause.
        QTest::newRow("all categories") << QString() << QStringLiteral(" AND STOREID in ( 'S01','S02')");
    }
    void periodStatements()
    {
        QFETCH(QString, itemList);
        QFETCH(QString, filter);
        const QString stores = QStringLiteral("'S01','S02'");
        const QString b = QStringLiteral("2024/01/01");
        const QString e = QStringLiteral("2024/01/31");
        // One filter string follows all three statements, and the period query alone adds Group by
        // and Order by after it.
        QCOMPARE(
            StorePeriodReport::periodSql(test::sqlServerDialect(), b, e, stores, itemList),
            QStringLiteral("Select storeid , ItemName , sum(Qty) as sumQty ,sum(InQty)as sumInQty   ,  "
                           "sum(OutQty) as sumoutQty  , sum(TQty) as sumTQty  , sum(ODQty) as sumODQty  , "
                           "sum(GQty) as sumGQty  ,  sum(SaleQty) as sumSaleQty  , sum(adjustqty)   From "
                           "PRODRPT where ProdDate >= '2024/01/01 00:00:00'   and ProdDate <= '2024/01/31 "
                           "00:00:00'") +
                filter + QStringLiteral(" Group by  storeid , ItemName  Order by  storeid , ItemName "));
        // The opening quantity bbqty is read on the start date and the closing quantity pcqty on
        // the end date.
        QCOMPARE(StorePeriodReport::openingSql(test::sqlServerDialect(), b, stores, itemList),
                 QStringLiteral("Select storeid , ItemName , bbqty From PRODRPT where ProdDate = '2024/01/01 "
                                "00:00:00'") +
                     filter);
        QCOMPARE(StorePeriodReport::closingSql(test::sqlServerDialect(), e, stores, itemList),
                 QStringLiteral("Select storeid , ItemName , pcqty From PRODRPT where ProdDate = '2024/01/31 "
                                "00:00:00'") +
                     filter);
    }

    void captionsAndFormats()
    {
        // This format and caption match kFormat and kCaption in tst_reportpdf.cpp, which is why
        // that test's rows line up with a real report.
        QCOMPARE(
            SingleDayReport::tableFormat(),
            QStringLiteral("<1600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>700|>700|>800|>700|>700|"
                           ">700;"));
        QCOMPARE(SingleDayReport::captionLine(),
                 QStringLiteral("項目名稱|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|金額|招待|金額|銷售|金額|"
                                "庫存|金額|盤盈虧"));
        // The period table has 18 columns, one more than the single-day table, and it starts with
        // category, item and store.
        QCOMPARE(StorePeriodReport::tableFormat(),
                 QStringLiteral(
                     "<1200|<1600|<1000|>600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>600|>600|"
                     ">700|>800;"));
        QCOMPARE(
            StorePeriodReport::captionLine(),
            QStringLiteral(
                "類別|項目名稱|分店|單價|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|金額|招待|銷售|庫存|金額|"
                "盤盈虧"));
        // Every caption has a column in the format.
        QCOMPARE(SingleDayReport::captionLine().count(QLatin1Char('|')),
                 SingleDayReport::tableFormat().count(QLatin1Char('|')));
        QCOMPARE(StorePeriodReport::captionLine().count(QLatin1Char('|')),
                 StorePeriodReport::tableFormat().count(QLatin1Char('|')));
    }

    void storeList_data()
    {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("display");
        // The SQL list doubles the apostrophe and keeps the trailing blank, ids keep the raw text,
        // and the display text drops both, so O'B with a trailing blank shows as OB.
        QTest::newRow("marked rows") << false << QStringLiteral("'S01','O''B'")
                                     << QStringList{QStringLiteral("S01"), QStringLiteral("O'B ")}
                                     << QStringLiteral("S01,OB");
        // Select all takes every row in its original order, whether marked or not.
        QTest::newRow("select all, marked or not")
            << true << QStringLiteral("'S01','S02','O''B','S04'")
            << QStringList{QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("O'B "),
                           QStringLiteral("S04")}
            << QStringLiteral("S01,S02,OB,S04");
    }
    void storeList()
    {
        QFETCH(bool, selectAll);
        QFETCH(QString, sql);
        QFETCH(QStringList, ids);
        QFETCH(QString, display);
        ReportRequest r;
        r.stores = {row(QStringLiteral("S01"), true), row(QStringLiteral("S02"), false),
                    row(QStringLiteral("O'B "), true), row(QStringLiteral("S04"), false)};
        r.selectAllStores = selectAll;
        const StoreList list = StoreSelection::stores(r);
        QCOMPARE(list.sql, sql);
        QCOMPARE(list.ids, ids);
        QCOMPARE(list.display, display);
    }

    void noStoreChosen()
    {
        ReportRequest r;
        r.stores = {row(QStringLiteral("S01"), false)};
        // An empty result has both isEmpty true and an empty sql string, so callers can test
        // either.
        QVERIFY(StoreSelection::stores(r).isEmpty());
        QVERIFY(StoreSelection::stores(r).sql.isEmpty());
        r.stores.clear();
        r.selectAllStores = true;
        // Select all over zero rows still yields an empty list.
        QVERIFY(StoreSelection::stores(r).isEmpty());
    }

    void categoryLists()
    {
        ReportRequest r;
        r.types = {row(QStringLiteral("1"), true), row(QStringLiteral("02"), false),
                   row(QStringLiteral("3"), true)};
        // Single day: marked rows quoted; the select-all box means no filter
        // at all and is not this list's business.
        QCOMPARE(StoreSelection::markedTypesQuoted(r), QStringLiteral("'1','3'"));
        r.selectAllTypes = true;
        // markedTypesQuoted ignores selectAllTypes and still returns only the marked rows.
        QCOMPARE(StoreSelection::markedTypesQuoted(r), QStringLiteral("'1','3'"));
        // Period: numbers as they stand; select all takes every row.
        QCOMPARE(StoreSelection::typeNumbers(r), QStringLiteral("1,02,3"));
        r.selectAllTypes = false;
        QCOMPARE(StoreSelection::typeNumbers(r), QStringLiteral("1,3"));
        // wrap adds a blank inside each parenthesis, which the IN clauses above expect.
        QCOMPARE(StoreSelection::wrap(QStringLiteral("1,3")), QStringLiteral("( 1,3 )"));
        r.types = {row(QStringLiteral("1"), false)};
        // No marked rows gives an empty string from both list builders.
        QVERIFY(StoreSelection::markedTypesQuoted(r).isEmpty());
        QVERIFY(StoreSelection::typeNumbers(r).isEmpty());
    }

    void categoryNumberQuoting_data()
    {
        QTest::addColumn<QString>("typeNo");
        QTest::addColumn<QString>("inStatement");
        // Text that reads as a number stays bare: an optional leading sign, digits, at most one
        // point and surrounding blanks. .5, 007 and " 12 " all stay as they are.
        QTest::newRow("digits") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("leading zero") << QStringLiteral("007") << QStringLiteral("007");
        QTest::newRow("sign and point") << QStringLiteral("-1.5") << QStringLiteral("-1.5");
        QTest::newRow("point first") << QStringLiteral(".5") << QStringLiteral(".5");
        QTest::newRow("blanks kept") << QStringLiteral(" 12 ") << QStringLiteral(" 12 ");
        // Anything else is quoted with apostrophes doubled. In the injection row the text 1) OR
        // (1=1 ends up inside one string literal and adds no condition.
        QTest::newRow("letters") << QStringLiteral("A1") << QStringLiteral("'A1'");
        QTest::newRow("injection") << QStringLiteral("1) OR (1=1") << QStringLiteral("'1) OR (1=1'");
        QTest::newRow("apostrophe") << QStringLiteral("1' --") << QStringLiteral("'1'' --'");
        QTest::newRow("two points") << QStringLiteral("1.2.3") << QStringLiteral("'1.2.3'");
        // A sign with no digits is not a number, so it is quoted.
        QTest::newRow("sign alone") << QStringLiteral("-") << QStringLiteral("'-'");
    }
    void categoryNumberQuoting()
    {
        QFETCH(QString, typeNo);
        QFETCH(QString, inStatement);
        ReportRequest r;
        r.types = {row(QStringLiteral("5"), true), row(typeNo, true)};
        // The always-numeric 5 comes first to show that separators and quoting apply per entry.
        QCOMPARE(StoreSelection::typeNumbers(r), QStringLiteral("5,") + inStatement);
        QCOMPARE(
            StorePeriodReport::menuSql(StoreSelection::wrap(StoreSelection::typeNumbers(r))),
            QStringLiteral("Select mi.TypeNo, mi.ItemName, mi.Price1 , mt.typename from MenuItem mi   left "
                           "join menutype mt on mi.typeno = mt.typeno  Where mi.TypeNo in ( 5,") +
                inStatement +
                QStringLiteral(" )   AND Left(mi.KPType, 1) <> 'K'    AND Left(mi.KPType, 1) <> 'R'   Order "
                               "By mi.TypeNo, mi.ItemNo"));
    }

    void workGridLayout()
    {
        // The grid is first given a different format, five rows and a cell of text, to show that
        // setUpFg1 replaces them rather than adding to them.
        GridModel fg1;
        fg1.setFormatString(QStringLiteral("a|b"));
        fg1.setRows(5);
        fg1.setText(3, 1, QStringLiteral("x"));
        WorkGrid::setUpFg1(fg1);
        QCOMPARE(fg1.rows(), 1);
        // setUpFg1 leaves a single caption row over 21 columns. The first 17 columns carry the
        // report captions, from 項目名稱 at 0 to 盤盈虧 at 16.
        QCOMPARE(fg1.cols(), 21);
        QCOMPARE(fg1.text(0, 0), QStringLiteral("項目名稱"));
        QCOMPARE(fg1.text(0, 16), QStringLiteral("盤盈虧"));
        QCOMPARE(fg1.text(0, 18), QStringLiteral("KEY"));
        QCOMPARE(fg1.text(0, 20), QStringLiteral("類別名稱"));
        // The KEY column at 18 is hidden, while column 17 stays visible.
        QVERIFY(fg1.colHidden(18));
        QVERIFY(!fg1.colHidden(17));
    }
};

QTEST_GUILESS_MAIN(tst_ReportStatements)
#include "tst_reportstatements.moc"
