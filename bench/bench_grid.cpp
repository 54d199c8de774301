// Times the grid work of a large report: loading 100,000 rows of 21 cells
// (as LoadFG does, redraw off), filling every cell again, and one findRow per
// database record on the key column.
#include "foundation/GridModel.h"
#include "foundation/ui/GridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

using hof::GridModel;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 21;
// Index 18 is where "KEY" stands in the format string that load sets, after the 18 names a to r.
constexpr int kKeyCol = 18;

// Joins 21 cells with tabs. The key cell includes r, so every key is unique: r = 100 gives
// "S3-Item 100". The other cells are r*21+c.
QString lineFor(int r)
{
    QStringList cells;
    for (int c = 0; c < kCols; ++c) {
        if (c == kKeyCol)
            cells << QStringLiteral("S%1-Item %2").arg(r % 97).arg(r);
        else
            cells << QString::number(r * kCols + c);
    }
    return cells.join(QLatin1Char('\t'));
}

void report(const char *what, qint64 ms)
{
    std::printf("%-52s %7lld ms\n", what, static_cast<long long>(ms));
}

// The lines a 100k-record result gives the loader, made before timing.
const QStringList &lines()
{
    // The static is built once, on the first call. main makes that call before any timer starts,
    // so building the lines is never timed.
    static const QStringList all = [] {
        QStringList made;
        made.reserve(kRows);
        for (int r = 1; r <= kRows; ++r)
            made << lineFor(r);
        return made;
    }();
    return all;
}

void load(GridModel &grid, bool redrawOff)
{
    grid.setFormatString(QStringLiteral("a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|KEY|s|t"));
    // Redraw is switched back on in both cases, so a view sees the whole load once at the end.
    if (redrawOff)
        grid.setRedraw(false);
    for (const QString &line : lines())
        grid.addItem(line);
    grid.setRedraw(true);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is used only when neither a platform nor a display is given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QElapsedTimer timer;
    lines();

    {
        // Each block owns its grid or view, so that memory goes before the next figure is taken.
        GridModel grid;
        timer.start();
        load(grid, true);
        report("add 100k rows x 21 cells, redraw off", timer.elapsed());

        timer.start();
        grid.setRedraw(false);
        // The data rows are 1..kRows. The findRow check below relies on this, expecting key r at
        // row r.
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 0; c < kCols; ++c)
                grid.setText(r, c, QString::number(r + c));
        }
        grid.setRedraw(true);
        report("set 2.1M cells, redraw off", timer.elapsed());
    }
    {
        GridModel grid;
        timer.start();
        load(grid, false);
        report("add 100k rows x 21 cells, redraw on, no view", timer.elapsed());
    }
    {
        hof::GridView view;
        view.resize(800, 600);
        view.show();
        timer.start();
        load(*view.grid(), true);
        // Handling the view's pending events inside the timing counts the work it does to catch
        // up.
        QApplication::processEvents();
        report("add 100k rows x 21 cells, redraw off, view shown", timer.elapsed());
    }
    {
        // A caller that leaves redraw on while a shown view follows each row.
        hof::GridView view;
        view.resize(800, 600);
        view.show();
        GridModel &grid = *view.grid();
        grid.setFormatString(QStringLiteral("a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|KEY|s|t"));
        timer.start();
        // 20,000 rows, not 100,000, with the view following every row.
        for (int r = 0; r < 20000; ++r)
            grid.addItem(lines()[r]);
        QApplication::processEvents();
        report("add 20k rows x 21 cells, redraw on, view shown", timer.elapsed());
    }
    {
        GridModel grid;
        load(grid, true);
        QStringList keys;
        // The keys are made before the timer starts, so only the lookups are timed.
        for (int r = 1; r <= kRows; ++r)
            keys << QStringLiteral("S%1-Item %2").arg(r % 97).arg(r);
        timer.start();
        int found = 0;
        for (int r = 1; r <= kRows; ++r)
            found += grid.findRow(keys[r - 1], 1, kKeyCol) == r;
        report("100k findRow lookups (index built on the first)", timer.elapsed());
        if (found != kRows)
            std::printf("unexpected: %d of %d keys found\n", found, kRows);

        timer.start();
        const QByteArray csv = grid.toCsv();
        report("toCsv of 100k rows", timer.elapsed());
        std::printf("(%lld bytes)\n", static_cast<long long>(csv.size()));
    }
    return 0;
}
