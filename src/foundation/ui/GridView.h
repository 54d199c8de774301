#pragma once

#include <QTableView>

namespace hof {

class GridModel;

// Shows a GridModel the way the program's grids look: the fixed rows as the
// column heading, data rows below it, hidden rows and columns left out,
// widths and heights from the model's twips, marked rows highlighted in
// list-box selection mode. The current cell is kept in step with the model
// both ways.
//
// Grid rows and columns in the signals are the model's, fixed rows counted.
class GridView : public QTableView
{
    Q_OBJECT
public:
    // Shows a grid of its own (grid()), parented to the view.
    explicit GridView(QWidget *parent = nullptr);
    // Shows the given grid; it is not owned.
    explicit GridView(GridModel *grid, QWidget *parent = nullptr);
    ~GridView() override;

    GridModel *grid() const;
    void setGrid(GridModel *grid);

    // The view index showing a grid cell (invalid when hidden or fixed), and
    // the grid cell a view index shows.
    QModelIndex viewIndex(int row, int col) const;
    int gridRow(const QModelIndex &viewIndex) const;

signals:
    // A click on a cell; the grid's current cell is already that cell and,
    // in list-box mode, the row's mark already toggled.
    void cellClicked(int row, int col);
    // A double click gives one cellClicked, then this.
    void cellDoubleClicked(int row, int col);
    // Every key pressed while the grid has the focus, before the grid acts on
    // it (Qt key code, e.g. Qt::Key_Return).
    void keyDown(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void attach(GridModel *grid);
    void applySettings();
    void applyRowHeights();
    void showCurrent();
    void onViewCurrentChanged(const QModelIndex &current);
    void onClicked(const QModelIndex &index);
    void onDoubleClicked(const QModelIndex &index);
    void toggleMark(int row);

    struct Private;
    Private *d;
};

} // namespace hof
