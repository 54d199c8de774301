#include "foundation/NumberText.h"

#include <QTest>
#include <limits>

using hof::NumberText;

class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void cellValue_data();
    void cellValue();
    void plain_data();
    void plain();
    void plainReadsBack_data();
    void plainReadsBack();
};

void TestNumberText::cellValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("blank") << QStringLiteral("   ") << 0.0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
    QTest::newRow("integer") << QStringLiteral("70") << 70.0;
    QTest::newRow("negative") << QStringLiteral("-3") << -3.0;
    QTest::newRow("plus sign") << QStringLiteral("+4.5") << 4.5;
    QTest::newRow("fraction") << QStringLiteral("12.5") << 12.5;
    QTest::newRow("unit after number") << QStringLiteral("12.5kg") << 12.5;
    QTest::newRow("leading blanks") << QStringLiteral("  \t8") << 8.0;
    QTest::newRow("ideographic space") << QStringLiteral("\u30009") << 9.0;
    QTest::newRow("grouping stops the number") << QStringLiteral("1,234") << 1.0;
    QTest::newRow("no integer part") << QStringLiteral(".5") << 0.5;
    QTest::newRow("negative no integer part") << QStringLiteral("-.25") << -0.25;
    QTest::newRow("trailing dot") << QStringLiteral("5.") << 5.0;
    QTest::newRow("second dot stops") << QStringLiteral("1.2.3") << 1.2;
    QTest::newRow("sign alone") << QStringLiteral("-") << 0.0;
    QTest::newRow("dot alone") << QStringLiteral(".") << 0.0;
    QTest::newRow("blank between sign and digits") << QStringLiteral("- 5") << 0.0;
    QTest::newRow("inner blank stops") << QStringLiteral("1 2") << 1.0;
    QTest::newRow("total caption") << QStringLiteral("合計") << 0.0;
    QTest::newRow("number after text") << QStringLiteral("kg12") << 0.0;
    QTest::newRow("exponent form") << QStringLiteral("1e-05") << 1e-05;
    QTest::newRow("exponent with sign") << QStringLiteral("2.5E+3") << 2500.0;
    QTest::newRow("e without digits") << QStringLiteral("3each") << 3.0;
    QTest::newRow("e with sign only") << QStringLiteral("3e-x") << 3.0;
    QTest::newRow("plain form of a sum") << QStringLiteral("33.3333333333333") << 33.3333333333333;
    QTest::newRow("overflow") << QStringLiteral("1e999") << 0.0;
    QTest::newRow("full-width digits") << QStringLiteral("１２") << 0.0;
}

void TestNumberText::cellValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(NumberText::cellValue(text), value);
}

void TestNumberText::plain_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("integer") << 70.0 << QStringLiteral("70");
    QTest::newRow("fraction") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("third") << 100.0 / 3 << QStringLiteral("33.3333333333333");
    QTest::newRow("two thirds rounds") << 2.0 / 3 << QStringLiteral("0.666666666666667");
    QTest::newRow("binary noise") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("big") << 1e20 << QStringLiteral("100000000000000000000");
    QTest::newRow("small") << 1e-7 << QStringLiteral("0.0000001");
    QTest::newRow("negative") << -12.25 << QStringLiteral("-12.25");
    QTest::newRow("negative small") << -0.005 << QStringLiteral("-0.005");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("minus zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("fifteen digits") << 123456789012345.0 << QStringLiteral("123456789012345");
    QTest::newRow("sixteen digits round") << 1234567890123456.0 << QStringLiteral("1234567890123460");
    QTest::newRow("rate") << 33.333 << QStringLiteral("33.333");
    QTest::newRow("money sum") << 1999.99 + 0.01 << QStringLiteral("2000");
    QTest::newRow("ten") << 10.0 << QStringLiteral("10");
    QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QStringLiteral("0");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0");
}

void TestNumberText::plain()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberText::plain(value), text);
}

void TestNumberText::plainReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("price times quantity") << 35.0 * 3.2;
    QTest::newRow("large amount") << 98765432.1;
    QTest::newRow("tiny") << 0.000123;
    QTest::newRow("negative") << -4567.891;
}

// What one step writes, the next reads: a grid cell written with plain() must
// come back through cellValue() as the same number to 15 digits.
void TestNumberText::plainReadsBack()
{
    QFETCH(double, value);
    const double back = NumberText::cellValue(NumberText::plain(value));
    QVERIFY2(qAbs(back - value) <= qAbs(value) * 1e-14, qPrintable(NumberText::plain(value)));
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
