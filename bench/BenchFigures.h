#pragma once

// What the window benchmarks share: the clock, the figures' rows and the
// options they take.

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace hof::bench {

// Milliseconds the step takes.
inline double timedMs(const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    return double(t.nsecsElapsed()) / 1e6;
}

// One row of figures: min, median and max, after a label of `width` characters.
inline void printRange(const char *what, std::vector<double> v, int width = 34)
{
    std::sort(v.begin(), v.end());
    std::printf("  %-*s %9.1f %9.1f %9.1f\n", width, what, v.front(), v[v.size() / 2], v.back());
}

// The value of "--name N" among the arguments (at least 1), else the fallback.
inline int countOption(const QStringList &args, const QString &name, int fallback)
{
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == name)
            return std::max(1, args[i + 1].toInt());
    }
    return fallback;
}

} // namespace hof::bench
