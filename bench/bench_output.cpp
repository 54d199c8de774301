// What writing an output file whole costs: the same bytes written straight
// into the target and through OutputFile (temporary file, checked writes,
// fsync, rename), for a large workbook and a PDF-like stream of small
// writes. Prints min / median / max of each.
#include "foundation/OutputFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace hof;

namespace {

void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s min %8.1f ms  median %8.1f ms  max %8.1f ms\n", what, ms.front(), ms[ms.size() / 2],
                ms.back());
}

std::vector<double> timed(int runs, const std::function<bool()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!work()) {
            std::fprintf(stderr, "write failed\n");
            std::exit(1);
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/out.bin");
    const int runs = 7;

    // About the size of a 60,000-row workbook.
    const QByteArray big(27 * 1024 * 1024, 'w');
    report("27 MiB at once, straight into the target", timed(runs, [&] {
               QFile f(target);
               return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(big) == big.size() &&
                      f.flush();
           }));
    report("27 MiB at once, through OutputFile", timed(runs, [&] {
               QString error;
               return writeOutputFile(target, big, &error);
           }));

    // A PDF writer's pattern: many writes of a few dozen bytes.
    const QByteArray piece("0 0 m 100 100 l S BT /F1 8 Tf (text) Tj ET\n");
    const int pieces = 200000;
    report("200,000 small writes, straight into the target", timed(runs, [&] {
               QFile f(target);
               if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                   return false;
               for (int i = 0; i < pieces; ++i)
                   if (f.write(piece) != piece.size())
                       return false;
               return f.flush();
           }));
    report("200,000 small writes, through OutputFile", timed(runs, [&] {
               OutputFile out(target);
               if (!out.open())
                   return false;
               for (int i = 0; i < pieces; ++i)
                   out.device()->write(piece);
               return out.commit();
           }));
    return 0;
}
