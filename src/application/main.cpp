#include "application/BatchOptions.h"
#include "application/BatchRun.h"
#include "application/Startup.h"
#include "application/ui/bmHOF0318.h"

#include <QApplication>
#include <QGuiApplication>
#include <clocale>

int main(int argc, char **argv)
{
    // Local files are written in the locale's character set.
    std::setlocale(LC_ALL, "");

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    if (hof::BatchOptions::requested(arguments)) {
        // A batch run shows no window and needs no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        hof::Startup::SetProgramLocation(QCoreApplication::applicationFilePath());
        return hof::BatchRun::run(arguments);
    }

    QApplication app(argc, argv);
    hof::Startup::SetProgramLocation(QCoreApplication::applicationFilePath());
    return hof::bmHOF0318::Main(app);
}
