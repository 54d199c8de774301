/*
 * A table model for a grid. Each row keeps its cells in a CellRow with an optional tag, a height
 * and hidden and marked flags; each column keeps its alignments, width and hidden flag; the model
 * keeps a current cell and the counts of heading rows and columns. Every mutator checks the redraw
 * flag: when it is on, the Qt model notifications and the model's own signals go out at once; when
 * it is off, only dirty and pending flags are set, and setRedraw(true) turns them into one model
 * reset followed by one of each pending signal. findRow builds a text-to-rows index for a column
 * on its first search, and every cell change (setText, addLine, addRow, setRows, setCols, clear)
 * keeps the built indexes in step. Totals are added in DecimalNumber so sums of decimal cells stay
 * exact.
 */
#include "foundation/GridModel.h"

#include "foundation/CellRow.h"
#include "foundation/DecimalNumber.h"
#include "foundation/GridCsv.h"
#include "foundation/NumberText.h"
#include "foundation/TextCodec.h"
#include "foundation/Twips.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace hof {

namespace {

struct Row
{
    // Only as long as its last written cell; missing cells read as empty.
    CellRow cells;
    // Most rows never get a tag: it takes room only once set.
    std::unique_ptr<QVariant> tag;
    // Row height in twips; 0 until setRowHeight sets one, and setRowHeight turns a negative height
    // into 0.
    int height = 0;
    bool hidden = false;
    bool marked = false;
};

struct Column
{
    // Alignment for body rows; when left empty, data() picks right for numeric text and left
    // otherwise.
    Qt::Alignment alignment;
    // Alignment for heading rows; when left empty, data() centres them.
    Qt::Alignment fixedAlignment;
    int width = 0;
    bool hidden = false;
};

// Rows of one column by cell text, each list in ascending row order, so the
// first match from a start row is one hash lookup and one binary search.
using ColumnIndex = QHash<QString, std::vector<int>>;

// A string over a cell's characters, not a copy of them: only for a look-up
// or a measurement while the cell stays as it is, never kept.
QString borrowed(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}

void indexInsert(ColumnIndex &index, QStringView key, int row)
{
    // The look-up uses a borrowed string, so no text is copied; a real copy is made only when the
    // text is new to the index.
    auto it = index.find(borrowed(key));
    if (it == index.end())
        it = index.insert(key.toString(), {});
    std::vector<int> &rows = it.value();
    // Rows mostly arrive in ascending order (appended rows, a first build), so the common case is
    // a push at the end; otherwise the row goes in its sorted place, keeping the list ascending
    // for findRow's binary search.
    if (rows.empty() || rows.back() < row)
        rows.push_back(row);
    else
        rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
}

void indexRemove(ColumnIndex &index, QStringView key, int row)
{
    const auto it = index.find(borrowed(key));
    if (it == index.end())
        return;
    std::vector<int> &rows = it.value();
    const auto pos = std::lower_bound(rows.begin(), rows.end(), row);
    // A row missing from the list is a no-op; an emptied list is erased, so findRow fails on that
    // text with one look-up.
    if (pos != rows.end() && *pos == row)
        rows.erase(pos);
    if (rows.empty())
        index.erase(it);
}

// Width estimate for builds without a GUI application, where no font can be
// measured: wide (CJK) characters take a full em, others a little over half.
qreal estimatedWidth(QStringView text, const QFont &font)
{
    qreal points = font.pointSizeF();
    // A font set by pixel size reports no point size; 9 points is used then.
    if (points <= 0)
        points = 9;
    // Points to pixels at 96 per inch: 9 points gives a 12-pixel em, so "ab" plus one character at
    // or above U+1100 is 7.2 + 7.2 + 12 = 26.4 pixels.
    const qreal em = points * 96.0 / 72.0;
    qreal width = 0;
    for (const QChar ch : text)
        width += ch.unicode() >= 0x1100 ? em : em * 0.6;
    return width;
}

} // namespace

struct GridModel::Private
{
    std::vector<Row> rows;
    std::vector<Column> columns;
    // One heading row by default, the row setFormatString writes its captions into.
    int fixedRows = 1;
    int fixedCols = 0;
    // The current cell; it stays 0, 0 on an empty grid and is moved back inside when rows or
    // columns are cut.
    int row = 0;
    int col = 0;
    bool redraw = true;
    bool listBox = false;
    // Null until setClipSeparators sets it; addItem then splits on a tab.
    QChar clipColumn;
    QChar clipRow;

