// The preview window on a document of about 3,000 pages, driven offscreen:
// how long from showing the window until its first page is painted, and
// how long one step of paging takes to the second page, to the last page
// and back to the first, each repainted before the clock stops.
//
//   bench_preview                  117,000 rows (3,000 pages), 5 runs
//   bench_preview --rows N --runs K

#include "output/PreparedReport.h"
#include "output/ui/PageView.h"
#include "output/ui/frmPrint.h"

#include "BenchFigures.h"
#include "SampleReport.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace hof;
using namespace hof::bench;

namespace {

// Runs the step and paints the page view at once; milliseconds.
double timed(frmPrint *window, const std::function<void()> &step)
{
    return timedMs([&] {
        step();
        window->vsp->repaint();
    });
}

} // namespace

int main(int argc, char **argv)
{
    WindowBenchApp app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = countOption(args, QStringLiteral("--rows"), 117000);
    const int runs = countOption(args, QStringLiteral("--runs"), 5);

    frmPrint *window = frmPrint::instance();
    buildReport(window->preview(), rows);
    const int pages = window->preview().document().pageCount();
    std::printf("Preview window, offscreen, %d pages (%d rows); milliseconds over %d runs\n", pages, rows,
                runs);
    std::printf("  %-34s %9s %9s %9s\n", "", "min", "median", "max");

    std::vector<double> first, second, last, back;
    for (int i = 0; i < runs; ++i) {
        first.push_back(timed(window, [&] {
            window->showPreview();
            QApplication::processEvents();
        }));
        second.push_back(timed(window, [&] { window->cmdNext_Click(); }));
        last.push_back(timed(window, [&] { window->cmdLast_Click(); }));
        back.push_back(timed(window, [&] { window->cmdFirst_Click(); }));
        if (window->vsp->page() != 1) {
            std::fprintf(stderr, "paging went wrong: page %d\n", window->vsp->page());
            return 1;
        }
        window->hide();
        QApplication::processEvents();
    }
    printRange("open until the first page is shown", first);
    printRange("to the second page", second);
    printRange("to the last page", last);
    printRange("back to the first page", back);
    std::sort(second.begin(), second.end());
    std::sort(last.begin(), last.end());
    std::printf("  last page over second page (medians): %.2f\n",
                last[last.size() / 2] / std::max(1e-9, second[second.size() / 2]));
    return 0;
}
