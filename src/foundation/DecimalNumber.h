#pragma once

#include <QString>
#include <QStringView>

namespace hof {

// An exact decimal number: a whole count of units of 10^-scale. Report
// figures are added, subtracted and multiplied in it, so that a total of
// two-decimal amounts is a two-decimal amount (168428142.8) and not the
// binary approximation a double collects over thousands of rows
// (168428142.799999).
class DecimalNumber
{
public:
    DecimalNumber() = default;
    explicit DecimalNumber(long long whole) : m_units(whole) {}

    // The number a cell's text begins with, read as NumberText::cellValue
    // reads it (blanks, sign, digits, fraction, an exponent when digits
    // follow it); 0 when there is none.
    static DecimalNumber fromText(QStringView text);
    // A double as its plain decimal form shows it (15 significant digits).
    static DecimalNumber fromDouble(double value);

    DecimalNumber operator+(const DecimalNumber &other) const;
    DecimalNumber operator-(const DecimalNumber &other) const;
    DecimalNumber operator*(const DecimalNumber &other) const;
    DecimalNumber &operator+=(const DecimalNumber &other) { return *this = *this + other; }
    DecimalNumber &operator-=(const DecimalNumber &other) { return *this = *this - other; }

    bool isZero() const { return m_units == 0; }
    // -1, 0 or 1.
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }
    bool operator==(const DecimalNumber &other) const { return (*this - other).isZero(); }
    bool operator<(const DecimalNumber &other) const { return (*this - other).sign() < 0; }
    bool operator>(const DecimalNumber &other) const { return (*this - other).sign() > 0; }

    double toDouble() const;
    // The plain decimal form of the cells: no grouping, no exponent, no
    // trailing zeros, at most 15 significant digits after the whole part
    // (rounded half away from zero); 0 for zero.
    QString toText() const;

private:
    __extension__ using Units = __int128;
    // Products keep at most this many decimals; more is noise for any figure
    // a report prints.
    static constexpr int kMaxScale = 18;

    DecimalNumber(Units units, int scale) : m_units(units), m_scale(scale) {}
    static DecimalNumber rounded(Units units, int scale, int keep);

    Units m_units = 0;
    int m_scale = 0; // decimals
};

} // namespace hof
