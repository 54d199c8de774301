#include "application/BatchOptions.h"
#include "application/BatchQtMessages.h"
#include "application/BatchRun.h"
#include "application/HeadlessArguments.h"
#include "application/Program.h"
#include "application/SecretArguments.h"
#include "application/Startup.h"
#include "application/ui/bmHOF0318.h"
#include "database/DbConnection.h"
#include "foundation/ErrorReport.h"
#include "foundation/HeapSettings.h"
#include "foundation/TemporaryFiles.h"

#include <QApplication>
#include <QGuiApplication>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool haveDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A display that is named but cannot be reached ends Qt's start with a
// fatal message and a core dump; one line and the usage status instead.
// What Qt says while the window system starts is held back until it is
// known whether the start worked.
QStringList g_startMessages;

void windowStartMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg) {
        g_startMessages.append(message);
        return;
    }
    std::fprintf(stderr, "HOF0318: 無法開啟視窗 (顯示器無法連線); 無人值守的報表請用 --batch, 見 --help\n");
    std::fflush(stderr);
    std::_Exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    // Local files are written in the locale's character set.
    std::setlocale(LC_ALL, "");
    // A file-size limit (ulimit -f) then fails the write that crosses it,
    // which is reported and leaves the old file, instead of killing the run
    // halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    // A run stopped while it writes leaves no half-written hidden file.
    hof::TemporaryFiles::removeOnSignals();
    hof::keepHeapWarm();

    // Any --connect value is blanked in argv by now (SecretArguments).
    const QStringList arguments = hof::SecretArguments::original(argc, argv);

    // The run's state; the error reporter titles its boxes and writes its
    // logs from this configuration.
    hof::Program program;
    hof::UseLocalConfig(&program.config);

    const QStringList batchArguments = hof::HeadlessArguments::without(arguments);
    if (hof::BatchOptions::requested(batchArguments)) {
        // A batch run shows no window and needs no display, whatever
        // platform the environment or Qt's own options name.
        hof::HeadlessArguments::useOffscreenPlatform();
        argc = hof::HeadlessArguments::removeFrom(argc, argv);
        hof::BatchQtMessages::install(batchArguments.contains(QStringLiteral("--verbose")) ||
                                      ::isatty(STDERR_FILENO) == 1);
        QGuiApplication app(argc, argv);
        hof::Startup::SetProgramLocation(program.config, QCoreApplication::applicationFilePath());
        const int code = hof::BatchRun::run(program, batchArguments);
        // Every output file is written and closed by now; the report's pages,
        // grids and fonts would only be torn down piece by piece on the way
        // out. The connection is closed properly for the server's sake, the
        // buffered streams are flushed, and the process ends.
        program.gCnn.close();
        std::fflush(nullptr);
        std::_Exit(code);
    }

    if (!haveDisplay()) {
        std::fprintf(
            stderr,
            "HOF0318: 沒有顯示器 (DISPLAY 未設定), 無法開啟視窗; 無人值守的報表請用 --batch, 見 --help\n");
        return hof::BatchOptions::kUsage;
    }
    QtMessageHandler previous = qInstallMessageHandler(windowStartMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString &message : std::as_const(g_startMessages))
        qWarning("%s", qPrintable(message));
    hof::Startup::SetProgramLocation(program.config, QCoreApplication::applicationFilePath());
    return hof::bmHOF0318::Main(app, program);
}
