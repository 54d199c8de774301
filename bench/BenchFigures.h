#pragma once

// What the window benchmarks share: their application, the clock, the
// figures' rows and the options they take.

#include "foundation/ErrorReport.h"
#include "foundation/LocalConfig.h"
#include "output/ReportFonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace hof::bench {

// The application of a window benchmark: offscreen unless a platform is
// named, with the report fonts and a configuration of its own.
class WindowBenchApp
{
public:
    WindowBenchApp(int &argc, char **argv) : m_platform(offscreen()), m_app(argc, argv)
    {
        ReportFonts::install();
        UseLocalConfig(&m_config);
    }
    QStringList arguments() const { return QApplication::arguments(); }

private:
    static bool offscreen()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    bool m_platform;
    QApplication m_app;
    LocalConfig m_config;
};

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
