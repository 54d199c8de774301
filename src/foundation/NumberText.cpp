#include "foundation/NumberText.h"

#include <QByteArray>
#include <cmath>

namespace hof {

double NumberText::cellValue(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;

    auto isDigit = [&](qsizetype k) {
        return k < n && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9');
    };

    // The number is rebuilt in a fixed form ("-12.5e3") and converted by Qt,
    // which ignores the process locale's decimal point.
    QByteArray number;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        if (text.at(i) == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    bool anyDigit = false;
    QByteArray intPart;
    while (isDigit(i)) {
        intPart += char(text.at(i).unicode());
        anyDigit = true;
        ++i;
    }
    QByteArray fraction;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            fraction += char(text.at(i).unicode());
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return 0.0;
    number += intPart.isEmpty() ? QByteArray("0") : intPart;
    if (!fraction.isEmpty())
        number += '.' + fraction;

    // An exponent counts only when digits follow it, so "3each" stays 3 while
    // a driver's "1e-05" reads back as the small number it is.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        QByteArray exponent("e");
        if (k < n && (text.at(k) == QLatin1Char('-') || text.at(k) == QLatin1Char('+'))) {
            exponent += char(text.at(k).unicode());
            ++k;
        }
        if (isDigit(k)) {
            while (isDigit(k)) {
                exponent += char(text.at(k).unicode());
                ++k;
            }
            number += exponent;
        }
    }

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
