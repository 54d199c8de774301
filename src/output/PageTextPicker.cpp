#include "output/PageTextPicker.h"

#include "output/DisplayPage.h"
#include "output/ReportDocument.h"

#include <algorithm>
#include <map>

namespace hof {

std::vector<int> PageTextPicker::runsIn(const ReportDocument &doc, int page, const QRect &area)
{
    std::vector<int> out;
    if (page < 1 || page > doc.pageCount() || area.isEmpty())
        return out;
    const DisplayPage &pg = doc.displayPage(page);
    for (size_t r = 0; r < pg.runs.size(); ++r) {
        const DisplayPage::Run &run = pg.runs[r];
        if (run.len > 0 && doc.runTextBox(page, int(r), 0, int(run.len)).intersects(area))
            out.push_back(int(r));
    }
    return out;
}

QString PageTextPicker::text(const ReportDocument &doc, int page, const std::vector<int> &runs)
{
    if (runs.empty() || page < 1 || page > doc.pageCount())
        return QString();
    const DisplayPage &pg = doc.displayPage(page);
    struct Piece
    {
        int x;
        int y;
        int column; // -1 outside a table
        const DisplayPage::Grid *grid;
        QStringView text;
    };
    std::vector<Piece> pieces;
    for (int r : runs) {
        if (r < 0 || size_t(r) >= pg.runs.size())
            continue;
        const DisplayPage::Run &run = pg.runs[size_t(r)];
        Piece piece{run.x, run.y, -1, nullptr, QStringView(pg.strings[run.str]).mid(run.off, run.len)};
        for (const DisplayPage::Grid &g : pg.grids) {
            if (g.xs.size() < 2 || g.ys.size() < 2 || run.y < g.ys.front() || run.y > g.ys.back())
                continue;
            const int middle = run.x + run.w / 2;
            if (middle < g.xs.front() || middle > g.xs.back())
                continue;
            piece.grid = &g;
            piece.column = int(std::upper_bound(g.xs.begin(), g.xs.end(), middle) - g.xs.begin()) - 1;
            break;
        }
        pieces.push_back(piece);
    }
    // Rows of one table line up: each starts at its first marked cell's
    // column counted from the leftmost column marked in that table.
    std::map<const DisplayPage::Grid *, int> firstColumn;
    for (const Piece &p : pieces) {
        if (!p.grid)
            continue;
        auto [it, added] = firstColumn.emplace(p.grid, p.column);
        if (!added)
            it->second = std::min(it->second, p.column);
    }
    // A printed line: texts whose baselines lie within a few twips (a Latin
    // cell beside a Chinese one shares the row's baseline only roughly).
    constexpr int kSameLine = 40;
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.y < b.y; });
    QString out;
    size_t i = 0;
    while (i < pieces.size()) {
        size_t end = i + 1;
        while (end < pieces.size() && pieces[end].y - pieces[i].y <= kSameLine)
            ++end;
        std::sort(pieces.begin() + qsizetype(i), pieces.begin() + qsizetype(end),
                  [](const Piece &a, const Piece &b) { return a.x < b.x; });
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        if (pieces[i].grid)
            out += QString(pieces[i].column - firstColumn[pieces[i].grid], QLatin1Char('\t'));
        for (size_t k = i; k < end; ++k) {
            const Piece &p = pieces[k];
            if (k > i) {
                const Piece &prev = pieces[k - 1];
                // Cells of one table row: as many tabs as columns between
                // them; the same cell's texts run on with a space.
                const bool sameTable = p.grid && p.grid == prev.grid;
                const int tabs = sameTable ? p.column - prev.column : 1;
                if (tabs <= 0)
                    out += QLatin1Char(' ');
                else
                    out += QString(tabs, QLatin1Char('\t'));
            }
            out += p.text;
        }
        i = end;
    }
    return out;
}

} // namespace hof
