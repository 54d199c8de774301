#include "foundation/NumberText.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace hof {

NumberText::Scan NumberText::scan(QStringView text)
{
    Scan out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    auto isDigit = [&](qsizetype k) {
        return k < n && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9');
    };
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        out.negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    const qsizetype wholeStart = i;
    while (isDigit(i))
        ++i;
    out.whole = text.mid(wholeStart, i - wholeStart);
    if (i < n && text.at(i) == QLatin1Char('.')) {
        const qsizetype fractionStart = ++i;
        while (isDigit(i))
            ++i;
        out.fraction = text.mid(fractionStart, i - fractionStart);
    }
    out.any = !out.whole.isEmpty() || !out.fraction.isEmpty();
    if (!out.any)
        return out;
    // An exponent counts only when digits follow it, so "3each" stays 3 while
    // a driver's "1e-05" reads back as the small number it is.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        bool negativeExponent = false;
        if (k < n && (text.at(k) == QLatin1Char('-') || text.at(k) == QLatin1Char('+'))) {
            negativeExponent = text.at(k) == QLatin1Char('-');
            ++k;
        }
        int exponent = 0;
        bool digits = false;
        while (isDigit(k)) {
            // Far beyond any double: kept from overflowing.
            exponent = std::min(exponent * 10 + (text.at(k).unicode() - '0'), 100000);
            digits = true;
            ++k;
        }
        if (digits)
            out.exponent = negativeExponent ? -exponent : exponent;
    }
    return out;
}

double NumberText::cellValue(QStringView text)
{
    const Scan s = scan(text);
    if (!s.any)
        return 0.0;
    // The number is rebuilt in a fixed form ("-12.5e3") and converted by Qt,
    // which ignores the process locale's decimal point.
    QByteArray number;
    if (s.negative)
        number += '-';
    number += s.whole.isEmpty() ? QByteArray("0") : s.whole.toLatin1();
    if (!s.fraction.isEmpty())
        number += '.' + s.fraction.toLatin1();
    if (s.exponent != 0)
        number += 'e' + QByteArray::number(s.exponent);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0.0;
    return value;
}

namespace {

// The sign, the significant digits (no trailing zeros) and the decimal
// exponent of the first digit, read from an exponent form such as
// "-3.33333333333333e+01" or "5e-01".
struct ExponentForm
{
    bool negative = false;
    QByteArray digits;
    int exponent = 0;
};

ExponentForm readExponentForm(std::string_view e)
{
    ExponentForm out;
    const std::size_t ePos = e.find('e');
    out.negative = e.front() == '-';
    for (std::size_t i = out.negative ? 1 : 0; i < ePos; ++i) {
        if (e[i] != '.')
            out.digits += e[i];
    }
    std::size_t at = ePos + 1;
    if (e[at] == '+')
        ++at;
    std::from_chars(e.data() + at, e.data() + e.size(), out.exponent);
    while (out.digits.size() > 1 && out.digits.endsWith('0'))
        out.digits.chop(1);
    return out;
}

} // namespace

QString NumberText::plain(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");

    // Fifteen significant digits. When the shortest digits that read back as
    // the value (std::to_chars) are at most fifteen, they are the value
    // rounded to fifteen digits: fifteen-digit decimals lie over four times
    // as far apart as neighbouring doubles of normal size, so the one within
    // half a double's step of the value is also the nearest to it. Longer
    // shortest forms, and subnormal doubles (whose steps are wider), are
    // rounded to fifteen digits by Qt in exponent form ("3.33333333333333e+01").
    std::array<char, 32> buffer{};
    ExponentForm form;
    const auto shortest =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (shortest.ec == std::errc() && std::abs(value) >= std::numeric_limits<double>::min())
        form = readExponentForm(std::string_view(buffer.data(), shortest.ptr - buffer.data()));
    if (form.digits.isEmpty() || form.digits.size() > 15) {
        const QByteArray e = QByteArray::number(value, 'e', 14);
        form = readExponentForm(std::string_view(e.constData(), e.size()));
    }
    if (form.digits == "0")
        return QStringLiteral("0");

    // The digits placed around the decimal point by hand, so that no
    // exponent and no locale grouping can appear.
    QByteArray out;
    if (form.negative)
        out += '-';
    const qsizetype count = form.digits.size();
    const int exponent = form.exponent;
    if (exponent < 0) {
        out += "0.";
        out += QByteArray(-exponent - 1, '0');
        out += form.digits;
    } else if (exponent >= count - 1) {
        out += form.digits;
        out += QByteArray(exponent - (count - 1), '0');
    } else {
        out += form.digits.left(exponent + 1);
        out += '.';
        out += form.digits.mid(exponent + 1);
    }
    return QString::fromLatin1(out);
}

} // namespace hof
