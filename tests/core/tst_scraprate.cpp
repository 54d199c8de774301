/*
 * Checks the exact caption that ScrapLossRate::line builds, first from a numerator and a base
 * given as doubles, then from a total row placed in a GridModel with a flag that chooses the
 * amount columns or the quantity columns. Each data row supplies the inputs and the full expected
 * text, "報廢耗損率：" followed by a percentage kept to at most three decimals with trailing zeros
 * dropped. The grid test writes the total into row 2 and puts a large value into row 1, so the
 * results can only come from the row index passed in.
 */
#include "foundation/GridModel.h"
#include "reports/ScrapLossRate.h"

#include <QtTest>

using namespace hof;

class tst_ScrapRate : public QObject
{
    Q_OBJECT
private slots:
    // Each row is numerator, base and expected caption. For example, 2/3 is 66.666…%, which keeps
    // three decimals as 66.667, and 1/8 is exactly 12.5%, so no zeros are padded.
    void line_data()
    {
        QTest::addColumn<double>("numerator");
        QTest::addColumn<double>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one in three") << 1.0 << 3.0 << QStringLiteral("報廢耗損率：33.333%");
        QTest::newRow("two in three rounds up") << 2.0 << 3.0 << QStringLiteral("報廢耗損率：66.667%");
        QTest::newRow("one in eight") << 1.0 << 8.0 << QStringLiteral("報廢耗損率：12.5%");
        QTest::newRow("whole percent") << 7.0 << 10.0 << QStringLiteral("報廢耗損率：70%");
        // 1/200000 is 0.0005%, half of the last kept digit, and it must come out as 0.001.
        QTest::newRow("half of the last digit up") << 1.0 << 200000.0 << QStringLiteral("報廢耗損率：0.001%");
        // 1/400000 is 0.00025%, below half of the last digit, so it rounds to 0 and shows as a
        // bare 0%.
        QTest::newRow("below half down") << 1.0 << 400000.0 << QStringLiteral("報廢耗損率：0%");
        QTest::newRow("nothing scrapped") << 0.0 << 5.0 << QStringLiteral("報廢耗損率：0%");
        // A zero base gives 0% rather than an infinite or undefined rate.
        QTest::newRow("base 0") << 5.0 << 0.0 << QStringLiteral("報廢耗損率：0%");
        // 3/2 is 150%, so the rate is not capped at 100.
        QTest::newRow("more than all") << 3.0 << 2.0 << QStringLiteral("報廢耗損率：150%");
        // -1/3 is -33.333…%, and the sign is kept with three decimals.
        QTest::newRow("negative rounds half up") << -1.0 << 3.0 << QStringLiteral("報廢耗損率：-33.333%");
        // 12.5/370.75 is 0.033716…, which is 3.3716…% and is shown as 3.372.
        QTest::newRow("amounts with decimals") << 12.5 << 370.75 << QStringLiteral("報廢耗損率：3.372%");
    }
    void line()
    {
        QFETCH(double, numerator);
        QFETCH(double, base);
        QFETCH(QString, expected);
        QCOMPARE(ScrapLossRate::line(numerator, base), expected);
    }

    // Columns are the cells of the total row, the amount-based caption and the quantity-based
    // caption. In the first row the transfer and tasting cells hold 9, yet the results are
    // 50/(100+300) and 1/(2+6), both 12.5%. So the base uses only the opening and purchase
    // columns.
    void fromTotalRow_data()
    {
        QTest::addColumn<QStringList>("total");
        QTest::addColumn<QString>("byAmount");
        QTest::addColumn<QString>("byQuantity");
        //                       合計, 上期, 金額, 進貨, 金額, 轉入, 轉出, 試吃, 報廢, 金額
        QTest::newRow("both bases") << QStringList{QStringLiteral("合計"), QStringLiteral("2"),
                                                   QStringLiteral("100"),  QStringLiteral("6"),
                                                   QStringLiteral("300"),  QStringLiteral("9"),
                                                   QStringLiteral("9"),    QStringLiteral("9"),
                                                   QStringLiteral("1"),    QStringLiteral("50")}
                                    << QStringLiteral("報廢耗損率：12.5%")
                                    << QStringLiteral("報廢耗損率：12.5%");
        // Amount gives 3/(10+20) = 10%, while quantity gives 1/(1+2) = 33.333%, which shows the
        // flag really switches columns.
        QTest::newRow("bases differ")
            << QStringList{QStringLiteral("合計"),
                           QStringLiteral("1"),
                           QStringLiteral("10"),
                           QStringLiteral("2"),
                           QStringLiteral("20"),
                           QString(),
                           QString(),
                           QString(),
                           QStringLiteral("1"),
                           QStringLiteral("3")}
            << QStringLiteral("報廢耗損率：10%") << QStringLiteral("報廢耗損率：33.333%");
        // With an opening stock of 0 the base is the purchases alone: 1/8 and 10/80 both give
        // 12.5%.
        QTest::newRow("no opening stock still gives a rate")
            << QStringList{QStringLiteral("合計"),
                           QStringLiteral("0"),
                           QStringLiteral("0"),
                           QStringLiteral("8"),
                           QStringLiteral("80"),
                           QString(),
                           QString(),
                           QString(),
                           QStringLiteral("1"),
                           QStringLiteral("10")}
            << QStringLiteral("報廢耗損率：12.5%") << QStringLiteral("報廢耗損率：12.5%");
        // Empty opening and purchase cells count as 0, so the base is 0 and the rate is 0% despite
        // a scrap of 4 and 40.
        QTest::newRow("empty cells are 0")
            << QStringList{QStringLiteral("合計"),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QStringLiteral("4"),
                           QStringLiteral("40")}
            << QStringLiteral("報廢耗損率：0%") << QStringLiteral("報廢耗損率：0%");
    }
    // The grid is wider (17 columns) and taller (3 rows) than the data needs, and only the first
    // cells of row 2 are filled.
    void fromTotalRow()
    {
        QFETCH(QStringList, total);
        QFETCH(QString, byAmount);
        QFETCH(QString, byQuantity);
        GridModel grid;
        grid.setCols(17);
        grid.setRows(3);
        for (int c = 0; c < total.size(); ++c)
            grid.setText(2, c, total[c]);
        // Column 9 is the scrap amount column, so reading row 1 would put 999 over the base.
        grid.setText(1, 9, QStringLiteral("999")); // a data row is not the total
        // true takes columns 2, 4 and 9 (the amounts); false, on the next line, takes columns 1, 3
        // and 8 (the quantities), as the expected values show.
        QCOMPARE(ScrapLossRate::line(grid, 2, true), byAmount);
        QCOMPARE(ScrapLossRate::line(grid, 2, false), byQuantity);
    }
};

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_ScrapRate)
#include "tst_scraprate.moc"
