#pragma once

#include <QString>
#include <QStringView>

namespace hof {

// The two number conventions of every grid cell and printed figure.
class NumberText
{
public:
    // The parts of the decimal number a text begins with, as cellValue reads
    // it: the sign, the digits before and after the point, and the exponent
    // when digits follow an "e". any is false when the text holds no digit
    // where a number could start.
    struct Scan
    {
        bool any = false;
        bool negative = false;
        QStringView whole;
        QStringView fraction;
        int exponent = 0;
    };
    static Scan scan(QStringView text);

    // The decimal number a text begins with (after leading blanks; an
    // optional sign, digits, an optional fraction); 0 when there is none.
    // "12.5kg" is 12.5, "" and "abc" are 0, "-3" is -3.
    static double cellValue(QStringView text);
    // A double in plain decimal form: no grouping, no exponent, no trailing
    // zeros, at most 15 significant digits (70, 12.5, 33.3333333333333);
    // minus zero is "0".
    static QString plain(double value);
};

} // namespace hof