    // Changes made while redraw was off, told once when it comes back on.
    bool dirty = false;
    // Each pending flag holds back one signal (currentCellChanged, rowMarksChanged,
    // viewSettingsChanged) until setRedraw(true) sends it.
    bool pendingCurrent = false;
    bool pendingMarks = false;
    bool pendingSettings = false;

    // Built on the first search of a column and kept in step with every
    // change after that.
    mutable QHash<int, ColumnIndex> indexes;

    int cols() const { return int(columns.size()); }

    QStringView cell(int r, int c) const { return rows[size_t(r)].cells.cell(c); }

    // Called after the new row is pushed, since cell(r, c) reads it; a row added at the end keeps
    // every list ascending.
    void indexNewRow(int r)
    {
        for (auto it = indexes.begin(); it != indexes.end(); ++it)
            indexInsert(it.value(), cell(r, it.key()), r);
    }
};

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent), d(new Private) {}

GridModel::~GridModel() = default;

int GridModel::rows() const
{
    return int(d->rows.size());
}

void GridModel::setRows(int rows)
{
    // A negative count means no rows.
    rows = std::max(rows, 0);
    const int old = int(d->rows.size());
    if (rows == old)
        return;
    if (rows < old) {
        if (d->redraw)
            beginRemoveRows(QModelIndex(), rows, old - 1);
        // Going from the last row up, each removed row is the last entry of
        // its text's list.
        for (auto it = d->indexes.begin(); it != d->indexes.end(); ++it) {
            ColumnIndex &index = it.value();
            // This runs before resize because cell() must still read the rows being dropped.
            for (int r = old - 1; r >= rows; --r)
                indexRemove(index, d->cell(r, it.key()), r);
        }
        d->rows.resize(size_t(rows));
        // A grid cut back to a few rows (a work grid set up for the next
        // report) gives back the room the last report's rows took.
        if (d->rows.capacity() > 2 * d->rows.size() + 1024) {
            d->rows.shrink_to_fit();
            for (auto it = d->indexes.begin(); it != d->indexes.end(); ++it)
                it.value().squeeze();
        }
        // The current row moves to the last remaining row, or to 0 when none remain; its signal
        // waits until the removal is finished.
        if (d->row >= rows) {
            d->row = std::max(rows - 1, 0);
            d->pendingCurrent = true;
        }
        if (d->redraw)
            endRemoveRows();
    } else {
        if (d->redraw)
            beginInsertRows(QModelIndex(), old, rows - 1);
        d->rows.resize(size_t(rows));
        for (auto it = d->indexes.begin(); it != d->indexes.end(); ++it) {
            // New rows hold no cells, so each indexed column lists them under the empty text; they
            // all come after the old rows, so pushing keeps the list ascending.
            std::vector<int> &empty = it.value()[QString()];
            for (int r = old; r < rows; ++r)
                empty.push_back(r);
        }
        if (d->redraw)
            endInsertRows();
    }
    // The current-cell signal is sent only after the structural signals, so a view already knows
    // the new size.
    if (d->redraw) {
        if (d->pendingCurrent) {
            d->pendingCurrent = false;
            emit currentCellChanged(d->row, d->col);
        }
    } else {
        d->dirty = true;
    }
}

void GridModel::reserveRows(int rows)
{
    // Only capacity: the row count and the views do not change.
    d->rows.reserve(size_t(std::max(rows, 0)));
}

int GridModel::cols() const
{
    return d->cols();
}

void GridModel::setCols(int cols)
{
    cols = std::max(cols, 0);
    const int old = d->cols();
    if (cols == old)
        return;
    if (cols < old) {
        if (d->redraw)
            beginRemoveColumns(QModelIndex(), cols, old - 1);
        // Cells past the new last column are dropped from each row, and the indexes of dropped
        // columns are thrown away rather than updated.
        for (Row &r : d->rows)
            r.cells.truncate(cols);
        d->columns.resize(size_t(cols));
        for (auto it = d->indexes.begin(); it != d->indexes.end();) {
            if (it.key() >= cols)
                it = d->indexes.erase(it);
            else
                ++it;
        }
        if (d->col >= cols) {
            d->col = std::max(cols - 1, 0);
            d->pendingCurrent = true;
        }
        if (d->redraw)
            endRemoveColumns();
    } else {
        if (d->redraw)
            beginInsertColumns(QModelIndex(), old, cols - 1);
        // New columns start with no alignment, width 0 and not hidden.
        d->columns.resize(size_t(cols));
        if (d->redraw)
            endInsertColumns();
    }
    if (d->redraw) {
        if (d->pendingCurrent) {
            d->pendingCurrent = false;
            emit currentCellChanged(d->row, d->col);
        }
        emit viewSettingsChanged();
    } else {
        d->dirty = true;
        d->pendingSettings = true;
    }
}

