#include "foundation/NumberText.h"

#include <QTest>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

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
    void plainIsRoundedToFifteenDigits();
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
    QTest::newRow("seventeen-digit shortest form") << 0.1 + 0.7 << QStringLiteral("0.8");
    QTest::newRow("sixteen digits, exactly half") << 100000000000000.5 << QStringLiteral("100000000000001");
    QTest::newRow("negative, exactly half") << -100000000000000.5 << QStringLiteral("-100000000000001");
    QTest::newRow("largest") << std::numeric_limits<double>::max()
                             << QStringLiteral("179769313486232") + QString(294, QLatin1Char('0'));
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min()
                                     << QStringLiteral("0.") + QString(307, QLatin1Char('0')) +
                                            QStringLiteral("22250738585072");
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<double>::denorm_min()
        << QStringLiteral("0.") + QString(323, QLatin1Char('0')) + QStringLiteral("494065645841247");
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

namespace {

// "d.dddeXX" with the trailing zeros of the digits left out: the form two
// writings of one number are compared in.
QByteArray trimmedExponentForm(const char *printed)
{
    const char *e = std::strchr(printed, 'e');
    QByteArray digits(printed, e - printed);
    while (digits.endsWith('0'))
        digits.chop(1);
    if (digits.endsWith('.'))
        digits.chop(1);
    return digits + 'e' + QByteArray::number(std::atoi(e + 1));
}

// The plain text read back into the same form by hand: its significant
// digits and where the decimal point stands among them.
QByteArray exponentFormOfPlain(const QString &plain)
{
    QByteArray text = plain.toLatin1();
    const bool negative = text.startsWith('-');
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.contains('.') ? text.indexOf('.') : text.size();
    text.remove(point, 1);
    qsizetype lead = 0;
    while (lead < text.size() - 1 && text.at(lead) == '0')
        ++lead;
    QByteArray digits = text.mid(lead);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QByteArray out = negative ? "-" : "";
    out += digits.left(1);
    if (digits.size() > 1)
        out += '.' + digits.mid(1);
    return out + 'e' + QByteArray::number(point - lead - 1);
}

// An exact half at the sixteenth digit rounds away from zero in the
// program, as it always has (Qt's rounding), where the C library rounds it to
// even: such a value is nudged by one step of the double away from zero before
// the library rounds it, which gives the rounding away from zero.
double exactHalfAwayFromZero(double value)
{
    // Twenty digits first: only a 5 followed by zeros can be an exact half.
    std::array<char, 800> exact{};
    std::snprintf(exact.data(), exact.size(), "%.19e", value);
    if (std::string_view(exact.data() + (value < 0 ? 1 : 0) + 16, 4) != "5000")
        return value;
    std::snprintf(exact.data(), exact.size(), "%.780e", value);
    const std::string_view printed(exact.data());
    // The digits after the fifteenth significant one ("-d." and 14 digits).
    const std::size_t sixteenth = (value < 0 ? 1 : 0) + 16;
    const std::string_view rest = printed.substr(sixteenth, printed.find('e') - sixteenth);
    const bool half = rest.front() == '5' && rest.find_first_not_of('0', 1) == std::string_view::npos;
    return half ? std::nextafter(value, std::copysign(std::numeric_limits<double>::infinity(), value))
                : value;
}

} // namespace

// Against the C library's own rounding to fifteen significant digits, over
// values of every kind a report meets: random doubles of every size
// (subnormal ones included), amounts in cents and quantities in thousandths,
// and their products and quotients as a report's arithmetic makes them; and
// the doubles next to every power of ten and of two, where the digits or the
// spacing of doubles change.
void TestNumberText::plainIsRoundedToFifteenDigits()
{
    // The C library prints with the locale's decimal point, which a test
    // run by hand may have set to a comma.
    std::setlocale(LC_NUMERIC, "C");
    std::vector<double> values;
    const auto withNeighbours = [&values](double centre, int each) {
        double below = centre;
        double above = centre;
        values.push_back(centre);
        for (int k = 0; k < each; ++k) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
            values.push_back(below);
            values.push_back(above);
        }
    };
    for (int e = -307; e <= 308; ++e) {
        for (const char *pattern : {"1e%d", "9.99999999999999e%d", "9.999999999999999e%d"}) {
            char text[32];
            std::snprintf(text, sizeof text, pattern, e);
            withNeighbours(std::strtod(text, nullptr), 3);
        }
    }
    for (int e = -1074; e <= 1023; ++e)
        withNeighbours(std::ldexp(1.0, e), 2);

    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<qint64> cents(-99999999999LL, 99999999999LL);
    std::uniform_int_distribution<qint64> thousandths(1, 9999999);
    // Random bits, all of them or only the sign and the fraction (a
    // subnormal double).
    auto fromBits = [&](quint64 mask) {
        const quint64 bits = random() & mask;
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    };
    for (int i = 0; i < 12000; ++i) {
        const double amount = double(cents(random)) / 100;
        const double quantity = double(thousandths(random)) / 1000;
        values.insert(values.end(), {fromBits(~0ULL), fromBits(0x800FFFFFFFFFFFFFULL), amount, quantity,
                                     amount * quantity, amount / quantity, quantity / 7});
    }

    int compared = 0;
    for (const double magnitude : values) {
        for (const double value : {magnitude, -magnitude}) {
            if (!std::isfinite(value) || value == 0.0)
                continue;
            char printed[64];
            std::snprintf(printed, sizeof printed, "%.14e", exactHalfAwayFromZero(value));
            const QString plain = NumberText::plain(value);
            QVERIFY2(exponentFormOfPlain(plain) == trimmedExponentForm(printed),
                     qPrintable(QStringLiteral("%1 printed as %2").arg(QLatin1String(printed), plain)));
            ++compared;
        }
    }
    QVERIFY(compared > 200000);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
