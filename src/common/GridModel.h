#pragma once

#include <QAbstractTableModel>
#include <QChar>
#include <QString>
#include <QVariant>

namespace hof {

// A grid of text cells: lists, work tables, the export list and the calendar
// are all one of these. Row 0 is normally the fixed heading row; data rows
// follow. Rows and columns count from 0, fixed ones included.
//
// It is a Qt table model, so a GridView (common/ui/GridView.h) shows it, but
// it needs no window: report builders fill and search grids headless.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    // Counts. A smaller count drops rows or columns at the end.
    int rows() const;
    void setRows(int rows);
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
    // Appends a row whose cells are given one by one (no splitting).
    void addRow(const QStringList &cells);
    void setClipSeparators(QChar column, QChar row);
    QChar clipColumnSeparator() const;
    QChar clipRowSeparator() const;

    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant &tag);

    // No change notifications while off; switching on repaints once.
    bool redraw() const;
    void setRedraw(bool on);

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

    // First row from startRow whose cell in col equals text exactly; -1 if
    // none. Kept fast for large grids by an index per searched column.
    int findRow(const QString &text, int startRow, int col) const;

    // Sum of the numeric values (NumberText::cellValue) of the cells in the
    // rectangle row1..row2 × col1..col2.
    double columnSum(int row1, int col1, int row2, int col2) const;

    // Cell alignment of a column (data rows) and of its heading (fixed rows).
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment fixedAlignment(int col) const;
    void setFixedAlignment(int col, Qt::Alignment alignment);

    // Sizes in twips; 0 means "the view decides".
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Widths of columns first..last fit their contents in the given font.
    void autoSize(int firstCol, int lastCol, const QFont &font);

    // All cells empty; counts stay.
    void clear();

    // Comma-separated text, one line per row, all rows and columns, cells
    // quoted per RFC 4180 when they hold a comma, quote or line break. The
    // text is written in the locale's character set. Throws Failure.
    void saveCsv(const QString &file) const;
    QByteArray toCsv() const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentCellChanged(int row, int col);
    void rowMarksChanged();

private:
    struct Private;
    Private *d;
};

} // namespace hof
