/*
 * Checks that the table text in a rendered report stays inside its cells. For each page, each text
 * run is assigned to a cell of each grid on that page by its baseline and x, with grid.ys giving
 * the row edges and grid.xs the column edges. A cell is flagged when any of its runs reaches past
 * the cell's right or bottom edge. It is also flagged when it holds several runs that join into
 * text LineBreaker::isOneWord accepts. Each flagged cell gives one message listing every run's
 * text, x and width.
 */
#include "CellFitCheck.h"

#include "output/LineBreaker.h"
#include "output/ReportDocument.h"

#include <map>
#include <utility>
#include <vector>

namespace hof::test {

QStringList CellFitProblems(const ReportDocument &doc)
{
    QStringList problems;
    for (int page = 1; page <= doc.pageCount(); ++page) {
        const std::vector<ReportDocument::TextRunInfo> runs = doc.textRuns(page);
        for (const ReportDocument::GridInfo &grid : doc.grids(page)) {
            // Runs by cell (row, column) of this grid block.
            std::map<std::pair<size_t, size_t>, std::vector<const ReportDocument::TextRunInfo *>> cells;
            for (const ReportDocument::TextRunInfo &run : runs) {
                // A run belongs to the grid when its baseline lies in (ys.front(), ys.back()] and
                // its x lies in [xs.front(), xs.back()).
                if (run.baseline <= grid.ys.front() || run.baseline > grid.ys.back() ||
                    run.x < grid.xs.front() || run.x >= grid.xs.back())
                    continue;
                size_t row = 0, col = 0;
                // The search stops at the last row, so ys[row + 1] always exists. With ys {0, 10,
                // 20}, baseline 15 gives row 1 and baseline 10 gives row 0, because an edge
                // belongs to the row above it.
                while (row + 2 < grid.ys.size() && run.baseline > grid.ys[row + 1])
                    ++row;
                while (col + 2 < grid.xs.size() && run.x >= grid.xs[col + 1])
                    ++col;
                cells[{row, col}].push_back(&run);
            }
            for (const auto &[cell, inCell] : cells) {
                const auto [row, col] = cell;
                QString joined;
                bool outside = false;
                for (const ReportDocument::TextRunInfo *run : inCell) {
                    joined += run->text;
                    // Only the right and bottom edges are tested; the grid filter above already
                    // puts x and the baseline past the left and top edges.
                    outside =
                        outside || run->x + run->width > grid.xs[col + 1] || run->baseline > grid.ys[row + 1];
                }
                // A lone run is never a split; several runs are, when their joined text would have
                // had no place to break.
                const bool split =
                    inCell.size() > 1 && LineBreaker::isOneWord(joined.constData(), joined.size());
                if (outside || split) {
                    QStringList texts;
                    for (const ReportDocument::TextRunInfo *run : inCell)
                        texts << QStringLiteral("\"%1\" at %2 width %3")
                                     .arg(run->text)
                                     .arg(run->x)
                                     .arg(run->width);
                    problems << QStringLiteral("page %1, cell %2..%3 x %4..%5: %6 %7")
                                    .arg(page)
                                    .arg(grid.xs[col])
                                    .arg(grid.xs[col + 1])
                                    .arg(grid.ys[row])
                                    .arg(grid.ys[row + 1])
                                    .arg(outside ? QStringLiteral("outside its cell:")
                                                 : QStringLiteral("split:"))
                                    .arg(texts.join(QStringLiteral(", ")));
                }
            }
        }
    }
    return problems;
}

} // namespace hof::test
