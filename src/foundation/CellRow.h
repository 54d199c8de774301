#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace hof {

// The cells of one grid row held as one text and where each cell begins in
// it, instead of a string per cell: a large work grid or export list then
// costs one allocation of text per row.
//
// A row made from a line keeps that line itself (shared with the caller, who
// usually holds it anyway, such as the printed document) with a separator
// between each two cells, until a cell is written: a text of the same length
// goes in place into the row's own copy, any other turns the row into its
// cells back to back. Cells past the row's count read as empty.
class CellRow
{
public:
    CellRow() = default;

    // The first `length` characters of `line` (none when negative, all when
    // past its end) split at `separator` into at most `maxCells` cells.
    static CellRow fromLine(const QString &line, qsizetype length, QChar separator, int maxCells);
    // The first `maxCells` of `cells`.
    static CellRow fromCells(const QStringList &cells, int maxCells);

    int count() const { return m_starts ? int(m_starts[0]) : 0; }
    // Valid until the row is next changed.
    QStringView cell(int col) const;
    // The cell's own text; a cell that is the whole row text shares it.
    QString text(int col) const;
    // Writes one cell; an empty text past the count changes nothing.
    void set(int col, QStringView text);
    // Drops the cells from `count` on.
    void truncate(int count);

private:
    // begin(c) for c = 0..count(); cell c ends at begin(c + 1) - m_gap.
    quint32 begin(int col) const { return m_starts[size_t(col) + 1]; }
    void rebuild(int col, QStringView text, int count);

    QString m_text;
    // [0]: the count of cells, then where each begins and where the next
    // would; null when the row has no cells.
    std::unique_ptr<quint32[]> m_starts;
    // Characters between two cells: 1 in a shared line, 0 once rebuilt.
    quint32 m_gap = 0;
};

} // namespace hof
