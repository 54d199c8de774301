// Layout rules of the report document and the preview's page stamping and
// export list. Fonts need a GUI application (offscreen), hence QTEST_MAIN.

#include "foundation/Clock.h"
#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"

#include "RecordingUi.h"
#include "ReportTables.h"
#include "TestEnv.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace hof;

namespace {

// 17 column widths in twips: 1600 + 7×600 + 8×700 + 800 = 12200, the width the shading and
// centring tests expect. The '<' and '>' prefixes pick left or right cell alignment.
const QString kFormat =
    QStringLiteral("<1600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>700|>700|>800|>700|>700|>700;");
const QString kCaption = QStringLiteral(
    "項目名稱|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|金額|招待|金額|銷售|金額|庫存|金額|盤盈虧");
const QColor kYellow = vbColor(0x0000FFFF);

// Builds one data row of 17 cells: the item name, then i×1 … i×16. For example, dataRow(2) is
// "品項2|2|4|…|32;".
QString dataRow(int i)
{
    QString line = QStringLiteral("品項%1").arg(i);
    for (int c = 1; c < 17; ++c)
        line += QLatin1Char('|') + QString::number(i * c);
    return line + QLatin1Char(';');
}

// A landscape document set up as the reports set it up.
void startReport(ReportDocument &doc)
{
    test::StartReportTables(doc);
}

// The single-day report's table: a yellow caption row opening it, then every
// row with the caption as heading and the continue flag.
void singleDayTable(ReportDocument &doc, int rows)
{
    doc.addTable(kFormat, QString(), kCaption, QColor(), kYellow, true);
    for (int i = 1; i <= rows; ++i)
        doc.addTable(kFormat, kCaption, dataRow(i), kYellow, QColor(), true);
}

// Collects the runs on one page, counted from 1, whose text matches exactly; a run holding more or
// less text is not matched.
std::vector<ReportDocument::TextRunInfo> runsWithText(const ReportDocument &doc, int page,
                                                      const QString &text)
{
    std::vector<ReportDocument::TextRunInfo> out;
    for (const auto &run : doc.textRuns(page))
        if (run.text == text)
            out.push_back(run);
    return out;
}

int countText(const ReportDocument &doc, int page, const QString &text)
{
    return int(runsWithText(doc, page, text).size());
}

} // namespace

class TestReportDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void vbColourBytes();
    void textAlignment_data();
    void textAlignment();
    void leftTextAdvancesHorizontalPosition();
    void paragraphMovesDownAndWraps();
    void paragraphBreaksPage();
    void tableColumnsAndCellAlignment();
    void tableFollowsTextAlignment_data();
    void tableFollowsTextAlignment();
    void tableShading();
    void continuedRowsShareBorders();
    void headingRepeatsOnContinuationPages();
    void newTableWithHeaderPrintsIt();
    void continueAfterMoveStartsNewTable();
    void separatorsSplitCells();
    void longCellWrapsAndRowGrows();
    void rowsNeverCrossBottomMargin();
    void pageColumns();
    void overlayDrawsOnFinishedPage();
    void startDocDiscardsOldDocument();
    void pictureKeepsItsSize();

    void resetPageSettings();
    void resetPageExportColumns_data();
    void resetPageExportColumns();
    void addFGLine_data();
    void addFGLine();
    void addFGLineFollowsSeparators();
    void exportListKeepsOrderAcrossLooks();
    void exportListWritesLeaveTheDocument();
    void aNewReportRunDropsTheLastReport();
    void exportedOnlyReportLaysOutNoPages();
    void stampedHeaderAndFooter();
    void onePageFooter();
    void logoFallsBackToBuiltIn_data();
    void logoFallsBackToBuiltIn();
    void configuredLogoIsDrawn();

private:
    test::TestInstall *m_install = nullptr;
};

// Fixes the clock so the print time stamped by the preview is predictable in
// stampedHeaderAndFooter.
void TestReportDocument::initTestCase()
{
    m_install = new test::TestInstall;
    setClockForTesting(QDateTime(QDate(2024, 5, 20), QTime(14, 5, 9)));
}

// The colour value keeps red in the lowest byte, then green, then blue. For example, 0x00123456
// gives red 0x56, green 0x34 and blue 0x12.
void TestReportDocument::vbColourBytes()
{
    QCOMPARE(vbColor(0x0000FFFF), QColor(255, 255, 0));
    QCOMPARE(vbColor(0x00800000), QColor(0, 0, 128));
    QCOMPARE(vbColor(0x00123456), QColor(0x56, 0x34, 0x12));
}

// Alignment codes 0–2 hang the text below the current position, while 6–8 put its baseline on it.
// The horizontal part is left, centre or right between the margins.
void TestReportDocument::textAlignment_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("horizontal"); // 0 left, 1 centre, 2 right
    QTest::addColumn<bool>("baseline");
    QTest::newRow("0 left hanging") << 0 << 0 << false;
    QTest::newRow("1 centre hanging") << 1 << 1 << false;
    QTest::newRow("2 right hanging") << 2 << 2 << false;
    QTest::newRow("6 left baseline") << 6 << 0 << true;
    QTest::newRow("7 centre baseline") << 7 << 1 << true;
    QTest::newRow("8 right baseline") << 8 << 2 << true;
}

