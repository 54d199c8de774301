/*
 * Shows a GridModel in a QTableView through a private proxy. The proxy hides the fixed rows and
 * hidden rows, shows the fixed rows' texts as a multi-line heading, and colours marked rows and
 * fixed columns. The view turns the grid's twips sizes into pixels and keeps its current cell and
 * the grid's current cell in step both ways; the syncing flag stops each side from echoing the
 * other's update. Clicks, double clicks and keys are emitted as signals in grid row and column
 * numbers, and in list-box mode a click or Space toggles a row's mark.
 */
#include "foundation/ui/GridView.h"

#include "foundation/GridModel.h"
#include "foundation/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace hof {

namespace {

// Between the grid and the view: leaves out the fixed rows (they become the
// heading) and the hidden rows, and colours marked rows and fixed columns.
class GridViewProxy : public QSortFilterProxyModel
{
public:
    // The view is kept to read its palette for row and column colours.
    GridViewProxy(QWidget *view) : QSortFilterProxyModel(view), m_view(view) {}

    void setGrid(GridModel *grid)
    {
        // Connections to the previous grid are dropped so its changes no longer reach this proxy.
        if (m_grid)
            disconnect(m_grid, nullptr, this, nullptr);
        m_grid = grid;
        setSourceModel(grid);
        if (grid) {
            // Heading texts live in the grid's fixed rows, which the proxy
            // filters out, so their changes are passed on as header changes.
            connect(grid, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                        // Only changes that start in a fixed row can touch the heading.
                        if (m_grid && topLeft.row() < m_grid->fixedRows())
                            emit headerDataChanged(Qt::Horizontal, topLeft.column(), bottomRight.column());
                    });
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (!m_grid || orientation != Qt::Horizontal)
            return QSortFilterProxyModel::headerData(section, orientation, role);
        switch (role) {
        case Qt::DisplayRole: {
            QStringList lines;
            // The min covers a grid that has fewer rows than fixed rows. With two fixed rows,
            // column c's heading is row 0's text, a line break, then row 1's text.
            const int fixed = std::min(m_grid->fixedRows(), m_grid->rows());
            for (int r = 0; r < fixed; ++r)
                lines << m_grid->text(r, section);
            return lines.join(QLatin1Char('\n'));
        }
        case Qt::TextAlignmentRole: {
            const Qt::Alignment a = m_grid->fixedAlignment(section);
            // A zero alignment means the grid set none, so the heading is centred.
            return int(a ? a : Qt::AlignCenter);
        }
        default:
            return QVariant();
        }
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (m_grid && index.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
            const QModelIndex source = mapToSource(index);
            const QPalette palette = m_view->palette();
            // A marked row's colours take precedence over the fixed column colours.
            if (m_grid->isSelected(source.row()))
                return role == Qt::BackgroundRole ? palette.highlight() : palette.highlightedText();
            if (source.column() < m_grid->fixedCols())
                return role == Qt::BackgroundRole ? palette.button() : palette.buttonText();
            return QVariant();
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        // With no grid no rows pass, so the view is empty.
        return m_grid && sourceRow >= m_grid->fixedRows() && !m_grid->rowHidden(sourceRow);
    }

private:
    QWidget *m_view;
    // QPointer turns null if the grid is destroyed, so the checks above fall back to default data.
    QPointer<GridModel> m_grid;
};

} // namespace

struct GridView::Private
{
    GridViewProxy *proxy = nullptr;
    QPointer<GridModel> grid;
    // The grid built when none is given; as the view's child it is deleted with the view.
    GridModel *own = nullptr;
    // Set while one side of the current cell is copied to the other.
    bool syncing = false;
};

// Delegates to the main constructor, which builds a grid of its own.
GridView::GridView(QWidget *parent) : GridView(nullptr, parent) {}

GridView::GridView(GridModel *grid, QWidget *parent) : QTableView(parent), d(new Private)
{
    d->proxy = new GridViewProxy(this);
    setModel(d->proxy);
    // Cells are shown only; the view never edits them.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // The pixel height for rows whose twips height is 0; the 6 px adds room around the font's
    // text.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // A minimum of 1 lets very small twips heights and widths take effect.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onViewCurrentChanged(current); });
    connect(this, &QAbstractItemView::clicked, this, &GridView::onClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, &GridView::onDoubleClicked);
    // A reset (redraw back on, fixed rows changed) renews the header's
    // sections, so the grid's layout is laid on them again.
    connect(d->proxy, &QAbstractItemModel::modelReset, this, [this] {
        applySettings();
        showCurrent();
    });

    // The view always starts with a grid, so grid() is not null until setGrid(nullptr).
    if (!grid) {
        d->own = new GridModel(this);
        grid = d->own;
    }
    attach(grid);
}

GridView::~GridView()
{
    // Disconnecting before d is freed keeps grid signals from reaching a half-destroyed view.
    if (d->grid)
        disconnect(d->grid, nullptr, this, nullptr);
    delete d;
}

GridModel *GridView::grid() const
{
    return d->grid;
}

void GridView::setGrid(GridModel *grid)
{
    // Attaching the same grid again would repeat its connections.
    if (grid == d->grid)
        return;
    attach(grid);
}

void GridView::attach(GridModel *grid)
{
    // Connections to the old grid go first, so only one grid drives the view.
    if (d->grid)
        disconnect(d->grid, nullptr, this, nullptr);
    d->grid = grid;
    d->proxy->setGrid(grid);
    // With no grid the proxy passes no rows and the view stays empty.
    if (!grid)
        return;
    connect(grid, &GridModel::redrawChanged, this, [this](bool on) {
        // No painting while the grid is being filled; switching back on
        // repaints the whole view once.
        setUpdatesEnabled(on);
    });
    connect(grid, &GridModel::viewSettingsChanged, this, &GridView::applySettings);
    connect(grid, &GridModel::currentCellChanged, this, &GridView::showCurrent);
    // The view starts with the grid's current redraw state, so painting stays off for a grid that
    // is being filled.
    setUpdatesEnabled(grid->redraw());
    applySettings();
    showCurrent();
}

QModelIndex GridView::viewIndex(int row, int col) const
{
    if (!d->grid)
        return QModelIndex();
    // A fixed or hidden grid row has no view row and maps to an invalid index.
    return d->proxy->mapFromSource(d->grid->index(row, col));
}

int GridView::gridRow(const QModelIndex &viewIndex) const
{
    const QModelIndex source = d->proxy->mapToSource(viewIndex);
    // Gives -1 for an index the proxy cannot map.
    return source.isValid() ? source.row() : -1;
}

void GridView::applySettings()
{
    GridModel *grid = d->grid;
    if (!grid)
        return;
    const qreal dpi = Twips::screenDpi();

    horizontalHeader()->setVisible(grid->fixedRows() > 0);
    int headingTwips = 0;
    // The heading's height is the sum of the fixed rows' twips heights; at 96 dpi two rows of 300
    // twips give 40 px.
    for (int r = 0; r < std::min(grid->fixedRows(), grid->rows()); ++r)
        headingTwips += grid->rowHeight(r);
    if (headingTwips > 0) {
        horizontalHeader()->setFixedHeight(Twips::toPixels(headingTwips, dpi));
    } else {
        // Without fixed row heights, the earlier fixed height is released so the header can size
        // itself.
        horizontalHeader()->setMinimumHeight(0);
        horizontalHeader()->setMaximumHeight(QWIDGETSIZE_MAX);
    }

    const int defaultWidth = horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < grid->cols(); ++c) {
        const int twips = grid->colWidth(c);
        // A 0 twips width takes the header's default section width.
        const int width = twips > 0 ? Twips::toPixels(twips, dpi) : defaultWidth;
        // Setting only changed widths avoids a relayout for each column.
        if (columnWidth(c) != width)
            setColumnWidth(c, width);
        setColumnHidden(c, grid->colHidden(c));
    }

