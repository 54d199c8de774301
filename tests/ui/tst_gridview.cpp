/*
 * Tests GridView, a table view showing a GridModel reached through view.grid(). The tests check
 * that: fixed heading rows become the horizontal header; hidden rows and columns drop out of the
 * shown model; twip sizes become pixels through Twips; list-box clicks toggle row marks; click and
 * key signals carry grid coordinates; the current cell syncs both ways. They also check that
 * changes made with redraw off reach the view only when redraw comes back on. Grid row numbers
 * count the heading row, so with one fixed row, grid row 1 is view row 0. viewIndex and gridRow
 * translate between the two numberings.
 */
#include "foundation/GridModel.h"
#include "foundation/Twips.h"
#include "foundation/ui/GridView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using hof::GridModel;
using hof::GridView;
using hof::Twips;

namespace {

// The store list as the main window sets it up: heading row, one id per row.
void fillStores(GridModel &grid, int count)
{
    // A single column whose heading text is the format string, so grid row 0 is the heading.
    grid.setFormatString(QStringLiteral("分店"));
    // Redraw is off during the load, so the view receives all rows at once when it is turned back
    // on.
    grid.setRedraw(false);
    for (int i = 1; i <= count; ++i)
        grid.addItem(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')));
    grid.setRedraw(true);
}

QPoint cellCentre(const GridView &view, int row, int col)
{
    // viewIndex maps grid coordinates to the view's model; with one heading row, grid row 2 lands
    // in view row 1.
    return view.visualRect(view.viewIndex(row, col)).center();
}

} // namespace

class TestGridView : public QObject
{
    Q_OBJECT
private slots:
    void twips_data();
    void twips();
    void screenDpiIsLogical();
    void headingAndDataRows();
    void hiddenRowsAndColumns();
    void sizesInTwips();
    void listBoxClickTogglesMark();
    void clickSetsCurrentCellFirst();
    void doubleClickIsOneClickThenDoubleClick();
    void keyDown();
    void currentCellBothWays();
    void redrawOffFreezesView();
    void layoutSurvivesReload();
    void headingFollowsEdits();
    void autoSizeFitsText();
};

void TestGridView::twips_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("pixels");

    // The rows follow pixels = twips * dpi / 1440. For example, 10905 * 96 / 1440 = 727, and -1440
    // twips at 96 dpi gives -96.
    QTest::newRow("inch at 96") << 1440 << 96.0 << 96;
    QTest::newRow("pixel at 96") << 15 << 96.0 << 1;
    QTest::newRow("window width at 96") << 10905 << 96.0 << 727;
    QTest::newRow("inch at 120") << 1440 << 120.0 << 120;
    QTest::newRow("rounds half up") << 375 << 96.0 << 25;
    QTest::newRow("negative") << -1440 << 96.0 << -96;
    QTest::newRow("zero") << 0 << 144.0 << 0;
}

void TestGridView::twips()
{
    QFETCH(int, twips);
    QFETCH(qreal, dpi);
    QFETCH(int, pixels);
    QCOMPARE(Twips::toPixels(twips, dpi), pixels);
    // Back from pixels, within half a pixel of the start.
    QVERIFY(qAbs(Twips::fromPixels(pixels, dpi) - twips) <= int(720 / dpi) + 1);
}

void TestGridView::screenDpiIsLogical()
{
    // The one-argument toPixels uses this logical dpi, which is why px() and the other
    // single-argument calls match the view.
    QCOMPARE(Twips::screenDpi(), QGuiApplication::primaryScreen()->logicalDotsPerInch());
    QCOMPARE(Twips::toPixels(2880), Twips::toPixels(2880, Twips::screenDpi()));
}

