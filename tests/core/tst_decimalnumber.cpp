// Report figures added, subtracted and multiplied exactly: the texts a
// reader sees carry no binary noise.

#include "foundation/DecimalNumber.h"
#include "foundation/GridModel.h"

#include <QTest>

using namespace hof;

namespace {

// Reads a Latin-1 literal through fromText, so the arithmetic rows can write their operands as
// short strings; fromText never fails, since unreadable text gives 0.
DecimalNumber d(const char *text)
{
    return DecimalNumber::fromText(QString::fromLatin1(text));
}

} // namespace

class TestDecimalNumber : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs an input text with the text toText must give back: trailing zeros dropped,
    // text after the number ignored, blanks and a plus sign skipped, no number read as 0, negative
    // zero printed as 0, exponents written out as plain digits.
    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "1427.5"
                               << "1427.5";
        QTest::newRow("trailing zeros") << "12.500"
                                        << "12.5";
        QTest::newRow("unit after the number") << "12.5kg"
                                               << "12.5";
        QTest::newRow("blanks and plus") << "  +3each"
                                         << "3";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("no number") << "abc"
                                   << "0";
        QTest::newRow("minus zero") << "-0.00"
                                    << "0";
        // The exponent moves the point five places left, giving 0.00001 rather than exponent text.
        QTest::newRow("driver exponent") << "1e-05"
                                         << "0.00001";
        QTest::newRow("exponent up") << "1.25E+3"
                                     << "1250";
        // An exponent letter with no digits after it is ignored, leaving 3.
        QTest::newRow("exponent without digits") << "3e"
                                                 << "3";
        QTest::newRow("bare fraction") << ".5"
                                       << "0.5";
        QTest::newRow("leading zeros") << "0035"
                                       << "35";
        // Nine whole digits leave six fraction digits within 15 significant ones:
        // 123456789.123456|789 rounds up on the 7 to 123456789.123457.
        QTest::newRow("15 significant digits") << "123456789.123456789"
                                               << "123456789.123457";
        // The 15-digit limit does not cut the whole part: all twenty digits come back.
        QTest::newRow("whole part kept") << "12345678901234567890"
                                         << "12345678901234567890";
        QTest::newRow("negative") << "-953289.15"
                                  << "-953289.15";
    }
    // The comparison is on text, so any binary tail, trailing zero or exponent form in the output
    // fails the row.
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DecimalNumber::fromText(text).toText(), expected);
    }

    // Each result is computed while the rows are built and compared as text. In binary doubles
    // these cases go wrong, e.g. 0.1 + 0.2 gives 0.30000000000000004.
    void arithmetic_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.1 + 0.2") << (d("0.1") + d("0.2")).toText() << "0.3";
        QTest::newRow("cancelling difference") << (d("0.3") - d("0.1") - d("0.2")).toText() << "0";
        // Two nine-digit values a cent apart: the difference must be exactly 0.01, not one with
        // noise in the last places.
        QTest::newRow("cent apart") << (d("168428142.8") - d("168428142.79")).toText() << "0.01";
        QTest::newRow("negative sum") << (d("-0.1") + d("-0.2")).toText() << "-0.3";
        QTest::newRow("price x quantity") << (d("19.99") * d("3")).toText() << "59.97";
        QTest::newRow("tenths times tenths") << (d("0.1") * d("0.2")).toText() << "0.02";
        QTest::newRow("binary-unfriendly product") << (d("1.15") * d("100")).toText() << "115";
        QTest::newRow("half quantities") << (d("120") * d("3.3")).toText() << "396";
        QTest::newRow("negative product") << (d("-1.5") * d("2")).toText() << "-3";
        // 40.5 + 12 + 0.7 = 53.2; taking 3.3, 0.1 and 9.8 (13.2 in all) leaves 40, and taking 40
        // leaves exactly 0.
        QTest::newRow("stock movement")
            << (d("40.5") + d("12") + d("0.7") - d("3.3") - d("0.1") - d("9.8") - d("40")).toText() << "0";
        // The double 0.1 + 0.2 already carries noise; fromDouble must drop that tail to print 0.3.
        QTest::newRow("from a double") << DecimalNumber::fromDouble(0.1 + 0.2).toText() << "0.3";
    }
    void arithmetic()
    {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(result, expected);
    }

    // Equality and ordering go by value, not by text: 0.00 equals a default-constructed number and
    // counts as zero.
    void comparing()
    {
        QVERIFY(d("0.3") == d("0.1") + d("0.2"));
        QVERIFY(d("21") > d("20.99"));
        QVERIFY(d("-1") < d("0"));
        QVERIFY(d("0.00") == DecimalNumber());
        QVERIFY(d("0.00").isZero());
        QCOMPARE(d("-2.5").sign(), -1);
    }

    // Long columns: where a double collects noise over thousands of rows
    // (1000.0000000001588, 953289.1499999...), the total is the exact sum.
    void columnTotals_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("expected");
        // 10,000 cells of 0.1 must total exactly 1000.
        QTest::newRow("0.1 x 10,000") << QStringList(10000, QStringLiteral("0.1")) << "1000";
        // 2,999 × 317.76 = 952,962.24, and adding 326.91 gives 953,289.15.
        QStringList pieces(2999, QStringLiteral("317.76"));
        pieces << QStringLiteral("326.91");
        QTest::newRow("953,289.15 from 3,000 pieces") << pieces << "953289.15";
        QStringList mixed;
        // Each pass adds 33687.63 − 33687.62 = 0.01 and an empty cell, which reads as 0; 5,000
        // passes give 50.
        for (int i = 0; i < 5000; ++i)
            mixed << QStringLiteral("33687.63") << QStringLiteral("-33687.62") << QString();
        QTest::newRow("signs and empty cells") << mixed << "50";
        QStringList big;
        // 2,000 × 84214.0714 = 168,428,142.8, four fraction digits per cell.
        for (int i = 0; i < 2000; ++i)
            big << QStringLiteral("84214.0714");
        QTest::newRow("four decimals") << big << "168428142.8";
    }
    // Column 0 holds a label and column 1 the cell. The one row set up front comes before the
    // added rows, so the range starts at row 1 and ends at rows() − 1.
    void columnTotals()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, expected);
        GridModel grid;
        grid.setCols(2);
        grid.setRows(1);
        for (const QString &cell : cells)
            grid.addRow({QStringLiteral("x"), cell});
        QCOMPARE(grid.columnTotal(1, 1, grid.rows() - 1, 1).toText(), expected);
        // QCOMPARE on doubles compares fuzzily, so the double sum only has to come close to the
        // exact total.
        QCOMPARE(grid.columnSum(1, 1, grid.rows() - 1, 1), expected.toDouble());
    }
};

QTEST_GUILESS_MAIN(TestDecimalNumber)
#include "tst_decimalnumber.moc"