void TestReportDocument::textAlignment()
{
    QFETCH(int, align);
    QFETCH(int, horizontal);
    QFETCH(bool, baseline);
    ReportDocument doc;
    doc.setMargins(1000, 1200, 1500, 1000);
    doc.setFont(QStringLiteral("標楷體"), 12, false);
    doc.startDoc();
    doc.setTextAlign(align);
    doc.setCurrentX(3000);
    doc.setCurrentY(5000);
    const QString text = QStringLiteral("分店進銷存日報表");
    doc.text(text);
    QCOMPARE(doc.currentY(), 5000); // text never moves down
    const auto runs = runsWithText(doc, 1, text);
    QCOMPARE(runs.size(), size_t(1));
    const auto &r = runs.front();
    // With margins 1000 left and 1500 right, centred text must centre on (1000 + right) / 2.
    // Right-aligned text must end at right; one twip of rounding is allowed.
    const int right = doc.pageWidth() - 1500;
    QVERIFY(r.width > 0);
    switch (horizontal) {
    case 0:
        QCOMPARE(r.x, 3000);
        break;
    case 1:
        QVERIFY(std::abs((r.x + r.width / 2) - (1000 + right) / 2) <= 1);
        break;
    default:
        QVERIFY(std::abs(r.x + r.width - right) <= 1);
    }
    if (baseline) {
        QCOMPARE(r.baseline, 5000);
    } else {
        // The text hangs below the position: its baseline is one ascent lower.
        QVERIFY(r.baseline > 5000 + 200);
        QVERIFY(r.baseline < 5000 + doc.lineHeight());
    }
}

// Left-aligned text moves currentX to the end of what it drew, so the next text continues on the
// same line.
void TestReportDocument::leftTextAdvancesHorizontalPosition()
{
    ReportDocument doc;
    doc.startDoc();
    doc.setTextAlign(ReportDocument::taLeftBaseline);
    doc.setCurrentX(2000);
    doc.text(QStringLiteral("程式編號:"));
    const int after = doc.currentX();
    QVERIFY(after > 2000);
    doc.text(QStringLiteral("HOF0318"));
    const auto runs = runsWithText(doc, 1, QStringLiteral("HOF0318"));
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs.front().x, after);
}

// A paragraph starts at the top margin and moves currentY down one lineHeight for each line it
// takes.
void TestReportDocument::paragraphMovesDownAndWraps()
{
    ReportDocument doc;
    doc.setMargins(1440, 1200, 1440, 1000);
    doc.setFont(QStringLiteral("標楷體"), 12, false);
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.startDoc();
    QCOMPARE(doc.currentY(), 1200);
    doc.paragraph(QStringLiteral("分店：A001,A002"));
    const int line = doc.lineHeight();
    QCOMPARE(doc.currentY(), 1200 + line);
    QCOMPARE(runsWithText(doc, 1, QStringLiteral("分店：A001,A002")).front().x, 1440);

    // A paragraph wider than the page wraps at the right margin, Chinese
    // text between any two characters.
    QString longText;
    for (int i = 0; i < 80; ++i)
        longText += QStringLiteral("店");
    const int y = doc.currentY();
    doc.paragraph(longText);
    // The number of lines is read from how far currentY moved; each run must end inside the right
    // margin, and the run lengths must add up to all 80 characters.
    const int lines = (doc.currentY() - y) / line;
    QVERIFY2(lines >= 2, qPrintable(QString::number(lines)));
    const int right = doc.pageWidth() - 1440;
    int chars = 0;
    for (const auto &r : doc.textRuns(1)) {
        if (!r.text.startsWith(QStringLiteral("店")))
            continue;
        QVERIFY(r.x + r.width <= right);
        chars += int(r.text.size());
    }
    QCOMPARE(chars, 80);
}

void TestReportDocument::paragraphBreaksPage()
{
    ReportDocument doc;
    doc.setMargins(720, 1200, 720, 1000);
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.startDoc();
    // Places the position 10 twips above the bottom margin, so the paragraph cannot fit. It must
    // move to page 2 and hang from the top margin there.
    doc.setCurrentY(doc.pageHeight() - 1000 - 10);
    doc.paragraph(QStringLiteral("報廢耗損率：0%"));
    QCOMPARE(doc.pageCount(), 2);
    const auto runs = runsWithText(doc, 2, QStringLiteral("報廢耗損率：0%"));
    QCOMPARE(runs.size(), size_t(1));
    QVERIFY(runs.front().baseline > 1200 && runs.front().baseline < 1200 + doc.lineHeight());
}

