/*
 * Arranges items in rows that wrap at the layout's width. One routine, arrange, both measures and
 * places: heightForWidth calls it without applying and setGeometry calls it with applying, so the
 * measured height always matches the real placement. The size hint asks for a single row and the
 * minimum size for the widest item. The layout owns its items and deletes them.
 */
#include "foundation/ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace hof {

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, so each is deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value returns nullptr for an index out of range, which QLayout expects.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Items never stretch; extra space stays at row ends.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // A measuring pass only: the zero height of the rect is not used.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest single item: everything else can go to a row of its own.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_hSpacing : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // Each row's items are centred on the row's height, as a box layout does.
    QList<QPair<QLayoutItem *, QRect>> row;
    auto finishRow = [&] {
        if (apply) {
            for (auto &[item, place] : row) {
                place.moveTop(y + (rowHeight - place.height()) / 2);
                item->setGeometry(place);
            }
        }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A row wraps only if it already holds an item, so an item wider than the area still gets
        // a row of its own. With the area at x 0 and width 100, a 60-wide item at x 50 would end
        // at 110 and moves to a new row.
        if (!row.isEmpty() && x + hint.width() > area.right() + 1) {
            finishRow();
            x = area.x();
            y += rowHeight + m_vSpacing;
            rowHeight = 0;
        }
        // The width is clamped to the area so a lone oversized item does not reach past the right
        // edge.
        row.append({item, QRect(QPoint(x, y), hint.boundedTo(QSize(area.width(), hint.height())))});
        x += hint.width() + m_hSpacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    finishRow();
    const QMargins m = contentsMargins();
    // y is the top of the last row, which already lies below the top margin; adding its height and
    // the bottom margin gives the height from rect's top. An empty layout gives just the two
    // margins.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace hof