int GridModel::fixedRows() const
{
    return d->fixedRows;
}

void GridModel::setFixedRows(int rows)
{
    rows = std::max(rows, 0);
    if (rows == d->fixedRows)
        return;
    // Which rows count as heading changes the whole picture a view shows.
    if (d->redraw)
        beginResetModel();
    d->fixedRows = rows;
    if (d->redraw) {
        endResetModel();
        emit viewSettingsChanged();
    } else {
        d->dirty = true;
        d->pendingSettings = true;
    }
}

int GridModel::fixedCols() const
{
    return d->fixedCols;
}

void GridModel::setFixedCols(int cols)
{
    cols = std::max(cols, 0);
    if (cols == d->fixedCols)
        return;
    if (d->redraw)
        beginResetModel();
    d->fixedCols = cols;
    if (d->redraw) {
        endResetModel();
        emit viewSettingsChanged();
    } else {
        d->dirty = true;
        d->pendingSettings = true;
    }
}

QString GridModel::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= d->cols())
        return QString();
    return d->rows[size_t(row)].cells.text(col);
}

void GridModel::setText(int row, int col, const QString &text)
{
    if (row < 0 || row >= rows() || col < 0 || col >= d->cols())
        return;
    CellRow &cells = d->rows[size_t(row)].cells;
    // Unchanged text changes nothing: no index update, no signal, no dirty flag.
    if (cells.cell(col) == text)
        return;
    const auto index = d->indexes.find(col);
    // The index update comes before the cell is written, since indexRemove needs the old text,
    // which cells.cell(col) still shows.
    if (index != d->indexes.end()) {
        indexRemove(index.value(), cells.cell(col), row);
        indexInsert(index.value(), text, row);
    }
    cells.set(col, text);
    if (d->redraw) {
        static const QList<int> textRoles{Qt::DisplayRole, Qt::EditRole};
        const QModelIndex at = createIndex(row, col);
        emit dataChanged(at, at, textRoles);
    } else {
        d->dirty = true;
    }
}

void GridModel::setFormatString(const QString &format)
{
    if (format.isEmpty())
        return;
    // Example: "<Name|>Amount|Note" gives three columns, Name left and Amount right for body and
    // heading rows alike with the sign taken off the caption, while Note keeps whatever alignment
    // its column had.
    const QStringList pieces = format.split(QLatin1Char('|'));
    setCols(int(pieces.size()));
    // Captions go into row 0, so a grid without rows gets one first.
    if (rows() == 0)
        setRows(1);
    for (int c = 0; c < pieces.size(); ++c) {
        QString caption = pieces[c];
        Qt::Alignment alignment;
        if (caption.startsWith(QLatin1Char('<')))
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        else if (caption.startsWith(QLatin1Char('>')))
            alignment = Qt::AlignRight | Qt::AlignVCenter;
        else if (caption.startsWith(QLatin1Char('^')))
            alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        if (alignment) {
            caption.remove(0, 1);
            setColAlignment(c, alignment);
            setFixedAlignment(c, alignment);
        }
        setText(0, c, caption);
    }
}

void GridModel::addItem(const QString &line)
{
    // The whole line is used; the separator is the clip column separator when one is set.
    addLine(line, line.size(), d->clipColumn.isNull() ? QLatin1Char('\t') : d->clipColumn);
}

void GridModel::addLine(const QString &line, qsizetype length, QChar separator)
{
    Row row;
    // The line is split by CellRow, given the current column count.
    row.cells = CellRow::fromLine(line, length, separator, d->cols());
    const int r = rows();
    // Appended at index rows(), so a view sees exactly one new row at the end.
    if (d->redraw)
        beginInsertRows(QModelIndex(), r, r);
    d->rows.push_back(std::move(row));
    d->indexNewRow(r);
    if (d->redraw)
        endInsertRows();
    else
        d->dirty = true;
}