// Cell widths add up from the left margin: 720 + 1600 = 2320, then + 600 = 2920, + 1000 = 3920, +
// 800 = 4720. '<' and '>' align left and right, '^' centres, and no prefix aligns left. Cell text
// is inset by kCellPadX from the grid line it follows.
void TestReportDocument::tableColumnsAndCellAlignment()
{
    ReportDocument doc;
    doc.setMargins(720, 1200, 720, 1000);
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    doc.startDoc();
    doc.addTable(QStringLiteral("<1600|>600|^1000|800;"), QString(), QStringLiteral("左|12|中|無;"));
    const auto grids = doc.grids(1);
    QCOMPARE(grids.size(), size_t(1));
    QCOMPARE(grids[0].xs, (std::vector<int>{720, 2320, 2920, 3920, 4720}));
    QCOMPARE(grids[0].ys.size(), size_t(2));
    QCOMPARE(grids[0].ys.front(), 1200);
    const int rowBottom = grids[0].ys.back();
    // After a table, currentY rests on the bottom line of its last row.
    QCOMPARE(doc.currentY(), rowBottom);

    const auto left = runsWithText(doc, 1, QStringLiteral("左")).front();
    QCOMPARE(left.x, 720 + ReportDocument::kCellPadX);
    const auto right = runsWithText(doc, 1, QStringLiteral("12")).front();
    QVERIFY(std::abs(right.x + right.width - (2920 - ReportDocument::kCellPadX)) <= 1);
    const auto centre = runsWithText(doc, 1, QStringLiteral("中")).front();
    QVERIFY(std::abs(centre.x + centre.width / 2 - (2920 + 3920) / 2) <= 1);
    const auto plain = runsWithText(doc, 1, QStringLiteral("無")).front();
    QCOMPARE(plain.x, 3920 + ReportDocument::kCellPadX);
    // Every text stands inside its row.
    for (const auto &r : doc.textRuns(1))
        QVERIFY(r.baseline > 1200 && r.baseline < rowBottom);
}

// The table is 2500 + 700 + 1100 = 4300 wide. Centred, it starts at 720 + (11186 − 720 − 4300) / 2
// = 720 + 3083 = 3803; aligned right, at 11186 − 4300 = 6886. Only the horizontal part of the
// alignment code matters.
void TestReportDocument::tableFollowsTextAlignment_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("expectedLeft");
    // Portrait A4 is 11906 twips wide; margins 720 leave 720..11186.
    QTest::newRow("left") << int(ReportDocument::taLeftTop) << 720;
    QTest::newRow("centre") << int(ReportDocument::taCenterTop) << 720 + (11186 - 720 - 4300) / 2;
    QTest::newRow("right") << int(ReportDocument::taRightBaseline) << 11186 - 4300;
}

void TestReportDocument::tableFollowsTextAlignment()
{
    QFETCH(int, align);
    QFETCH(int, expectedLeft);
    ReportDocument doc;
    doc.setMargins(720, 1200, 720, 1000);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    doc.startDoc();
    QCOMPARE(doc.pageWidth(), 11906);
    doc.setTextAlign(align);
    doc.addTable(QStringLiteral("2500|>700|>1100;"), QString(), QStringLiteral("物料(編號)|單位|總用量;"));
    QCOMPARE(doc.grids(1).front().xs.front(), expectedLeft);
    QCOMPARE(doc.grids(1).front().xs.back(), expectedLeft + 4300);
}

// Three data rows still give only one fill, since the heading is not printed again while the table
// continues.
void TestReportDocument::tableShading()
{
    ReportDocument doc;
    startReport(doc);
    singleDayTable(doc, 3);
    const auto fills = doc.fills(1);
    // Only the caption row is shaded; the rows passed with a yellow header are not.
    QCOMPARE(fills.size(), size_t(1));
    QCOMPARE(fills[0].color, QColor(255, 255, 0));
    QCOMPARE(fills[0].rect.width(), 12200);
    const auto grid = doc.grids(1).front();
    QCOMPARE(fills[0].rect.top(), grid.ys[0]);
    QCOMPARE(fills[0].rect.left(), grid.xs.front());
    QCOMPARE(fills[0].rect.top() + fills[0].rect.height(), grid.ys[1]);
    // The table is centred on the landscape page.
    QCOMPARE(grid.xs.front(), 720 + (16838 - 1440 - 12200) / 2);
}

// Caption plus five rows make six rows, so there are 7 horizontal lines; 17 columns have 18
// vertical lines.
void TestReportDocument::continuedRowsShareBorders()
{
    ReportDocument doc;
    startReport(doc);
    singleDayTable(doc, 5);
    // One grid block: six rows, each border shared with the next row.
    const auto grids = doc.grids(1);
    QCOMPARE(grids.size(), size_t(1));
    QCOMPARE(grids[0].ys.size(), size_t(7));
    QCOMPARE(grids[0].xs.size(), size_t(18));
    QCOMPARE(countText(doc, 1, QStringLiteral("項目名稱")), 1);
}

// 200 continued rows run over at least three pages. Each page must open with exactly one yellow
// caption row; after page 1 it sits on the top margin of 1200. No grid may pass the bottom margin
// of 1000.
void TestReportDocument::headingRepeatsOnContinuationPages()
{
    ReportDocument doc;
    startReport(doc);
    doc.setFontSize(12);
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.paragraph(QStringLiteral("分店：A001"));
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    singleDayTable(doc, 200);
    QVERIFY(doc.pageCount() >= 3);
    for (int page = 1; page <= doc.pageCount(); ++page) {
        // The caption heads every page exactly once, yellow, at the top margin.
        QCOMPARE(countText(doc, page, QStringLiteral("項目名稱")), 1);
        const auto fills = doc.fills(page);
        QCOMPARE(fills.size(), size_t(1));
        QCOMPARE(fills[0].color, QColor(255, 255, 0));
        if (page > 1)
            QCOMPARE(fills[0].rect.top(), 1200);
        const auto grid = doc.grids(page).front();
        QVERIFY(grid.ys.back() <= doc.pageHeight() - 1000);
    }
    // Every row printed once, in order.
    int next = 1;
    // Scans all pages for item names in order; ending at 201 shows that each of the 200 rows
    // appeared exactly once, with none lost or repeated at page breaks.
    for (int page = 1; page <= doc.pageCount(); ++page)
        for (const auto &r : doc.textRuns(page))
            if (r.text.startsWith(QStringLiteral("品項"))) {
                QCOMPARE(r.text, QStringLiteral("品項%1").arg(next));
                ++next;
            }
    QCOMPARE(next, 201);
}