    // Marks are the selection in list-box mode; the view's own selection
    // would only compete with them.
    setSelectionMode(grid->listBoxSelection() ? QAbstractItemView::NoSelection
                                              : QAbstractItemView::SingleSelection);
    // A row the view had selected before the switch must not look marked.
    if (grid->listBoxSelection())
        clearSelection();
    applyRowHeights();
    horizontalHeader()->viewport()->update();
    viewport()->update();
}

void GridView::applyRowHeights()
{
    GridModel *grid = d->grid;
    if (!grid)
        return;
    const qreal dpi = Twips::screenDpi();
    const int defaultHeight = verticalHeader()->defaultSectionSize();
    const int count = d->proxy->rowCount();
    for (int r = 0; r < count; ++r) {
        // Heights are looked up by grid row, because fixed and hidden rows shift the numbering:
        // with one fixed row, view row 0 is grid row 1.
        const int twips = grid->rowHeight(gridRow(d->proxy->index(r, 0)));
        const int height = twips > 0 ? Twips::toPixels(twips, dpi) : defaultHeight;
        if (rowHeight(r) != height)
            setRowHeight(r, height);
    }
}

void GridView::showCurrent()
{
    GridModel *grid = d->grid;
    // While redraw is off the current cell is not shown; the reset handler shows it later. While
    // syncing, the change came from the view itself.
    if (!grid || d->syncing || !grid->redraw())
        return;
    const QModelIndex index = viewIndex(grid->row(), grid->col());
    // A current cell in a fixed or hidden row has no view cell, so the view stays where it was.
    if (!index.isValid())
        return;
    d->syncing = true;
    // In list-box mode the current cell moves without selecting anything, so that marks stay the
    // only selection.
    const auto flags =
        grid->listBoxSelection() ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(index, flags);
    d->syncing = false;
}

void GridView::onViewCurrentChanged(const QModelIndex &current)
{
    // Changes made by showCurrent are ignored, so the grid is not set back to the cell it already
    // holds.
    if (d->syncing || !d->grid || !current.isValid())
        return;
    const QModelIndex source = d->proxy->mapToSource(current);
    d->syncing = true;
    // If the grid answers with currentCellChanged, syncing makes showCurrent return at once.
    d->grid->selectCell(source.row(), source.column());
    d->syncing = false;
}

void GridView::toggleMark(int row)
{
    // Only non-fixed rows in list-box mode take marks.
    if (d->grid && d->grid->listBoxSelection() && row >= d->grid->fixedRows())
        d->grid->setSelected(row, !d->grid->isSelected(row));
}

void GridView::onClicked(const QModelIndex &index)
{
    if (!d->grid || !index.isValid())
        return;
    const QModelIndex source = d->proxy->mapToSource(index);
    // The grid's current cell is set before the mark is toggled and the signal is emitted, so
    // handlers see the clicked cell as current.
    d->syncing = true;
    d->grid->selectCell(source.row(), source.column());
    d->syncing = false;
    toggleMark(source.row());
    emit cellClicked(source.row(), source.column());
}

void GridView::onDoubleClicked(const QModelIndex &index)
{
    if (!d->grid || !index.isValid())
        return;
    const QModelIndex source = d->proxy->mapToSource(index);
    emit cellDoubleClicked(source.row(), source.column());
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Every key is emitted first, Space included, before any handling.
    emit keyDown(event->key());
    // The keyboard way to toggle a mark, as a list box offers.
    if (event->key() == Qt::Key_Space && d->grid && d->grid->listBoxSelection()) {
        toggleMark(d->grid->row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace hof
