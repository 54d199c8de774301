// Excel 97-2003 workbook writing: our writer (the export's Save2XLS) against
// python3-xlwt, the writer Debian ships, on the same cells in one run.
//
//   bench_workbook                 60,000 rows x 20 columns, 3 runs each
//   bench_workbook --rows N --runs K
//   bench_workbook --figures       every cell a different figure (the cells
//                                  of bench_export: 1.14 million distinct
//                                  texts at the full size)
//
// Both write a heading row (F0, F1, ...) and the rows as text cells into one
// sheet and save the file. Our time covers the whole export from the grid to
// the file on disk; xlwt's covers building its workbook from rows already in
// memory and saving it, measured inside Python (its start and the reading of
// the cells are left out, which favours it). Our .xlsx export of the same
// grid runs in the same rounds, and the memory the first .xls export takes
// on top of the grid (its peak resident size less the size before) is set
// against the file it writes.

#include "foundation/GridModel.h"
#include "foundation/HeapSettings.h"
#include "output/ReportExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace hof;

namespace {

constexpr int kCols = 20;

// Report text as the exports hold it: a dish name, then figures.
QString cellText(int row, int col)
{
    static const QStringList names = {
        QStringLiteral("紅燒牛肉麵"),   QStringLiteral("滷肉飯"),   QStringLiteral("排骨便當"),
        QStringLiteral("珍珠奶茶"),     QStringLiteral("宮保雞丁"), QStringLiteral("小籠包(8入)"),
        QStringLiteral("Caesar Salad"), QStringLiteral("酸辣湯"),
    };
    if (col == 0)
        return names.at(row % names.size()) + QString::number(row % 97);
    if (col == 1)
        return QStringLiteral("A%1").arg(row % 300, 3, 10, QLatin1Char('0'));
    const int v = (row * 37 + col * 11) % 5000;
    return col % 4 == 0 ? QString::number(v / 100.0, 'f', 2) : QString::number(v - 40);
}

// A report of figures: a branch name, then a different number in every cell.
QString figureText(int row, int col)
{
    return col == 0 ? QStringLiteral("分店%1").arg(row % 50) : QString::number(row * kCols + col);
}

// A line of /proc/self/status, in kB; -1 when it is not there.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak resident size (VmHWM) anew from the present size.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

const char *const kXlwtScript = R"PY(
import sys, time, xlwt
rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[1], encoding='utf-8')]
start = time.perf_counter()
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('REPORT')
for r, cells in enumerate(rows):
    row = sheet.row(r)
    for c, text in enumerate(cells):
        if text:
            row.write(c, text)
book.save(sys.argv[2])
print('%.1f' % ((time.perf_counter() - start) * 1000.0))
)PY";

struct Range
{
    double min = 0, median = 0, max = 0;
};