void TestGridView::headingAndDataRows()
{
    GridView view;
    GridModel &grid = *view.grid();
    // "|" separates columns and "\t" separates cells in addItem. A ">" prefix gives a
    // right-aligned heading; the unprefixed heading is centred.
    grid.setFormatString(QStringLiteral("類別編號|>類別說明"));
    grid.addItem(QStringLiteral("01\t主食"));
    grid.addItem(QStringLiteral("02\t湯品"));

    QAbstractItemModel *shown = view.model();
    QCOMPARE(shown->rowCount(), 2);
    QCOMPARE(shown->columnCount(), 2);
    // View row 0 holds grid row 1, the first data row.
    QCOMPARE(shown->index(0, 1).data().toString(), QStringLiteral("主食"));
    // An unshown widget never reports isVisible(), so isHidden() is the check that holds before
    // show().
    QVERIFY(view.horizontalHeader()->isVisible() || !view.isVisible());
    QVERIFY(!view.horizontalHeader()->isHidden());
    QCOMPARE(shown->headerData(0, Qt::Horizontal).toString(), QStringLiteral("類別編號"));
    QCOMPARE(shown->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
             int(Qt::AlignRight));
    QCOMPARE(shown->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
             int(Qt::AlignHCenter));
    QCOMPARE(view.gridRow(shown->index(1, 0)), 2);

    // A grid without fixed rows shows no heading and every row as data.
    grid.setFixedRows(0);
    // With no fixed rows, the header is hidden and the former heading row counts as data, so there
    // are 3 rows instead of 2.
    QVERIFY(view.horizontalHeader()->isHidden());
    QCOMPARE(shown->rowCount(), 3);
}

void TestGridView::hiddenRowsAndColumns()
{
    GridView view;
    GridModel &grid = *view.grid();
    grid.setFormatString(QStringLiteral("name|qty|KEY"));
    for (int i = 1; i <= 5; ++i)
        grid.addItem(QStringLiteral("item%1\t%1\tS-item%1").arg(i));
    // Grid rows 2 and 4 hold item2 and item4. The view keeps item1, item3 and item5, so view row 1
    // is item3, and a hidden row has no valid index.
    grid.setColHidden(2, true);
    grid.setRowHidden(2, true);
    grid.setRowHidden(4, true);

    QAbstractItemModel *shown = view.model();
    QVERIFY(view.isColumnHidden(2));
    QVERIFY(!view.isColumnHidden(1));
    QCOMPARE(shown->rowCount(), 3);
    QCOMPARE(shown->index(1, 0).data().toString(), QStringLiteral("item3"));
    QVERIFY(!view.viewIndex(4, 0).isValid());

    // Unhiding row 4 and the key column puts them back without a reload.
    grid.setRowHidden(4, false);
    grid.setColHidden(2, false);
    QCOMPARE(shown->rowCount(), 4);
    QVERIFY(!view.isColumnHidden(2));
}

void TestGridView::sizesInTwips()
{
    GridView view;
    GridModel &grid = *view.grid();
    grid.setFormatString(QStringLiteral("a|b|c"));
    grid.addItem(QStringLiteral("1\t2\t3"));
    grid.addItem(QStringLiteral("4\t5\t6"));
    const qreal dpi = Twips::screenDpi();

    // Widths are given in twips. A column without a width keeps the header's default section size.
    grid.setColWidth(0, 1600);
    grid.setColWidth(1, 600);
    QCOMPARE(view.columnWidth(0), Twips::toPixels(1600, dpi));
    QCOMPARE(view.columnWidth(1), Twips::toPixels(600, dpi));
    QCOMPARE(view.columnWidth(2), view.horizontalHeader()->defaultSectionSize());

    // Grid row 2 is view row 1. Grid row 0 is the heading, so its height sets the header height
    // instead.
    grid.setRowHeight(2, 900);
    QCOMPARE(view.rowHeight(1), Twips::toPixels(900, dpi));
    QCOMPARE(view.rowHeight(0), view.verticalHeader()->defaultSectionSize());
    grid.setRowHeight(0, 450);
    QCOMPARE(view.horizontalHeader()->height(), Twips::toPixels(450, dpi));

    // Settings made with redraw off arrive when it comes back on.
    grid.setRedraw(false);
    grid.setColWidth(2, 3000);
    grid.setRedraw(true);
    QCOMPARE(view.columnWidth(2), Twips::toPixels(3000, dpi));
}

void TestGridView::listBoxClickTogglesMark()
{
    GridView view;
    GridModel &grid = *view.grid();
    fillStores(grid, 5);
    // In list-box mode, each click toggles the row's mark instead of replacing the selection.
    grid.setListBoxSelection(true);
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 2, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 4, 0));
    QVERIFY(grid.isSelected(2));
    QVERIFY(grid.isSelected(4));
    QVERIFY(!grid.isSelected(1));
    QVERIFY(!grid.isSelected(3));

    // A marked row is drawn highlighted; an unmarked one is not.
    const QModelIndex marked = view.viewIndex(2, 0);
    const QModelIndex plain = view.viewIndex(3, 0);
    // A marked row reports the palette highlight as its background. An unmarked row returns an
    // invalid value, leaving the default look.
    QCOMPARE(marked.data(Qt::BackgroundRole).value<QBrush>(), view.palette().highlight());
    QVERIFY(!plain.data(Qt::BackgroundRole).isValid());

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 2, 0));
    QVERIFY(!grid.isSelected(2));
    QVERIFY(grid.isSelected(4));

    // Space toggles the current row as well.
    QTest::keyClick(&view, Qt::Key_Space);
    QVERIFY(grid.isSelected(2));
}

