/*
 * Holds a decimal value as a signed 128-bit integer of units and a scale, so the value is units /
 * 10^scale. Text is read through NumberText::scan and doubles through NumberText::plain. Sums and
 * products stay exact while the 128 bits hold them; otherwise they are worked out in double.
 * Results are rounded to kMaxScale places by rounded(). toText writes at most 15 significant
 * digits and drops trailing fraction zeros.
 */
#include "foundation/DecimalNumber.h"

#include "foundation/NumberText.h"

#include <QByteArray>
#include <algorithm>

namespace hof {

namespace {

// __extension__ keeps GCC's pedantic mode from warning about the non-standard __int128.
__extension__ using Units = __int128;

// Powers of ten up to 10^38, the largest an __int128 holds.
Units powerOfTen(int n)
{
    Units p = 1;
    // This holds only for n from 0 to 38; fromText checks -scale against 38 before it scales up.
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

Units magnitude(Units u)
{
    return u < 0 ? -u : u;
}

// units scaled up by 10^n; false when the result would not fit.
bool scaleUp(Units units, int n, Units &out)
{
    // __builtin_mul_overflow returns true when the product overflows, so the negation means
    // success.
    return !__builtin_mul_overflow(units, powerOfTen(n), &out);
}

} // namespace

// Rounds half away from zero on the magnitude: units 125, scale 2, keep 1 gives divisor 10, q 12,
// r 5, and 5 >= 5 makes it 13 (1.3); -125 gives -13. Comparing r with divisor - r tests 2r >=
// divisor without any risk of overflow.
DecimalNumber DecimalNumber::rounded(Units units, int scale, int keep)
{
    if (scale <= keep)
        return DecimalNumber(units, scale);
    const Units divisor = powerOfTen(scale - keep);
    Units q = magnitude(units) / divisor;
    const Units r = magnitude(units) % divisor;
    if (r >= divisor - r)
        ++q;
    return DecimalNumber(units < 0 ? -q : q, keep);
}

DecimalNumber DecimalNumber::fromText(QStringView text)
{
    const NumberText::Scan s = NumberText::scan(text);
    // Text with no digits gives a default-constructed number.
    if (!s.any)
        return {};
    Units units = 0;
    bool fits = true;
    // Whole and fraction digits form one integer: "12.34" gives units 1234 and scale 2. After an
    // overflow the loop keeps running but leaves units alone.
    for (QStringView digits : {s.whole, s.fraction}) {
        for (QChar c : digits) {
            if (fits && (__builtin_mul_overflow(units, Units(10), &units) ||
                         __builtin_add_overflow(units, Units(c.unicode() - '0'), &units)))
                fits = false;
        }
    }
    // A positive exponent lowers the scale: "1.5e3" gives scale 1 - 3 = -2, so units 15 become
    // 1500 at scale 0.
    qint64 scale = s.fraction.size() - qint64(s.exponent);
    if (scale < 0) {
        if (!fits || -scale > 38 || !scaleUp(units, int(-scale), units))
            fits = false;
        scale = 0;
    }
    // Digits beyond what the units hold, or an exponent out of any report's
    // range: the value as a double reads it.
    if (!fits || scale > 38)
        return fromDouble(NumberText::cellValue(text));
    return rounded(s.negative ? -units : units, int(scale), kMaxScale);
}

DecimalNumber DecimalNumber::fromDouble(double value)
{
    const QString text = NumberText::plain(value);
    // plain() never writes an exponent, so this reads back without a detour.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString digits = point < 0 ? text : text.left(point) + text.mid(point + 1);
    bool ok = false;
    // "-2.5" gives digits "-25", point 2 and scale 4 - 2 - 1 = 1, which is -25 at scale 1.
    const qlonglong whole = digits.toLongLong(&ok);
    if (ok && point < 0)
        return DecimalNumber(Units(whole), 0);
    if (ok)
        return rounded(Units(whole), int(text.size() - point - 1), kMaxScale);
    // Beyond 18 digits: assembled digit by digit.
    Units units = 0;
    // The sign is read once here; the loop below skips the '-' because it adds only digits.
    const bool negative = digits.startsWith(QLatin1Char('-'));
    for (QChar c : digits) {
        if (c.isDigit() && __builtin_mul_overflow(units, Units(10), &units))
            return {};
        if (c.isDigit())
            units += c.unicode() - '0';
    }
    return rounded(negative ? -units : units, point < 0 ? 0 : int(text.size() - point - 1), kMaxScale);
}

DecimalNumber DecimalNumber::operator+(const DecimalNumber &other) const
{
    // Both values are brought to the larger scale: 1.5 (15, 1) plus 0.25 (25, 2) gives 150 + 25 =
    // 175 at scale 2.
    const int scale = std::max(m_scale, other.m_scale);
    Units a = 0, b = 0, sum = 0;
    if (!scaleUp(m_units, scale - m_scale, a) || !scaleUp(other.m_units, scale - other.m_scale, b) ||
        __builtin_add_overflow(a, b, &sum))
        return fromDouble(toDouble() + other.toDouble());
    return DecimalNumber(sum, scale);
}

DecimalNumber DecimalNumber::operator-(const DecimalNumber &other) const
{
    return *this + DecimalNumber(-other.m_units, other.m_scale);
}

DecimalNumber DecimalNumber::operator*(const DecimalNumber &other) const
{
    Units product = 0;
    if (__builtin_mul_overflow(m_units, other.m_units, &product))
        return fromDouble(toDouble() * other.toDouble());
    // The scales add: 1.5 * 0.25 is 15 * 25 = 375 at scale 3, then rounded to kMaxScale places.
    return rounded(product, m_scale + other.m_scale, kMaxScale);
}

double DecimalNumber::toDouble() const
{
    // Going through toText means the double also carries the rounding to 15 significant digits.
    return toText().toDouble();
}

QString DecimalNumber::toText() const
{
    if (m_units == 0)
        return QStringLiteral("0");
    // Fifteen significant digits, as the cells have always carried, but
    // never fewer than the whole part.
    Units units = m_units;
    int scale = m_scale;
    int digitCount = 0;
    for (Units m = magnitude(units); m > 0; m /= 10)
        ++digitCount;
    constexpr int kSignificant = 15;
    // Only fraction digits are dropped: with 20 digits at scale 10, keep is 10 - 5 = 5 places.
    if (digitCount > kSignificant && scale > 0) {
        const DecimalNumber r = rounded(units, scale, std::max(0, scale - (digitCount - kSignificant)));
        units = r.m_units;
        scale = r.m_scale;
    }
    QByteArray digits;
    for (Units m = magnitude(units); m > 0; m /= 10)
        digits.prepend(char('0' + int(m % 10)));
    while (scale > 0 && digits.endsWith('0')) {
        digits.chop(1);
        --scale;
    }
    if (digits.isEmpty())
        return QStringLiteral("0");
    // Zeros are put in front so that a digit stands before the point: units 5 at scale 3 become
    // "0005", then "0.005".
    if (digits.size() <= scale)
        digits.prepend(QByteArray(scale - digits.size() + 1, '0'));
    if (scale > 0)
        digits.insert(digits.size() - scale, '.');
    if (units < 0)
        digits.prepend('-');
    return QString::fromLatin1(digits);
}

} // namespace hof
