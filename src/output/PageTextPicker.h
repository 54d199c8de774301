#pragma once

#include <QRect>
#include <QString>

#include <vector>

namespace hof {

class ReportDocument;

// The texts of a page a reader marks with the mouse, and what they become
// on the clipboard: one line per printed line, the cells of a table row
// separated by tabs (an empty cell keeps its tab), so that a row pastes
// into a spreadsheet's cells.
class PageTextPicker
{
public:
    // Text runs of the page (from 1) whose text meets the area (twips), in
    // the order they were printed.
    static std::vector<int> runsIn(const ReportDocument &doc, int page, const QRect &area);
    static QString text(const ReportDocument &doc, int page, const std::vector<int> &runs);
};

} // namespace hof