void TestGridView::clickSetsCurrentCellFirst()
{
    GridView view;
    GridModel &grid = *view.grid();
    grid.setFormatString(QStringLiteral("a|b"));
    grid.addItem(QStringLiteral("1\t2"));
    grid.addItem(QStringLiteral("3\t4"));
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QList<QStringList> seen;
    // The slot reads the grid while the signal is being emitted. Its record therefore shows
    // whether the current cell and the mark are set before cellClicked is emitted.
    connect(&view, &GridView::cellClicked, this, [&](int row, int col) {
        seen << QStringList{QString::number(row), QString::number(col), grid.currentText(),
                            QString::number(grid.isSelected(row))};
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 2, 1));
    QCOMPARE(seen.size(), 1);
    // Not in list-box mode: no mark.
    QCOMPARE(seen[0], (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("4"),
                                   QStringLiteral("0")}));

    grid.setListBoxSelection(true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 1, 0));
    QCOMPARE(seen.size(), 2);
    // In list-box mode, clicking grid row 1 reads "1" and the row is already marked when the
    // signal arrives.
    QCOMPARE(seen[1], (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                   QStringLiteral("1")}));
}

void TestGridView::doubleClickIsOneClickThenDoubleClick()
{
    GridView view;
    GridModel &grid = *view.grid();
    fillStores(grid, 3);
    grid.setListBoxSelection(true);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QStringList events;
    connect(&view, &GridView::cellClicked, this,
            [&](int row, int) { events << QStringLiteral("click %1").arg(row); });
    connect(&view, &GridView::cellDoubleClicked, this,
            [&](int row, int) { events << QStringLiteral("dblclick %1").arg(row); });
    // Grid row 3 holds "A03".
    const QPoint at = cellCentre(view, 3, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    // A real double click: press, release, then the double-click press and
    // its release (QTest sends only the double-click event itself).
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
    // Only one click is recorded, so the double-click press does not emit a second cellClicked.
    // Row 3, marked by the single click, must stay marked rather than toggle back.
    QCOMPARE(events, (QStringList{QStringLiteral("click 3"), QStringLiteral("dblclick 3")}));
    QVERIFY(grid.isSelected(3));
}

void TestGridView::keyDown()
{
    GridView view;
    fillStores(*view.grid(), 3);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Both Return and Down must emit keyDown, with the key code as the first argument.
    QSignalSpy keys(&view, &GridView::keyDown);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys[0][0].toInt(), int(Qt::Key_Return));
    QCOMPARE(keys[1][0].toInt(), int(Qt::Key_Down));
}

void TestGridView::currentCellBothWays()
{
    GridView view;
    GridModel &grid = *view.grid();
    grid.setFormatString(QStringLiteral("a|b"));
    for (int i = 0; i < 5; ++i)
        grid.addItem(QStringLiteral("%1\tx").arg(i));

    // A cell chosen through the model must become both the view's current index and its selection.
    grid.selectCell(3, 1);
    QCOMPARE(view.currentIndex(), view.viewIndex(3, 1));
    QVERIFY(view.selectionModel()->isSelected(view.viewIndex(3, 1)));

    // The other direction: moving the view's current index updates the grid's row and col.
    view.setCurrentIndex(view.viewIndex(4, 0));
    QCOMPARE(grid.row(), 4);
    QCOMPARE(grid.col(), 0);

    // Loading with redraw off and making row 1 current, as the loader does.
    grid.setRedraw(false);
    // setRows(1) keeps only the heading row before the reload.
    grid.setRows(1);
    for (int i = 0; i < 3; ++i)
        grid.addItem(QStringLiteral("n%1\ty").arg(i));
    grid.setRedraw(true);
    // The current row is set after redraw is back on, and must land on the first reloaded row,
    // "n0".
    grid.setRow(1);
    QCOMPARE(view.currentIndex(), view.viewIndex(1, 0));
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("n0"));
}

