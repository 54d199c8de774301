#pragma once

#include <QString>

namespace hof {

class GridModel;

// The scrap and loss rate line that closes both store reports: the scrapped
// share of what was available (brought forward plus received), by amount or
// by quantity, as a percentage rounded half up to three decimals.
class ScrapLossRate
{
public:
    // Work grid columns the rate reads from the total row; both store
    // reports keep these figures in the same columns.
    static constexpr int OpeningQtyCol = 1;
    static constexpr int OpeningAmtCol = 2;
    static constexpr int ReceivedQtyCol = 3;
    static constexpr int ReceivedAmtCol = 4;
    static constexpr int ScrapQtyCol = 8;
    static constexpr int ScrapAmtCol = 9;

    // The percentage for a numerator and a base; 0 for a base of 0.
    static double rate(double numerator, double base);
    // "報廢耗損率：" + rate in plain decimal form + "%".
    static QString line(double numerator, double base);
    // The line for the total row of a work grid; byAmount follows optByODAmt.
    static QString line(const GridModel &grid, int totalRow, bool byAmount);
};

} // namespace hof
