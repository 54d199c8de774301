#include "application/BatchOptions.h"
#include "application/BatchRun.h"
#include "application/Startup.h"
#include "application/ui/bmHOF0318.h"
#include "database/DbConnection.h"
#include "foundation/HeapSettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Local files are written in the locale's character set.
    std::setlocale(LC_ALL, "");
    hof::keepHeapWarm();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    if (hof::BatchOptions::requested(arguments)) {
        // A batch run shows no window and needs no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        hof::Startup::SetProgramLocation(QCoreApplication::applicationFilePath());
        const int code = hof::BatchRun::run(arguments);
        // Every output file is written and closed by now; the report's pages,
        // grids and fonts would only be torn down piece by piece on the way
        // out. The connection is closed properly for the server's sake, the
        // buffered streams are flushed, and the process ends.
        hof::gCnn.close();
        std::fflush(nullptr);
        std::_Exit(code);
    }

    QApplication app(argc, argv);
    hof::Startup::SetProgramLocation(QCoreApplication::applicationFilePath());
    return hof::bmHOF0318::Main(app);
}
