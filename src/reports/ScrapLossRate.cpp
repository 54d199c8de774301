#include "reports/ScrapLossRate.h"

#include "foundation/GridModel.h"
#include "foundation/NumberText.h"

#include <cmath>

namespace hof {

double ScrapLossRate::rate(double numerator, double base)
{
    if (base == 0)
        return 0;
    // Kept in this order of operations so that the rounding of the third
    // decimal matches the figures the stores have always been shown.
    return std::floor(numerator * 100000 / base + 0.5) / 1000;
}

QString ScrapLossRate::line(double numerator, double base)
{
    if (base == 0)
        return QStringLiteral("報廢耗損率：0%");
    return QStringLiteral("報廢耗損率：") + NumberText::plain(rate(numerator, base)) + QStringLiteral("%");
}

QString ScrapLossRate::line(const GridModel &grid, int totalRow, bool byAmount)
{
    auto value = [&](int col) { return NumberText::cellValue(grid.text(totalRow, col)); };
    if (byAmount)
        return line(value(ScrapAmtCol), value(ReceivedAmtCol) + value(OpeningAmtCol));
    return line(value(ScrapQtyCol), value(ReceivedQtyCol) + value(OpeningQtyCol));
}

} // namespace hof
