/*
 * Checks the gross-profit report's SQL text character for character, along with its table caption
 * and format, work grid layout and batch-mode name. The statement builders are static calls on
 * GrossProfitReport that take lists already quoted by the caller, so the tests pass in prepared
 * store, dish and category lists and compare whole strings. The period statements run as Qt
 * data-driven rows, each supplying a date quote and an optional dish filter. No database is
 * opened; only generated text and grid state are compared.
 */
#include "application/BatchOptions.h"
#include "foundation/GridModel.h"
#include "reports/GrossProfitReport.h"
#include "reports/ReportKind.h"
#include "reports/StoreSelection.h"
#include "reports/WorkGrid.h"

#include "ContainsCheck.h"
#include "TestDialect.h"

#include <QtTest>

using namespace hof;

// The gross-profit report's statements as the chain database receives them,
// blank for blank, and the layout its work grid and table rely on.
class tst_GrossProfitStatements : public QObject
{
    Q_OBJECT
private slots:
    void dishes()
    {
        // The category list goes into the IN clause verbatim, including its spaces, so the caller
        // must supply the parentheses.
        QCOMPARE(
            GrossProfitReport::dishSql(QStringLiteral("( 1,2 )")),
            QStringLiteral("Select mi.TypeNo, mi.ItemName, mi.Price1 , mt.typename from MenuItem mi   left "
                           "join menutype mt on mi.typeno = mt.typeno  Where mi.TypeNo in ( 1,2 )   AND "
                           "Left(mi.KPType, 1) <> 'K'    AND Left(mi.KPType, 1) <> 'R'   Order By mi.TypeNo, "
                           "mi.ItemNo"));
        // A category number that is not a plain number cannot end the list.
        ReportRequest r;
        // The second entry carries extra SQL text, so it is not a plain number.
        r.types = {SelectionRow{QStringLiteral("1"), QString(), true},
                   SelectionRow{QStringLiteral("2) OR (1=1"), QString(), true}};
        // Traced: "1" stays bare, while "2) OR (1=1" is wrapped in quotes and stays one literal
        // inside the list, giving ( 1,'2) OR (1=1' ).
        HOF_VERIFY_CONTAINS(GrossProfitReport::dishSql(StoreSelection::wrap(StoreSelection::typeNumbers(r))),
                            QStringLiteral(" Where mi.TypeNo in ( 1,'2) OR (1=1' )   AND "));
    }