void GridModel::addRow(const QStringList &cells)
{
    Row row;
    row.cells = CellRow::fromCells(cells, d->cols());
    const int r = rows();
    if (d->redraw)
        beginInsertRows(QModelIndex(), r, r);
    d->rows.push_back(std::move(row));
    d->indexNewRow(r);
    if (d->redraw)
        endInsertRows();
    else
        d->dirty = true;
}

void GridModel::setClipSeparators(QChar column, QChar row)
{
    d->clipColumn = column;
    d->clipRow = row;
}

QChar GridModel::clipColumnSeparator() const
{
    return d->clipColumn;
}

QChar GridModel::clipRowSeparator() const
{
    return d->clipRow;
}

QVariant GridModel::rowData(int row) const
{
    if (row < 0 || row >= rows())
        return QVariant();
    const std::unique_ptr<QVariant> &tag = d->rows[size_t(row)].tag;
    return tag ? *tag : QVariant();
}

void GridModel::setRowData(int row, const QVariant &tag)
{
    if (row < 0 || row >= rows())
        return;
    std::unique_ptr<QVariant> &held = d->rows[size_t(row)].tag;
    // An invalid value frees the tag, so an untagged row costs only a null pointer; an existing
    // tag is overwritten in place.
    if (!tag.isValid())
        held.reset();
    else if (held)
        *held = tag;
    else
        held = std::make_unique<QVariant>(tag);
}

bool GridModel::redraw() const
{
    return d->redraw;
}

// Turning redraw off only tells listeners. Turning it on resets the model once when anything
// changed meanwhile, then sends redrawChanged and any pending settings, current-cell and mark
// signals, in that order.
void GridModel::setRedraw(bool on)
{
    if (on == d->redraw)
        return;
    d->redraw = on;
    if (!on) {
        emit redrawChanged(false);
        return;
    }
    if (d->dirty) {
        d->dirty = false;
        beginResetModel();
        endResetModel();
    }
    emit redrawChanged(true);
    if (d->pendingSettings) {
        d->pendingSettings = false;
        emit viewSettingsChanged();
    }
    if (d->pendingCurrent) {
        d->pendingCurrent = false;
        emit currentCellChanged(d->row, d->col);
    }
    if (d->pendingMarks) {
        d->pendingMarks = false;
        emit rowMarksChanged();
    }
}

int GridModel::row() const
{
    return d->row;
}

void GridModel::setRow(int row)
{
    selectCell(row, d->col);
}

int GridModel::col() const
{
    return d->col;
}

void GridModel::setCol(int col)
{
    selectCell(d->row, col);
}

QString GridModel::currentText() const
{
    return text(d->row, d->col);
}

void GridModel::selectCell(int row, int col)
{
    // A position outside the grid is refused and the current cell stays.
    if (row < 0 || row >= rows() || col < 0 || col >= d->cols())
        return;
    // Selecting the current cell again sends nothing.
    if (row == d->row && col == d->col)
        return;
    d->row = row;
    d->col = col;
    if (d->redraw)
        emit currentCellChanged(row, col);
    else
        d->pendingCurrent = true;
}

bool GridModel::listBoxSelection() const
{
    return d->listBox;
}

void GridModel::setListBoxSelection(bool on)
{
    if (on == d->listBox)
        return;
    d->listBox = on;
    if (d->redraw)
        emit viewSettingsChanged();
    else
        d->pendingSettings = true;
}

bool GridModel::isSelected(int row) const
{
    if (row < 0 || row >= rows())
        return false;
    return d->rows[size_t(row)].marked;
}

void GridModel::setSelected(int row, bool marked)
{
    if (row < 0 || row >= rows())
        return;
    Row &r = d->rows[size_t(row)];
    if (r.marked == marked)
        return;
    r.marked = marked;
    if (d->redraw) {
        // All cells of the row are reported changed so a view repaints the mark; with no columns
        // only rowMarksChanged is sent.
        if (d->cols() > 0)
            emit dataChanged(createIndex(row, 0), createIndex(row, d->cols() - 1));
        emit rowMarksChanged();
    } else {
        d->dirty = true;
        // A mark change is both a repaint (dirty, so a reset later) and a pending rowMarksChanged.
        d->pendingMarks = true;
    }
}