// A table that does not continue prints its given heading with the heading fill. Heading plus two
// rows give four horizontal lines.
void TestReportDocument::newTableWithHeaderPrintsIt()
{
    ReportDocument doc;
    startReport(doc);
    doc.addTable(QStringLiteral("<1000|>1000;"), QStringLiteral("名稱|數量;"), QStringLiteral("甲|1;乙|2;"),
                 kYellow, QColor());
    QCOMPARE(countText(doc, 1, QStringLiteral("名稱")), 1);
    QCOMPARE(doc.grids(1).front().ys.size(), size_t(4));
    QCOMPARE(doc.fills(1).size(), size_t(1));
}

// Moving currentY after a table ends the chance to continue it. The next continued call opens a
// second grid and prints its heading again.
void TestReportDocument::continueAfterMoveStartsNewTable()
{
    ReportDocument doc;
    startReport(doc);
    singleDayTable(doc, 2);
    doc.setCurrentY(doc.currentY() + 200);
    doc.addTable(kFormat, kCaption, dataRow(3), kYellow, QColor(), true);
    // The moved table is a table of its own and starts with its heading.
    QCOMPARE(countText(doc, 1, QStringLiteral("項目名稱")), 2);
    QCOMPARE(doc.grids(1).size(), size_t(2));
}

// With '#' as the column separator, '|' is plain text inside a cell. tableSeparators returns the
// column and row separators as one two-character string.
void TestReportDocument::separatorsSplitCells()
{
    ReportDocument doc;
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.startDoc();
    doc.setTableSeparators(QLatin1Char('#'), QLatin1Char(';'));
    doc.addTable(QStringLiteral("1000#1000;"), QString(), QStringLiteral("a|b#c;d#e;"));
    QCOMPARE(countText(doc, 1, QStringLiteral("a|b")), 1);
    QCOMPARE(countText(doc, 1, QStringLiteral("c")), 1);
    QCOMPARE(doc.grids(1).front().ys.size(), size_t(3)); // two rows
    QCOMPARE(doc.tableSeparators(), QStringLiteral("#;"));
}

// The first column, 1000 wide, cannot hold the name on one line. The row grows to at least two
// lines, each piece stays inside the cell padding, and the pieces joined together give back the
// whole name.
void TestReportDocument::longCellWrapsAndRowGrows()
{
    ReportDocument doc;
    startReport(doc);
    doc.addTable(QStringLiteral("<1000|>600;"), QString(), QStringLiteral("招牌三杯雞特餐加大份量|12;"));
    const auto grid = doc.grids(1).front();
    const int height = grid.ys[1] - grid.ys[0];
    QVERIFY(height >= 2 * doc.lineHeight());
    QString joined;
    for (const auto &r : doc.textRuns(1)) {
        if (r.text == QStringLiteral("12"))
            continue;
        QVERIFY(r.x >= grid.xs[0] + ReportDocument::kCellPadX);
        QVERIFY(r.x + r.width <= grid.xs[1] - ReportDocument::kCellPadX);
        joined += r.text;
    }
    QCOMPARE(joined, QStringLiteral("招牌三杯雞特餐加大份量"));
}

void TestReportDocument::rowsNeverCrossBottomMargin()
{
    ReportDocument doc;
    startReport(doc);
    singleDayTable(doc, 500);
    const int limit = doc.pageHeight() - doc.marginBottom();
    for (int page = 1; page <= doc.pageCount(); ++page) {
        for (const auto &g : doc.grids(page)) {
            QVERIFY(g.ys.front() >= 1200);
            QVERIFY(g.ys.back() <= limit);
        }
    }
    // Pages are filled: a page holds as many rows as fit.
    const auto first = doc.grids(2).front();
    const int rowH = first.ys[1] - first.ys[0];
    QVERIFY(limit - first.ys.back() < rowH);
}

// With two page columns, each column is (11906 − 1440 − kColumnGap) / 2 wide. The second column
// starts one column and one gap right of the left margin, at the top margin. When the table runs
// into the second column it repeats the caption as for a new page. After both columns are full,
// page 2 starts again in the left column.
void TestReportDocument::pageColumns()
{
    ReportDocument doc;
    doc.setMargins(720, 1200, 720, 1000);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.startDoc();
    doc.setPageColumns(2);
    const QString caption = QStringLiteral("物料(編號)|單位|總用量;");
    doc.addTable(QStringLiteral("2500|>700|>1100;"), QString(), caption);
    for (int i = 0; i < 150; ++i)
        doc.addTable(QStringLiteral("2500|>700|>1100;"), caption, QStringLiteral("M%1-麵粉|KG|%1;").arg(i),
                     QColor(), QColor(), true);
    doc.setPageColumns(1);
    QVERIFY(doc.pageCount() >= 2);
    const int columnWidth = (11906 - 1440 - ReportDocument::kColumnGap) / 2;
    const int secondLeft = 720 + columnWidth + ReportDocument::kColumnGap;
    const auto grids = doc.grids(1);
    QCOMPARE(grids.size(), size_t(2));
    QCOMPARE(grids[0].xs.front(), 720);
    QCOMPARE(grids[1].xs.front(), secondLeft);
    QCOMPARE(grids[1].ys.front(), 1200);
    // The second column starts with the repeated caption, then the next material.
    const auto captions = runsWithText(doc, 1, QStringLiteral("物料(編號)"));
    QCOMPARE(captions.size(), size_t(2));
    QCOMPARE(captions[1].x, secondLeft + ReportDocument::kCellPadX);
    QCOMPARE(countText(doc, 2, QStringLiteral("物料(編號)")), 1);
    QCOMPARE(doc.grids(2).front().xs.front(), 720);
}

