#pragma once

#include <QList>
#include <QString>

namespace hof {

class GridModel;
class PreparedReport;
struct Letterhead;
class StatusTarget;

// The parts of the printed document the store reports share: the title
// "分店進銷存日報表" in landscape with its store and date lines, and the
// yellow caption row that opens the table.
class StoreReportDocument
{
public:
    // The letterhead, title, 20 export columns, landscape, a fresh document;
    // "分店：" with
    // the store list and the date line as paragraphs, each also in the
    // export list, then an empty export line and 300 twips of space.
    static void begin(PreparedReport &report, const Letterhead &letterhead, const QString &storeList,
                      const QString &dateLine);
    // The same under another title.
    static void begin(PreparedReport &report, const Letterhead &letterhead, const QString &header,
                      const QString &storeList, const QString &dateLine);
    // 8 point, centred, separators "|;": the caption line as a yellow table
    // row that later rows continue, and in the export list; border style 7.
    static void openTable(PreparedReport &report, const QString &format, const QString &caption);
    // One table row per work grid row from row 1, each also in the export
    // list: the category and the dish printed only where they change from
    // the row above, then the printed columns in order.
    static void printGroupedRows(PreparedReport &report, const GridModel &grid, const QString &format,
                                 const QString &caption, int typeColumn, int dishColumn,
                                 const QList<int> &printedColumns, StatusTarget &elaMsg);
};

} // namespace hof