    void purchasePrice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("牛肉麵")
                               << QStringLiteral("Select MatPrice from Matlist  where MatName = '牛肉麵'");
        // The apostrophe in the material name is doubled, so O'Neil becomes 'O''Neil飯' and the
        // string literal stays closed.
        QTest::newRow("apostrophe") << QStringLiteral("O'Neil飯")
                                    << QStringLiteral(
                                           "Select MatPrice from Matlist  where MatName = 'O''Neil飯'");
    }
    void purchasePrice()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(GrossProfitReport::purchasePriceSql(name), expected);
    }

    void periodStatements_data()
    {
        QTest::addColumn<QString>("dateQuote");
        QTest::addColumn<QString>("dishList");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("e");
        QTest::addColumn<QString>("filter");
        const QString b = QStringLiteral("'2024/01/01 00:00:00'");
        const QString e = QStringLiteral("'2024/01/31 00:00:00'");
        // The dish list arrives already quoted; a non-empty list adds " AND ItemName in " plus the
        // list after the store clause.
        QTest::newRow("dishes filtered") << QStringLiteral("'") << QStringLiteral("( 'A','O''B' )") << b << e
                                         << QStringLiteral(" AND ItemName in ( 'A','O''B' )");
        // An empty dish list adds no ItemName clause, so every item in the period is summed.
        QTest::newRow("all categories") << QStringLiteral("'") << QString() << b << e << QString();
        // With '#' as the date quote, the same dates come out as #2024/01/01 00:00:00#, and a
        // midnight time is appended in every row.
        QTest::newRow("access dates")
            << QStringLiteral("#") << QString() << QStringLiteral("#2024/01/01 00:00:00#")
            << QStringLiteral("#2024/01/31 00:00:00#") << QString();
    }
    void periodStatements()
    {
        QFETCH(QString, dateQuote);
        QFETCH(QString, dishList);
        QFETCH(QString, b);
        QFETCH(QString, e);
        QFETCH(QString, filter);
        // Only the date quote differs between rows; everything else in the expected text is
        // shared.
        const Dialect dialect = test::sqlServerDialect(dateQuote);
        // The store list is passed without parentheses; the builders add "( " and ")" with no
        // space before the closing one.
        const QString stores = QStringLiteral("'S01','S''2'");
        const QString dateB = QStringLiteral("2024/01/01");
        const QString dateE = QStringLiteral("2024/01/31");
        // Shipments count only order type '1' and are grouped and ordered by source then item.
        QCOMPARE(
            GrossProfitReport::shipmentSql(dialect, dateB, dateE, stores, dishList),
            QStringLiteral("Select sourceid , itemname , Sum(qty) as SumQty From po_i where ShipDate >= ") +
                b + QStringLiteral(" and ShipDate <= ") + e +
                QStringLiteral(" and ordertype = '1'  and sourceid in ( 'S01','S''2')") + filter +
                QStringLiteral(" Group by  sourceid , ItemName  Order by  sourceid , ItemName "));
        // Production uses the same date range and store list but reads three quantity sums from
        // PRODRPT.
        QCOMPARE(GrossProfitReport::productionSql(dialect, dateB, dateE, stores, dishList),
                 QStringLiteral("Select storeid , ItemName , sum(Qty) as sumQty , sum(ODQty) as sumODQty , "
                                "sum(SaleQty) as sumSaleQty  From PRODRPT where ProdDate >= ") +
                     b + QStringLiteral(" and ProdDate <= ") + e +
                     QStringLiteral(" AND STOREID in ( 'S01','S''2')") + filter +
                     QStringLiteral(" Group by  storeid , ItemName  Order by  storeid , ItemName "));
    }

    void captionAndFormat()
    {
        QCOMPARE(
            GrossProfitReport::tableFormat(),
            QStringLiteral(
                "<1100|<1800|<800|>650|>650|>750|>850|>850|>850|>700|>800|>700|>850|>650|>600|>650|>900;"));
        QCOMPARE(
            GrossProfitReport::captionLine(),
            QStringLiteral("類別|項目名稱|分店|售價|進價|出貨量|出貨額|工廠報廢|報廢額|進貨量|進貨額|銷售量|"
                           "銷售額|毛利額|報廢|報廢額|銷售毛額"));
        // Both strings have 16 separators, so captions and format entries line up across 17
        // columns.
        QCOMPARE(GrossProfitReport::captionLine().count(QLatin1Char('|')),
                 GrossProfitReport::tableFormat().count(QLatin1Char('|')));
        QCOMPARE(GrossProfitReport::header(), QStringLiteral("分店產銷毛利表"));
    }

    void workGridLayout()
    {
        // The grid is seeded with two columns, five rows and a stray cell so the test can show
        // that setup discards earlier contents.
        GridModel fg4;
        fg4.setFormatString(QStringLiteral("a|b"));
        fg4.setRows(5);
        fg4.setText(3, 1, QStringLiteral("x"));
        WorkGrid::setUpFg4(fg4);
        // After setup only the caption row remains, with 18 columns.
        QCOMPARE(fg4.rows(), 1);
        QCOMPARE(fg4.cols(), 18);
        QStringList captions;
        for (int c = 0; c < fg4.cols(); ++c)
            captions.append(fg4.text(0, c));
        QCOMPARE(
            captions.join(QLatin1Char('|')),
            QStringLiteral("類別|品名|售價|進貨價|工廠出貨量|出貨金額|工廠報廢|報廢金額|門市進貨量|進貨金額|"
                           "銷售數量|銷售金額|毛利額|報廢量|報廢金額|銷售毛利額|分店別|KEY"));
        // The last column, KEY, is hidden, while the store column before it stays visible.
        QVERIFY(fg4.colHidden(17));
        QVERIFY(!fg4.colHidden(16));
    }

    void batchReportName()
    {
        QString error;
        bool help = false;
        // The first argument is the program name; the report name follows --batch.
        const auto o = BatchOptions::parse(
            {QStringLiteral("HOF0318"), QStringLiteral("--batch"), QStringLiteral("gross-profit")}, &error,
            &help);
        QVERIFY2(o.has_value(), qPrintable(error));
        QCOMPARE(o->report, findReportKind(QStringLiteral("gross-profit")));
        // The help text must list the same name that parsing accepts.
        HOF_VERIFY_CONTAINS(BatchOptions::helpText(QStringLiteral("HOF0318")),
                            QStringLiteral("gross-profit"));
    }
};

// The tests need no display, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(tst_GrossProfitStatements)
#include "tst_grossprofitstatements.moc"