// An overlay draws on page 1 after later pages exist. Moving near the page bottom inside it must
// not add a page. endOverlay brings back the saved currentY and the last page.
void TestReportDocument::overlayDrawsOnFinishedPage()
{
    ReportDocument doc;
    startReport(doc);
    singleDayTable(doc, 150);
    const int pages = doc.pageCount();
    QVERIFY(pages >= 2);
    const int y = doc.currentY();
    doc.startOverlay(1);
    QCOMPARE(doc.currentPage(), 1);
    doc.setCurrentY(doc.pageHeight() - 200); // no page break inside an overlay
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.paragraph(QStringLiteral("蓋章"));
    doc.endOverlay();
    QCOMPARE(doc.pageCount(), pages);
    QCOMPARE(doc.currentY(), y);
    QCOMPARE(countText(doc, 1, QStringLiteral("蓋章")), 1);
    QCOMPARE(doc.currentPage(), pages);
}

// startDoc after endDoc throws away all pages and returns to one empty page, with currentY at the
// top margin.
void TestReportDocument::startDocDiscardsOldDocument()
{
    ReportDocument doc;
    startReport(doc);
    singleDayTable(doc, 150);
    doc.endDoc();
    QVERIFY(doc.pageCount() > 1);
    doc.startDoc();
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.textRuns(1).empty());
    QCOMPARE(doc.currentY(), 1200);
}

// At 3780 dots per metre (96 dpi) a pixel is 1440 / 96 = 15 twips, so 40×20 pixels become 600×300
// twips.
void TestReportDocument::pictureKeepsItsSize()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    QCOMPARE(ReportDocument::pictureSizeTwips(image), QSize(600, 300));
}

// --- the preview window's routines ---------------------------------------

void TestReportDocument::resetPageSettings()
{
    PreparedReport preview;
    ReportDocument &doc = preview.document();
    doc.setFont(QStringLiteral("細明體"), 14, true);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(','));
    doc.setTextAlign(ReportDocument::taCenterTop);
    preview.setDisplayMode(0);
    preview.ResetPage(20);
    QCOMPARE(doc.tableSeparators(), QStringLiteral("#;"));
    QCOMPARE(doc.tableBorder(), 7);
    QCOMPARE(doc.marginTop(), 1200);
    QCOMPARE(doc.marginBottom(), 1000);
    QCOMPARE(doc.fontName(), QStringLiteral("標楷體"));
    QCOMPARE(doc.fontSize(), 10.0);
    QCOMPARE(doc.fontBold(), false);
    QCOMPARE(doc.textAlign(), 6);
    QCOMPARE(preview.displayMode(), 3);
    QCOMPARE(preview.fgList().clipColumnSeparator(), QLatin1Char('#'));
    QCOMPARE(preview.fgList().clipRowSeparator(), QLatin1Char(';'));
}

// Without a column count, ResetPage leaves 100 columns and turns exporting off. In every case it
// empties rows already added.
void TestReportDocument::resetPageExportColumns_data()
{
    QTest::addColumn<int>("given"); // -1: no column count
    QTest::addColumn<int>("cols");
    QTest::addColumn<bool>("exported");
    QTest::newRow("20 columns") << 20 << 20 << true;
    QTest::newRow("10 columns") << 10 << 10 << true;
    QTest::newRow("none") << -1 << 100 << false;
}

void TestReportDocument::resetPageExportColumns()
{
    QFETCH(int, given);
    QFETCH(int, cols);
    QFETCH(bool, exported);
    PreparedReport preview;
    preview.ResetPage(5);
    preview.AddFGLine(QStringLiteral("a#b"));
    given < 0 ? preview.ResetPage() : preview.ResetPage(given);
    QCOMPARE(preview.fgList().cols(), cols);
    QCOMPARE(preview.fgList().rows(), 0);
    QCOMPARE(preview.exportAvailable(), exported);
}

