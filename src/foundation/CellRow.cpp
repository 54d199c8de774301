/*
 * Stores a grid row as one text plus an offset table, so reading a cell yields a view instead of a
 * new string. fromLine shares the caller's line and records where each separator-delimited cell
 * starts, with a gap of 1 for the separator; fromCells joins the cells back to back with gap 0.
 * set writes a same-length cell in place, shifts the tail when the row is already packed, and
 * otherwise calls rebuild to pack it first. Views from cell stay valid only until the next change.
 */
#include "foundation/CellRow.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

namespace hof {

namespace {

void copyChars(QChar *to, QStringView from)
{
    if (!from.isEmpty())
        std::memcpy(static_cast<void *>(to), from.data(), size_t(from.size()) * sizeof(QChar));
}

} // namespace

CellRow CellRow::fromLine(const QString &line, qsizetype length, QChar separator, int maxCells)
{
    CellRow row;
    length = std::clamp<qsizetype>(length, 0, line.size());
    if (maxCells <= 0 || length == 0)
        return row;
    const QStringView part(line.constData(), length);
    QVarLengthArray<quint32, 64> starts;
    starts.append(0);
    qsizetype from = 0;
    // Slot 0 is reserved for the count, so size minus one is the number of starts found; the loop
    // ends at maxCells or once no separator is left.
    while (int(starts.size()) - 1 < maxCells) {
        starts.append(quint32(from));
        qsizetype at = part.indexOf(separator, from);
        if (at < 0)
            at = length;
        from = at + 1;
        if (at == length)
            break;
    }
    // The end entry lies one past the last cell's end so that subtracting the gap gives that end:
    // for "a,b" the starts are 0, 2, 4 with count 2, and cell 1 spans 2 to 4 - 1.
    starts.append(quint32(from));
    starts[0] = quint32(starts.size() - 2);
    row.m_starts.reset(new quint32[size_t(starts.size())]);
    std::copy(starts.begin(), starts.end(), row.m_starts.get());
    row.m_text = line;
    row.m_gap = 1;
    return row;
}

CellRow CellRow::fromCells(const QStringList &cells, int maxCells)
{
    CellRow row;
    const int n = int(std::min<qsizetype>(cells.size(), std::max(maxCells, 0)));
    if (n == 0)
        return row;
    // One slot for the count, n starts, and one end offset.
    row.m_starts.reset(new quint32[size_t(n) + 2]);
    row.m_starts[0] = quint32(n);
    // A single cell shares the caller's string instead of copying it; out then stays null and only
    // the offsets are written.
    if (n == 1) {
        row.m_text = cells[0];
    } else {
        qsizetype total = 0;
        for (int c = 0; c < n; ++c)
            total += cells[c].size();
        row.m_text = QString(total, Qt::Uninitialized);
    }
    QChar *out = n == 1 ? nullptr : row.m_text.data();
    qsizetype at = 0;
    for (int c = 0; c < n; ++c) {
        row.m_starts[size_t(c) + 1] = quint32(at);
        if (out)
            copyChars(out + at, cells[c]);
        at += cells[c].size();
    }
    row.m_starts[size_t(n) + 1] = quint32(at);
    return row;
}

QStringView CellRow::cell(int col) const
{
    if (col < 0 || col >= count())
        return {};
    const quint32 from = begin(col);
    return QStringView(m_text.constData() + from, qsizetype(begin(col + 1) - m_gap - from));
}

QString CellRow::text(int col) const
{
    const QStringView piece = cell(col);
    if (piece.isEmpty())
        return QString();
    // A view over the whole text returns m_text itself, so the string is shared, not copied.
    if (piece.size() == m_text.size())
        return m_text;
    return piece.toString();
}

void CellRow::set(int col, QStringView text)
{
    const int n = count();
    // Writing past the count packs the row with empty cells up to col, since cell() reads those as
    // empty.
    if (col < 0 || (col >= n && text.isEmpty()))
        return;
    if (col >= n) {
        rebuild(col, text, col + 1);
        return;
    }
    const qsizetype from = begin(col);
    const qsizetype old = qsizetype(begin(col + 1) - m_gap) - from;
    if (old == text.size()) {
        // Skipping an unchanged cell keeps data() from making a private copy of a shared line.
        if (cell(col) != text)
            copyChars(m_text.data() + from, text); // data() gives the row its own copy first
        return;
    }
    // With separators in the text, resizing one cell would throw the offsets out of step with the
    // gaps, so the row is packed first.
    if (m_gap != 0) {
        rebuild(col, text, n);
        return;
    }
    // Cells back to back: the rest of the row moves by the difference.
    const qsizetype size = m_text.size();
    const qsizetype delta = text.size() - old;
    const qsizetype tail = size - from - old;
    // Shrinking writes the cell, moves the tail left and cuts the text; growing needs a new string
    // because an in-place write would overwrite the tail.
    if (delta < 0) {
        QChar *chars = m_text.data();
        copyChars(chars + from, text);
        std::memmove(static_cast<void *>(chars + from + text.size()), chars + from + old,
                     size_t(tail) * sizeof(QChar));
        m_text.truncate(size + delta);
    } else {
        QString grown(size + delta, Qt::Uninitialized);
        QChar *chars = grown.data();
        copyChars(chars, QStringView(m_text.constData(), from));
        copyChars(chars + from, text);
        copyChars(chars + from + text.size(), QStringView(m_text.constData() + from + old, tail));
        m_text = std::move(grown);
    }
    // Shifts every later start, the end slot included (c == n): a 2-character cell replaced by 5
    // characters adds 3 to each.
    for (int c = col + 1; c <= n; ++c)
        m_starts[size_t(c) + 1] = quint32(qsizetype(m_starts[size_t(c) + 1]) + delta);
}

void CellRow::truncate(int count)
{
    if (count >= this->count())
        return;
    if (count <= 0) {
        *this = CellRow();
        return;
    }
    m_starts[0] = quint32(count);
    // A shared line stays whole, since it is the caller's text; only a packed row drops the
    // characters past the new count.
    if (m_gap == 0)
        m_text.truncate(begin(count));
}

// The row's cells back to back in a text of its own, `count` of them, cell
// `col` holding `text`.
void CellRow::rebuild(int col, QStringView text, int count)
{
    // The loop reads cell() from the old text while it builds the new one, so m_text and m_starts
    // are replaced only after it.
    qsizetype total = 0;
    for (int c = 0; c < count; ++c)
        total += c == col ? text.size() : cell(c).size();
    std::unique_ptr<quint32[]> starts(new quint32[size_t(count) + 2]);
    QString joined(total, Qt::Uninitialized);
    QChar *chars = joined.data();
    starts[0] = quint32(count);
    qsizetype at = 0;
    for (int c = 0; c < count; ++c) {
        starts[size_t(c) + 1] = quint32(at);
        const QStringView piece = c == col ? text : cell(c);
        copyChars(chars + at, piece);
        at += piece.size();
    }
    starts[size_t(count) + 1] = quint32(at);
    m_text = std::move(joined);
    m_starts = std::move(starts);
    m_gap = 0;
}

} // namespace hof