Range rangeOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char **argv)
{
    keepHeapWarm();
    QCoreApplication app(argc, argv);
    int rows = 60000;
    int runs = 3;
    const QStringList args = app.arguments();
    const bool figures = args.contains(QLatin1String("--figures"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            rows = std::clamp(args[i + 1].toInt(), 1, 65535);
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir dir;
    GridModel grid;
    grid.setFixedRows(0);
    grid.setCols(kCols);
    grid.setRows(0);
    {
        QFile cells(dir.filePath(QStringLiteral("cells.tsv")));
        if (!cells.open(QIODevice::WriteOnly))
            return 1;
        QStringList heading;
        for (int c = 0; c < kCols; ++c)
            heading.append(QStringLiteral("F%1").arg(c));
        cells.write(heading.join(QLatin1Char('\t')).toUtf8() + '\n');
        for (int r = 0; r < rows; ++r) {
            QStringList row;
            for (int c = 0; c < kCols; ++c)
                row.append(figures ? figureText(r, c) : cellText(r, c));
            grid.addRow(row);
            cells.write(row.join(QLatin1Char('\t')).toUtf8() + '\n');
        }
    }
    QFile script(dir.filePath(QStringLiteral("xlwt_write.py")));
    if (!script.open(QIODevice::WriteOnly) || script.write(kXlwtScript) < 0)
        return 1;
    script.close();

    std::printf("Workbook (.xls) of %d rows x %d columns of %s plus a heading row, %d runs each,\n"
                "alternating\n",
                rows, kCols, figures ? "figures, each cell a different text" : "report text", runs);
    std::vector<double> ours, theirs, xlsx;
    qint64 ourSize = 0, theirSize = 0, xlsxSize = 0;
    qint64 firstPeakKb = -1;
    for (int i = 0; i < runs; ++i) {
        const QString mine = dir.filePath(QStringLiteral("ours.xls"));
        const qint64 before = statusKb("VmRSS");
        const bool peak = i == 0 && before >= 0 && resetPeak();
        QElapsedTimer t;
        t.start();
        if (!ReportExport::Save2XLS(grid, mine)) {
            std::fprintf(stderr, "our writer failed\n");
            return 1;
        }
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        if (peak)
            firstPeakKb = statusKb("VmHWM") - before;
        ourSize = QFileInfo(mine).size();

        const QString book = dir.filePath(QStringLiteral("ours.xlsx"));
        t.start();
        if (!ReportExport::Save2XLSX(grid, book)) {
            std::fprintf(stderr, "our .xlsx writer failed\n");
            return 1;
        }
        xlsx.push_back(double(t.nsecsElapsed()) / 1e6);
        xlsxSize = QFileInfo(book).size();

        const QString other = dir.filePath(QStringLiteral("xlwt.xls"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {script.fileName(), dir.filePath(QStringLiteral("cells.tsv")), other});
        if (!python.waitForFinished(-1) || python.exitCode() != 0) {
            std::fprintf(stderr, "python3-xlwt failed (is python3-xlwt installed?): %s\n",
                         python.readAllStandardError().constData());
            return 1;
        }
        theirs.push_back(python.readAllStandardOutput().trimmed().toDouble());
        theirSize = QFileInfo(other).size();
        std::printf("  run %d: ours %8.1f ms   xlwt %9.1f ms   our .xlsx %8.1f ms\n", i + 1, ours.back(),
                    theirs.back(), xlsx.back());
        std::fflush(stdout);
    }
    const Range a = rangeOf(ours), b = rangeOf(theirs), x = rangeOf(xlsx);
    std::printf("%-24s %10s %10s %10s %10s\n", "writer", "min ms", "median ms", "max ms", "file KB");
    std::printf("%-24s %10.1f %10.1f %10.1f %10lld\n", "ours (Save2XLS)", a.min, a.median, a.max,
                static_cast<long long>(ourSize / 1024));
    std::printf("%-24s %10.1f %10.1f %10.1f %10lld\n", "python3-xlwt", b.min, b.median, b.max,
                static_cast<long long>(theirSize / 1024));
    std::printf("%-24s %10.1f %10.1f %10.1f %10lld\n", "ours, .xlsx (Save2XLSX)", x.min, x.median, x.max,
                static_cast<long long>(xlsxSize / 1024));
    std::printf("xlwt time over ours (medians): %.1f times\n", b.median / std::max(1e-9, a.median));
    std::printf(".xls time over our .xlsx time (medians): %.2f\n", a.median / std::max(1e-9, x.median));
    if (firstPeakKb >= 0)
        std::printf("memory the first .xls export takes: %.1f MB, %.2f times its file (%.1f MB)\n",
                    double(firstPeakKb) / 1024, double(firstPeakKb) * 1024 / std::max<qint64>(1, ourSize),
                    double(ourSize) / (1024 * 1024));
    // The first run is the process's first export: nothing of an earlier
    // one is left in memory.
    std::printf("first export of the process: %.1f ms, xlwt's median over it %.1f times\n", ours.front(),
                b.median / std::max(1e-9, ours.front()));
    return 0;
}