// Only a row separator at the very end is removed and the line is never split into rows, so "a;b;"
// becomes one cell "a;b". Cells past the column count are dropped, and an empty line or a lone ";"
// gives an empty row.
void TestReportDocument::addFGLine_data()
{
    QTest::addColumn<QString>("separators");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("bar stays in one cell under #;")
        << QStringLiteral("#;") << 20 << QStringLiteral("a|b|c;") << QStringList{QStringLiteral("a|b|c")};
    QTest::newRow("split at bar under |;")
        << QStringLiteral("|;") << 20 << QStringLiteral("a|b|c;")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("extra cells dropped")
        << QStringLiteral("|;") << 3 << QStringLiteral("1|2|3|4|5;")
        << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    QTest::newRow("empty line, empty row")
        << QStringLiteral("|;") << 20 << QStringLiteral("") << QStringList{};
    QTest::newRow("only the last row separator dropped")
        << QStringLiteral("|;") << 20 << QStringLiteral("a;b;") << QStringList{QStringLiteral("a;b")};
    QTest::newRow("no trailing separator") << QStringLiteral("|;") << 20 << QStringLiteral("x|y")
                                           << QStringList{QStringLiteral("x"), QStringLiteral("y")};
    QTest::newRow("lone separator") << QStringLiteral("|;") << 20 << QStringLiteral(";") << QStringList{};
    QTest::newRow("title line") << QStringLiteral("#;") << 20 << QStringLiteral("分店進銷存日報表")
                                << QStringList{QStringLiteral("分店進銷存日報表")};
}

void TestReportDocument::addFGLine()
{
    QFETCH(QString, separators);
    QFETCH(int, cols);
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    test::RecordingUi ui;
    PreparedReport preview;
    preview.ResetPage(cols);
    preview.document().setTableSeparators(separators);
    // A first line is added so that the line under test must land in row 1.
    preview.AddFGLine(QStringLiteral("first"));
    preview.AddFGLine(line);
    const GridModel &list = preview.fgList();
    QCOMPARE(list.rows(), 2);
    QCOMPARE(list.text(0, 0), QStringLiteral("first"));
    for (int c = 0; c < cols; ++c)
        QCOMPARE(list.text(1, c), cells.value(c));
    // Adding lines must not show any message to the user.
    QVERIFY(ui.shown.isEmpty());
}

// The lines are split into rows only when the list is looked at: rows added
// to the list directly between lines, and lines given after a look, must
// still stand in the order they came, each split at its own separators.
void TestReportDocument::exportListKeepsOrderAcrossLooks()
{
    PreparedReport preview;
    preview.ResetPage(3);
    preview.AddFGLine(QStringLiteral("a#b;"));
    // Expected rows with 3 columns: "a#b;" under "#;" gives a, b and an empty cell; "c#d#e#f"
    // loses f; after the separators change to "|;", "g|h;" splits at '|' while "i#j" stays one
    // cell.
    preview.fgList().addRow({QStringLiteral("direct")});
    preview.AddFGLine(QStringLiteral("c#d#e#f"));
    preview.document().setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    preview.AddFGLine(QStringLiteral("g|h;"));
    QCOMPARE(preview.fgList().rows(), 4);
    preview.AddFGLine(QStringLiteral("i#j"));
    const GridModel &list = std::as_const(preview).fgList();
    QCOMPARE(list.rows(), 5);
    const QStringList expected = {QStringLiteral("a|b|"), QStringLiteral("direct||"), QStringLiteral("c|d|e"),
                                  QStringLiteral("g|h|"), QStringLiteral("i#j||")};
    for (int r = 0; r < list.rows(); ++r)
        QCOMPARE(list.text(r, 0) + QLatin1Char('|') + list.text(r, 1) + QLatin1Char('|') + list.text(r, 2),
                 expected[r]);
    preview.AddFGLine(QStringLiteral("k"));
    // ResetPage also throws away a line added but not yet split.
    preview.ResetPage(3);
    QCOMPARE(preview.fgList().rows(), 0);
}

// The export list's rows keep the printed lines themselves: a cell written
// into the list (any length) changes neither the line nor the printed text,
// nor the rows beside it.
void TestReportDocument::exportListWritesLeaveTheDocument()
{
    PreparedReport preview;
    preview.ResetPage(3);
    ReportDocument &doc = preview.document();
    doc.startDoc();
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QString line = QStringLiteral("合計|12|3.5;");
    // Built from line's characters so it holds its own copy of the text to compare against at the
    // end.
    const QString before(line.constData(), line.size());
    doc.addTable(QStringLiteral("<1000|>1000|>1000;"), QString(), line);
    preview.AddFGLine(line);
    preview.AddFGLine(line);
    doc.endDoc();

    // Rewrites every cell of row 0 with values of different lengths. Row 1, the source line and
    // the printed runs must all keep the original text.
    GridModel &list = preview.fgList();
    list.setText(0, 1, QStringLiteral("99"));
    list.setText(0, 0, QStringLiteral("總計金額"));
    list.setText(0, 2, QString());
    const auto cells = [&list](int row) {
        return QStringList{list.text(row, 0), list.text(row, 1), list.text(row, 2)};
    };
    QCOMPARE(cells(0), (QStringList{QStringLiteral("總計金額"), QStringLiteral("99"), QString()}));
    QCOMPARE(cells(1), (QStringList{QStringLiteral("合計"), QStringLiteral("12"), QStringLiteral("3.5")}));
    QCOMPARE(line, before);
    QCOMPARE(countText(doc, 1, QStringLiteral("合計")), 1);
    QCOMPARE(countText(doc, 1, QStringLiteral("12")), 1);
    QCOMPARE(countText(doc, 1, QStringLiteral("3.5")), 1);
    QCOMPARE(countText(doc, 1, QStringLiteral("99")), 0);
}

