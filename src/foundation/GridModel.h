#pragma once

#include <QAbstractTableModel>
#include <QChar>
#include <QString>
#include <QVariant>
#include <memory>

class QFont;

namespace hof {

class DecimalNumber;

// A grid of text cells: lists, work tables, the export list and the calendar
// are all one of these. Row 0 is normally the fixed heading row; data rows
// follow. Rows and columns count from 0, fixed ones included.
//
// It is a Qt table model, so a GridView (common/ui/GridView.h) shows it, but
// it needs no window: report builders fill and search grids headless.
//
// A fresh grid has no rows and no columns, one fixed row and no fixed
// column; setting a header format or the row count creates the heading row.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    // Counts. A smaller count drops rows or columns at the end.
    int rows() const;
    void setRows(int rows);
    // Room for this many rows, so that a large grid filled row by row is
    // not moved as it grows.
    void reserveRows(int rows);
    int cols() const;
    void setCols(int cols);
    int fixedRows() const;
    void setFixedRows(int rows);
    int fixedCols() const;
    void setFixedCols(int cols);

    // Cell text; reading outside the grid gives empty text, writing outside
    // the grid is ignored.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);

    // Captions joined by "|", each may start with "<" (left), ">" (right) or
    // "^" (centre): sets the column count and fills row 0 (creating it when
    // the grid has no rows) and the heading alignment.
    void setFormatString(const QString &format);

    // New last row from a line split at the column separator (tab, or the
    // clip column separator when set); pieces beyond the column count are
    // dropped. An empty line adds an empty row.
    void addItem(const QString &line);
    // New last row from the first `length` characters of `line` (none when
    // negative, all when past its end) split at `separator`, pieces beyond
    // the column count dropped. The row keeps `line` itself, shared, until
    // one of its cells is written.
    void addLine(const QString &line, qsizetype length, QChar separator);
    // Appends a row whose cells are given one by one (no splitting).
    void addRow(const QStringList &cells);
    void setClipSeparators(QChar column, QChar row);
    QChar clipColumnSeparator() const;
    QChar clipRowSeparator() const;

    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant &tag);

    // No change notifications while off (no per-cell signals, so bulk loads
    // stay cheap); switching on resets attached views once.
    bool redraw() const;
    void setRedraw(bool on);

    // The current cell; a position outside the grid is refused. Shrinking the
    // grid moves it onto the last row or column.
    int row() const;
    void setRow(int row);
    int col() const;
    void setCol(int col);
    QString currentText() const;
    void selectCell(int row, int col);

    // List-box selection: a click toggles a row's mark.
    bool listBoxSelection() const;
    void setListBoxSelection(bool on);
    bool isSelected(int row) const;
    void setSelected(int row, bool marked);

    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);

    // First row from startRow (a negative start counts as 0) whose cell in
    // col equals text exactly; -1 if none. Kept fast for large grids by an
    // index per searched column, built on its first search and kept in step
    // with every later change.
    int findRow(const QString &text, int startRow, int col) const;

    // Sum of the numeric values (NumberText::cellValue) of the cells in the
    // rectangle row1..row2 × col1..col2.
    double columnSum(int row1, int col1, int row2, int col2) const;
    // The same sum, exact: the cells' decimal figures added without binary
    // rounding.
    DecimalNumber columnTotal(int row1, int col1, int row2, int col2) const;

    // Cell alignment of a column (data rows) and of its heading (fixed rows).
    // An empty data alignment is "general": numbers right, other text left;
    // an empty heading alignment shows centred. A "<", ">" or "^" in the
    // header format sets both.
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment fixedAlignment(int col) const;
    void setFixedAlignment(int col, Qt::Alignment alignment);

    // Sizes in twips; 0 means "the view decides".
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Widths of columns first..last fit their contents (all rows) in the
    // given font. Measured at the screen's logical resolution and stored in
    // twips at that resolution (Twips::fromPixels), so a view converting back
    // at the same resolution gets the measured pixels; on a normal desktop
    // that is 96 dpi, 15 twips a pixel. Without a GUI application the widths
    // are estimated from the font's point size.
    void autoSize(int firstCol, int lastCol, const QFont &font);

    // All cells empty; counts stay.
    void clear();

    // GridCsv::text in the locale's character set; *replaced gets how many
    // characters the set lacks (each written as "?").
    QByteArray toCsv(qsizetype *replaced = nullptr) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // Held back while redraw is off and sent once when it comes back on.
    void currentCellChanged(int row, int col);
    void rowMarksChanged();
    // Redraw switched; a view stops painting while off.
    void redrawChanged(bool on);
    // Column widths, hidden columns, row heights, alignment or the
    // list-box mode changed: a view re-applies its layout.
    void viewSettingsChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace hof