bool GridModel::rowHidden(int row) const
{
    if (row < 0 || row >= rows())
        return false;
    return d->rows[size_t(row)].hidden;
}

void GridModel::setRowHidden(int row, bool hidden)
{
    if (row < 0 || row >= rows())
        return;
    Row &r = d->rows[size_t(row)];
    if (r.hidden == hidden)
        return;
    r.hidden = hidden;
    // All roles: a filtering view re-tests the row on a change without roles.
    if (d->redraw) {
        if (d->cols() > 0)
            emit dataChanged(createIndex(row, 0), createIndex(row, d->cols() - 1));
    } else {
        // While redraw is off, the hidden flag is seen by views only after the reset that
        // setRedraw(true) makes.
        d->dirty = true;
    }
}

bool GridModel::colHidden(int col) const
{
    if (col < 0 || col >= d->cols())
        return false;
    return d->columns[size_t(col)].hidden;
}

void GridModel::setColHidden(int col, bool hidden)
{
    if (col < 0 || col >= d->cols() || d->columns[size_t(col)].hidden == hidden)
        return;
    d->columns[size_t(col)].hidden = hidden;
    if (d->redraw)
        emit viewSettingsChanged();
    else
        d->pendingSettings = true;
}

// Exact whole-cell match. Example: if "A" sits in rows 2, 7 and 9, a search from row 3 returns 7
// and one from row 10 returns -1; a negative start searches from row 0.
int GridModel::findRow(const QString &text, int startRow, int col) const
{
    if (col < 0 || col >= d->cols())
        return -1;
    startRow = std::max(startRow, 0);
    if (startRow >= rows())
        return -1;
    auto index = d->indexes.find(col);
    // The first search of a column reads every row once; later searches and every cell change use
    // the kept index.
    if (index == d->indexes.end()) {
        ColumnIndex built;
        const int n = rows();
        for (int r = 0; r < n; ++r)
            indexInsert(built, d->cell(r, col), r);
        index = d->indexes.insert(col, built);
    }
    const auto match = index.value().constFind(text);
    if (match == index.value().constEnd())
        return -1;
    const std::vector<int> &found = match.value();
    const auto at = std::lower_bound(found.begin(), found.end(), startRow);
    return at == found.end() ? -1 : *at;
}

double GridModel::columnSum(int row1, int col1, int row2, int col2) const
{
    // Added exactly as DecimalNumber and turned into a double only at the end.
    return columnTotal(row1, col1, row2, col2).toDouble();
}

DecimalNumber GridModel::columnTotal(int row1, int col1, int row2, int col2) const
{
    // Corners may be given either way round and are clipped to the grid; on an empty grid row2
    // becomes -1 and the total is zero.
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, rows() - 1);
    col2 = std::min(col2, d->cols() - 1);
    DecimalNumber sum;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c)
            sum += DecimalNumber::fromText(d->cell(r, c));
    }
    return sum;
}

Qt::Alignment GridModel::colAlignment(int col) const
{
    if (col < 0 || col >= d->cols())
        return {};
    return d->columns[size_t(col)].alignment;
}

void GridModel::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= d->cols())
        return;
    d->columns[size_t(col)].alignment = alignment;
    if (d->redraw)
        emit viewSettingsChanged();
    else
        d->pendingSettings = true;
}

Qt::Alignment GridModel::fixedAlignment(int col) const
{
    if (col < 0 || col >= d->cols())
        return {};
    return d->columns[size_t(col)].fixedAlignment;
}

void GridModel::setFixedAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= d->cols())
        return;
    d->columns[size_t(col)].fixedAlignment = alignment;
    if (d->redraw)
        emit viewSettingsChanged();
    else
        d->pendingSettings = true;
}

int GridModel::colWidth(int col) const
{
    if (col < 0 || col >= d->cols())
        return 0;
    return d->columns[size_t(col)].width;
}

void GridModel::setColWidth(int col, int twips)
{
    if (col < 0 || col >= d->cols())
        return;
    d->columns[size_t(col)].width = std::max(twips, 0);
    if (d->redraw)
        emit viewSettingsChanged();
    else
        d->pendingSettings = true;
}

int GridModel::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return 0;
    return d->rows[size_t(row)].height;
}