// The line added under the default "#;" stays whole, while the same line added after the
// separators change is split. So each line is split at the separators in effect when it was added.
void TestReportDocument::addFGLineFollowsSeparators()
{
    PreparedReport preview;
    preview.ResetPage(20);
    preview.AddFGLine(QStringLiteral("類別|項目;"));
    preview.document().setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    preview.AddFGLine(QStringLiteral("類別|項目;"));
    QCOMPARE(preview.fgList().text(0, 0), QStringLiteral("類別|項目"));
    QCOMPARE(preview.fgList().text(1, 0), QStringLiteral("類別"));
    QCOMPARE(preview.fgList().text(1, 1), QStringLiteral("項目"));
    QCOMPARE(preview.fgList().clipColumnSeparator(), QLatin1Char('|'));
}

void TestReportDocument::aNewReportRunDropsTheLastReport()
{
    // A report held for its preview is never shown again once a new run
    // starts: its pages and export list go, so that two large reports one
    // after the other need the memory of one. A report built afterwards is
    // whole.
    PreparedReport preview;
    // Each build resets the preview, lays out 120 continued rows and adds one export line. Two
    // runs of the same build must end with the same page count.
    const auto build = [&preview](int rows) {
        preview.ResetPage(20);
        ReportDocument &doc = preview.document();
        doc.startDoc();
        doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
        singleDayTable(doc, rows);
        preview.AddFGLine(QStringLiteral("類別|項目;"));
        doc.endDoc();
    };
    build(120);
    const int pages = preview.document().pageCount();
    QVERIFY(pages > 1);
    QCOMPARE(preview.fgList().rows(), 1);
    // dropReport must leave no pages and no export rows before the next build.
    preview.dropReport();
    QCOMPARE(preview.document().pageCount(), 0);
    QCOMPARE(preview.fgList().rows(), 0);
    build(120);
    QCOMPARE(preview.document().pageCount(), pages);
    QCOMPARE(preview.fgList().rows(), 1);
    QCOMPARE(preview.fgList().text(0, 1), QStringLiteral("項目"));
}

