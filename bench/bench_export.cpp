// Figures for the workbook exports and the preview's zoom:
//  - a new workbook of 60,000 rows x 20 columns, Excel 97-2003 and .xlsx;
//  - showing a 3,000-page report in the preview, and zoom steps on it.
// Each is run several times; min / median / max in milliseconds.

#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"
#include "foundation/LocalConfig.h"
#include "output/PreparedReport.h"
#include "output/ReportExport.h"
#include "output/ReportFonts.h"
#include "output/ui/PageView.h"
#include "output/ui/frmPrint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace hof;

namespace {

// Takes the timings by value so sorting leaves the caller's list alone, then prints the smallest,
// the element at size/2 as the median, and the largest. With 5 runs the median is index 2, the
// middle one. With 20 runs it is index 10, the upper of the two middle values.
void report(const char *what, QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s %9.1f %9.1f %9.1f\n", what, ms.first(), ms.at(ms.size() / 2), ms.last());
}

// Each run gets a fresh timer. Nanoseconds divided by 1e6 give milliseconds with fractions, so
// 1,234,567 ns prints as 1.2.
QList<double> timed(int runs, const std::function<void()> &work)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

// Lays out one caption row, then `rows` data rows in the same six-column format, with cells split
// by '|' and rows ended by ';'. Row i holds a name with i, then i, i*35, 3, 4, 5. For i = 2 that
// is "滷肉飯2|2|70|3|4|5;".
void buildReport(PreparedReport &preview, int rows)
{
    preview.fvHeader = QStringLiteral("分店進銷存日報表");
    preview.fvProgID = QStringLiteral("HOF0318");
    preview.ResetPage(20);
    ReportDocument &doc = preview.document();
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    doc.setFontSize(8);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QString format = QStringLiteral("<1600|>600|>700|>700|>700|>700;");
    const QString caption = QStringLiteral("項目名稱|上期|金額|進貨|金額|報廢");
    doc.addTable(format, QString(), caption, QColor(), QColor(Qt::yellow), true);
    for (int i = 1; i <= rows; ++i)
        doc.addTable(format, caption, QStringLiteral("滷肉飯%1|%1|%2|3|4|5;").arg(i).arg(i * 35),
                     QColor(Qt::yellow), QColor(), true);
    doc.endDoc();
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is built, so it is set before that. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ReportFonts::install();
    // The directory and everything written into it, the exported files and the config, are removed
    // when `dir` goes out of scope at the end of main.
    QTemporaryDir dir;
    // The zoom steps are remembered: keep them out of the user's settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    // The config is installed before frmPrint::instance is first used below, and it lives until
    // main returns.
    LocalConfig config;
    UseLocalConfig(&config);
    config.gsAppPath = dir.path();
    config.gsExeName = QStringLiteral("HOF0318");

    std::printf("%-52s %9s %9s %9s\n", "", "min ms", "median ms", "max ms");
    // The grid is filled before any timer starts, so only the export itself is timed. Column 0
    // gets "分店" plus r%50. The other cells get r*20+c, so r = 3, c = 4 gives "64".
    GridModel grid;
    grid.setFixedRows(0);
    grid.setCols(20);
    grid.setRows(60000);
    for (int r = 0; r < 60000; ++r)
        for (int c = 0; c < 20; ++c)
            grid.setText(r, c, c == 0 ? QStringLiteral("分店%1").arg(r % 50) : QString::number(r * 20 + c));
    const QString xls = dir.filePath(QStringLiteral("big.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("big.xlsx"));
    // Each of the 5 runs overwrites the same file.
    report("new .xls workbook, 60,000 rows x 20 columns",
           timed(5, [&] { ReportExport::Save2XLS(grid, xls); }));
    report("new .xlsx workbook, 60,000 rows x 20 columns",
           timed(5, [&] { ReportExport::Save2XLSX(grid, xlsx); }));
    // The sizes are those of the files the last run wrote.
    std::printf("  file sizes: .xls %lld bytes, .xlsx %lld bytes\n", qlonglong(QFileInfo(xls).size()),
                qlonglong(QFileInfo(xlsx).size()));

    frmPrint *w = frmPrint::instance();
    // More than 3,000 pages: the figures must not grow with the document.
    const int rows = 45 * 3000;
    buildReport(w->preview(), rows);
    const int pages = w->preview().document().pageCount();
    std::printf("preview: %d pages\n", pages);
    report("show the preview and paint its first page", timed(5, [&] {
               // Hiding first makes every run show the window anew rather than find it already
               // shown. grab() paints the viewport into a pixmap, so the paint falls inside the
               // timing.
               w->hide();
               w->refreshView();
               w->showPreview();
               w->vsp->viewport()->grab();
           }));
    // Events left over from showing are handled here, so they do not land in the first zoom
    // timing.
    QCoreApplication::processEvents();
    report("one zoom step (Ctrl+wheel), page repainted", timed(20, [&] {
               // The static flag keeps its value across calls of the lambda, so the 20 runs
               // alternate 10 zoom-ins with 10 zoom-outs and stay near one zoom level.
               static bool in = true;
               in ? w->vsp->zoomIn() : w->vsp->zoomOut();
               in = !in;
               w->vsp->viewport()->grab();
           }));
    report("fit width and whole page, repainted", timed(20, [&] {
               // Alternates the two fits, so every call changes the mode and each fit is measured
               // 10 times.
               static bool width = true;
               w->vsp->setFit(width ? PageView::Fit::Width : PageView::Fit::WholePage);
               width = !width;
               w->vsp->viewport()->grab();
           }));
    report("last page shown", timed(5, [&] {
               // Going to the first page before the last makes every run really move, rather than
               // stay on a last page already shown.
               w->cmdFirst_Click();
               w->cmdLast_Click();
               w->vsp->viewport()->grab();
           }));
    // Comparing painted pages with the page count shows whether painting touched only the pages
    // shown.
    std::printf("pages painted in all: %d of %d\n", w->vsp->pagesPainted(), pages);
    return 0;
}
