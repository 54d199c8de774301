#include "foundation/NumberText.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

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

QString NumberText::plain(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");

    // Fifteen significant digits in exponent form ("3.33333333333333e+01"),
    // then the digits are placed around the decimal point by hand so that no
    // exponent and no locale grouping can appear.
    const QByteArray e = QByteArray::number(value, 'e', 14);
    const qsizetype ePos = e.indexOf('e');
    const bool negative = e.startsWith('-');
    QByteArray digits = e.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.replace(".", "");
    const int exponent = e.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    if (digits == "0")
        return QStringLiteral("0");

    QByteArray out;
    if (negative)
        out += '-';
    const qsizetype count = digits.size();
    if (exponent < 0) {
        out += "0.";
        out += QByteArray(-exponent - 1, '0');
        out += digits;
    } else if (exponent >= count - 1) {
        out += digits;
        out += QByteArray(exponent - (count - 1), '0');
    } else {
        out += digits.left(exponent + 1);
        out += '.';
        out += digits.mid(exponent + 1);
    }
    return QString::fromLatin1(out);
}

} // namespace hof