void TestGridView::redrawOffFreezesView()
{
    GridView view;
    GridModel &grid = *view.grid();
    fillStores(grid, 2);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // While redraw is off, view updates are disabled and the view keeps its old two rows, even
    // after processEvents.
    grid.setRedraw(false);
    QVERIFY(!view.updatesEnabled());
    for (int i = 0; i < 1000; ++i)
        grid.addItem(QStringLiteral("B%1").arg(i));
    grid.setText(1, 0, QStringLiteral("changed"));
    // setRows(500) cuts the 1003 rows down to 500, including the heading. That leaves 499 data
    // rows in the view once redraw returns. Row 1, edited before the cut, keeps "changed".
    grid.setRows(500);
    QCoreApplication::processEvents();
    QCOMPARE(view.model()->rowCount(), 2); // the view has not seen the load yet

    grid.setRedraw(true);
    QVERIFY(view.updatesEnabled());
    QCOMPARE(view.model()->rowCount(), 499);
    QCOMPARE(view.viewIndex(1, 0).data().toString(), QStringLiteral("changed"));
}

// The work grids keep their hidden key column and widths through every
// reload, which comes back to the view as one reset.
void TestGridView::layoutSurvivesReload()
{
    GridView view;
    GridModel &grid = *view.grid();
    grid.setFormatString(QStringLiteral("name|qty|KEY"));
    grid.setColHidden(2, true);
    grid.setColWidth(0, 1600);
    grid.setRowHeight(1, 600);
    grid.addItem(QStringLiteral("a\t1\tS-a"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    grid.setRedraw(false);
    // This clears the data rows and keeps the heading, the same reload pattern that the view
    // receives as one reset.
    grid.setRows(grid.fixedRows());
    for (int i = 0; i < 50; ++i)
        grid.addItem(QStringLiteral("item%1\t%1\tS-item%1").arg(i));
    grid.setRedraw(true);
    QVERIFY(view.isColumnHidden(2));
    QCOMPARE(view.columnWidth(0), Twips::toPixels(1600));
    // The row height set on grid row 1 before the reload is not kept; only the hidden column and
    // the column widths survive.
    QCOMPARE(view.rowHeight(0), view.verticalHeader()->defaultSectionSize());

    grid.setRowHeight(3, 600);
    // Removing the fixed row turns grid row 3 into view row 3. The hidden column, the width and
    // the new row height must all survive this change as well.
    grid.setFixedRows(0);
    QVERIFY(view.isColumnHidden(2));
    QCOMPARE(view.columnWidth(0), Twips::toPixels(1600));
    QCOMPARE(view.rowHeight(3), Twips::toPixels(600));
}

void TestGridView::headingFollowsEdits()
{
    GridView view;
    GridModel &grid = *view.grid();
    grid.setFormatString(QStringLiteral("^週日|^週一"));
    // A heading cell edited through setText must emit exactly one headerDataChanged, and the
    // header must show the new text.
    QSignalSpy header(view.model(), &QAbstractItemModel::headerDataChanged);
    grid.setText(0, 1, QStringLiteral("Mon"));
    QCOMPARE(header.size(), 1);
    QCOMPARE(view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mon"));
}

void TestGridView::autoSizeFitsText()
{
    GridView view;
    GridModel &grid = *view.grid();
    grid.setFormatString(QStringLiteral("編號|主料"));
    grid.addItem(QStringLiteral("1\t牛肉"));
    grid.addItem(QStringLiteral("2\t特級冷凍去骨雞腿排"));
    const QFont font = view.font();
    grid.autoSize(0, 1, font);

    const QFontMetrics metrics(font);
    const int needed = metrics.horizontalAdvance(QStringLiteral("特級冷凍去骨雞腿排"));
    // After autoSize, column 1 must fit its longest text, measured with the view's font, with at
    // most 20 pixels to spare.
    QVERIFY(view.columnWidth(1) >= needed);
    QVERIFY(view.columnWidth(1) <= needed + 20);
    QVERIFY(view.columnWidth(0) < view.columnWidth(1));
    // Stored in twips at the screen's logical resolution.
    QCOMPARE(Twips::toPixels(grid.colWidth(1)), view.columnWidth(1));
}

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