void TestReportDocument::exportedOnlyReportLaysOutNoPages()
{
    // A report built only to be exported keeps its whole export list and
    // makes no pages; it cannot be written as an empty PDF by mistake.
    PreparedReport preview;
    const auto build = [&preview] {
        preview.ResetPage(20);
        ReportDocument &doc = preview.document();
        doc.startDoc();
        doc.paragraph(QStringLiteral("分店：全部"));
        doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
        doc.markSection(QStringLiteral("品項1"));
        singleDayTable(doc, 120);
        doc.drawPicture(PreparedReport::builtinLogo(), 800, 500, 1400, 1100);
        preview.AddFGLine(QStringLiteral("類別|項目;"));
        doc.endDoc();
    };
    // The skip setting is set before build and still holds through ResetPage and startDoc inside
    // it: no pages and no sections result, yet the export line is kept.
    preview.document().setLayoutSkipped(true);
    build();
    QCOMPARE(preview.document().pageCount(), 0);
    QVERIFY(preview.document().sections().empty());
    QCOMPARE(preview.fgList().rows(), 1);
    QCOMPARE(preview.fgList().text(0, 1), QStringLiteral("項目"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    int refusal = 0;
    // writePdf must refuse a document with no pages by throwing Failure number 482, and must not
    // create the file.
    try {
        preview.writePdf(pdf);
    } catch (const Failure &failure) {
        refusal = failure.number();
    }
    QCOMPARE(refusal, 482);
    QVERIFY(!QFileInfo::exists(pdf));

    // With layout back on, the same build gives several pages and the one marked section.
    preview.document().setLayoutSkipped(false);
    build();
    QVERIFY(preview.document().pageCount() > 1);
    QCOMPARE(preview.document().sections().size(), size_t(1));
}

// After endDoc, each page carries a stamped head (customer name, title, print time, logo) and a
// footer line (program id, customer name, "page/total"). Sizes are in twips at 20 per point: 12 pt
// is 240, 15 pt is 300 and 8 pt is 160.
void TestReportDocument::stampedHeaderAndFooter()
{
    const QString custName = QStringLiteral("好吃餐飲股份有限公司");
    PreparedReport preview;
    preview.setLetterhead({custName, QString()});
    preview.fvHeader = QStringLiteral("分店進銷存日報表");
    preview.fvProgID = QStringLiteral("HOF0318");
    preview.ResetPage(20);
    ReportDocument &doc = preview.document();
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    singleDayTable(doc, 120);
    doc.endDoc();
    const int n = doc.pageCount();
    QVERIFY(n >= 2);
    const int left = doc.marginLeft();
    const int right = doc.pageWidth() - doc.marginRight();
    // The footer's baseline must fall between 150 and 350 twips below the bottom margin line.
    const int footerY = doc.pageHeight() - 1000 + 150;
    for (int i = 1; i <= n; ++i) {
        const auto cust = runsWithText(doc, i, custName);
        QCOMPARE(cust.size(), size_t(2)); // page head and footer
        // Head: 12 point, not bold, centred, hanging from 400.
        QCOMPARE(cust[0].sizeTwips, 240);
        QCOMPARE(cust[0].bold, false);
        QCOMPARE(cust[0].family, QStringLiteral("AR PL UKai TW"));
        QVERIFY(std::abs(cust[0].x + cust[0].width / 2 - (left + right) / 2) <= 1);
        QVERIFY(cust[0].baseline > 400 && cust[0].baseline < 400 + 300);
        // Title: 15 point bold, centred, standing below 700 and clear of the
        // customer name above it.
        const auto title = runsWithText(doc, i, preview.fvHeader);
        QCOMPARE(title.size(), size_t(1));
        QVERIFY(title[0].baseline > 700 + 200 && title[0].baseline < 700 + 300);
        QVERIFY(title[0].baseline - 260 > cust[0].baseline + 30);
        QCOMPARE(title[0].sizeTwips, 300);
        QVERIFY(title[0].bold);
        QVERIFY(std::abs(title[0].x + title[0].width / 2 - (left + right) / 2) <= 1);
        // Print time: 8 point bold, right, hanging from 900.
        const auto time = runsWithText(doc, i, QStringLiteral("列印時間: 2024/05/20 14:05:09"));
        QCOMPARE(time.size(), size_t(1));
        QVERIFY(std::abs(time[0].x + time[0].width - right) <= 1);
        QVERIFY(time[0].baseline > 900 && time[0].baseline < 900 + 200);
        QCOMPARE(time[0].sizeTwips, 160);
        QVERIFY(time[0].bold);
        // Footer line on one baseline: program id left, customer centred, page right.
        const auto prog = runsWithText(doc, i, QStringLiteral("程式編號:HOF0318"));
        QCOMPARE(prog.size(), size_t(1));
        QCOMPARE(prog[0].x, left);
        QVERIFY(prog[0].baseline > footerY && prog[0].baseline < footerY + 200);
        QCOMPARE(cust[1].baseline, prog[0].baseline);
        QCOMPARE(cust[1].sizeTwips, 160);
        QVERIFY(cust[1].bold);
        QVERIFY(std::abs(cust[1].x + cust[1].width / 2 - (left + right) / 2) <= 1);
        const auto pageNo = runsWithText(doc, i, QStringLiteral("頁次:%1/%2").arg(i).arg(n));
        QCOMPARE(pageNo.size(), size_t(1));
        QCOMPARE(pageNo[0].baseline, prog[0].baseline);
        QVERIFY(std::abs(pageNo[0].x + pageNo[0].width - right) <= 1);
        // The logo at (800, 500) in its own size.
        const auto pics = doc.pictures(i);
        QCOMPARE(pics.size(), size_t(1));
        QCOMPARE(pics[0].rect.topLeft(), QPoint(800, 500));
        QCOMPARE(pics[0].rect.size(), ReportDocument::pictureSizeTwips(preview.logo()));
    }
}

// A single page must still get the footer, with page number 1/1.
void TestReportDocument::onePageFooter()
{
    PreparedReport preview;
    preview.fvHeader = QStringLiteral("生產用料分析表");
    preview.fvProgID = QStringLiteral("HOF0318(A)");
    preview.ResetPage(10);
    preview.document().startDoc();
    preview.document().paragraph(QStringLiteral("期間: 2024/05/01-2024/05/20"));
    preview.document().endDoc();
    QCOMPARE(preview.document().pageCount(), 1);
    QCOMPARE(countText(preview.document(), 1, QStringLiteral("頁次:1/1")), 1);
    QCOMPARE(countText(preview.document(), 1, QStringLiteral("程式編號:HOF0318(A)")), 1);
}

// Each row gives a logo that cannot be used: no file name, a missing path, or the INI file, which
// is not a picture.
void TestReportDocument::logoFallsBackToBuiltIn_data()
{
    QTest::addColumn<QString>("logoFile");
    QTest::newRow("none configured") << QString();
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/logo.bmp");
    QTest::newRow("not a picture") << QStringLiteral("IDPARAM.INI");
}

void TestReportDocument::logoFallsBackToBuiltIn()
{
    QFETCH(QString, logoFile);
    m_install->writeIni(QStringLiteral("[PARAM]\r\n"));
    test::RecordingUi ui;
    PreparedReport preview;
    preview.setLetterhead(
        {QString(), logoFile == QStringLiteral("IDPARAM.INI") ? m_install->iniPath() : logoFile});
    const QImage builtin = PreparedReport::builtinLogo();
    QVERIFY(!builtin.isNull());
    QCOMPARE(preview.logo(), builtin);
    preview.ResetPage(20);
    preview.document().startDoc();
    preview.document().endDoc();
    const auto pics = preview.document().pictures(1);
    QCOMPARE(pics.size(), size_t(1));
    QCOMPARE(pics[0].rect.topLeft(), QPoint(800, 500));
    QCOMPARE(pics[0].image, builtin);
    // Falling back to the built-in logo must not show any message.
    QVERIFY(ui.shown.isEmpty());
}

// 120×60 pixels at 96 dpi draw as 1800×900 twips at (800, 500). The image itself keeps its pixel
// size.
void TestReportDocument::configuredLogoIsDrawn()
{
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    logo.setDotsPerMeterX(3780);
    logo.setDotsPerMeterY(3780);
    const QString path = m_install->datDir() + QStringLiteral("/logo.png");
    QVERIFY(logo.save(path));
    PreparedReport preview;
    preview.setLetterhead({QString(), path});
    preview.ResetPage(20);
    preview.document().startDoc();
    preview.document().endDoc();
    const auto pics = preview.document().pictures(1);
    QCOMPARE(pics.size(), size_t(1));
    QCOMPARE(pics[0].rect, QRect(800, 500, 1800, 900));
    QCOMPARE(pics[0].image.size(), QSize(120, 60));
}

QTEST_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