void GridModel::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= rows())
        return;
    d->rows[size_t(row)].height = std::max(twips, 0);
    if (d->redraw)
        emit viewSettingsChanged();
    else
        d->pendingSettings = true;
}

void GridModel::autoSize(int firstCol, int lastCol, const QFont &font)
{
    if (firstCol > lastCol)
        std::swap(firstCol, lastCol);
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, d->cols() - 1);
    if (firstCol > lastCol)
        return;

    // QFontMetrics needs the font database of a GUI application.
    const bool canMeasure = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    const qreal dpi = Twips::screenDpi();
    std::vector<qreal> widest(size_t(lastCol - firstCol + 1), 0.0);
    std::optional<QFontMetricsF> metrics;
    if (canMeasure)
        metrics.emplace(font);
    for (const Row &row : d->rows) {
        // A row shorter than lastCol has only empty cells past its end, which add no width.
        const int last = std::min<int>(lastCol, row.cells.count() - 1);
        for (int c = firstCol; c <= last; ++c) {
            const QStringView text = row.cells.cell(c);
            if (text.isEmpty())
                continue;
            const qreal width =
                metrics ? metrics->horizontalAdvance(borrowed(text)) : estimatedWidth(text, font);
            qreal &w = widest[size_t(c - firstCol)];
            w = std::max(w, width);
        }
    }
    // Room for the cell's inner margins and the grid line on both sides.
    const qreal padding = 10.0 * dpi / 96.0;
    const bool wasOn = d->redraw;
    const bool hadPending = d->pendingSettings;
    // With redraw forced off, each setColWidth only marks settings pending instead of signalling
    // per column; redraw is restored afterwards and a single viewSettingsChanged is sent. When
    // redraw was off already, the pending flag the loop set stays for setRedraw(true).
    d->redraw = false;
    for (int c = firstCol; c <= lastCol; ++c)
        setColWidth(c, Twips::fromPixels(int(std::ceil(widest[size_t(c - firstCol)] + padding)), dpi));
    d->redraw = wasOn;
    if (wasOn) {
        d->pendingSettings = hadPending;
        emit viewSettingsChanged();
    }
}

void GridModel::clear()
{
    // Only texts are cleared: the row count, tags, heights, hidden flags, marks and column
    // settings stay.
    for (Row &row : d->rows)
        row.cells = CellRow();
    const int n = rows();
    for (auto it = d->indexes.begin(); it != d->indexes.end(); ++it) {
        ColumnIndex &index = it.value();
        index.clear();
        // Every row now has the empty text, so each index lists all rows 0 to n-1 under it.
        if (n > 0) {
            std::vector<int> &empty = index[QString()];
            empty.resize(size_t(n));
            std::iota(empty.begin(), empty.end(), 0);
        }
    }
    if (d->redraw) {
        if (n > 0 && d->cols() > 0)
            emit dataChanged(createIndex(0, 0), createIndex(n - 1, d->cols() - 1),
                             {Qt::DisplayRole, Qt::EditRole});
    } else {
        d->dirty = true;
    }
}

QByteArray GridModel::toCsv(qsizetype *replaced) const
{
    // The same text GridCsv::save writes, but encoded to the locale and returned rather than
    // written to a file.
    return TextCodec::toLocale(GridCsv::text(*this), replaced);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no cell has children.
    return parent.isValid() ? 0 : rows();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->cols();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // A view may ask with a stale index while redraw is off.
    if (!index.isValid() || index.row() >= rows() || index.column() >= d->cols())
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return d->rows[size_t(r)].cells.text(c);
    case Qt::TextAlignmentRole: {
        const Column &column = d->columns[size_t(c)];
        // Rows above fixedRows are headings: they take their own alignment, or are centred.
        if (r < d->fixedRows) {
            const Qt::Alignment a = column.fixedAlignment ? column.fixedAlignment : Qt::AlignCenter;
            return int(a);
        }
        if (column.alignment)
            return int(column.alignment);
        // With no column alignment set, text that parses as a number is right-aligned ("12.5") and
        // anything else, empty text included, is left-aligned ("abc").
        bool number = false;
        (void)d->cell(r, c).toDouble(&number);
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the text roles can be set; any in-range edit reports true, even when setText finds the
    // text unchanged.
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    if (index.row() >= rows() || index.column() >= d->cols())
        return false;
    setText(index.row(), index.column(), value.toString());
    return true;
}

} // namespace hof
