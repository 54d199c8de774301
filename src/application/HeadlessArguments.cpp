#include "application/HeadlessArguments.h"

#include <QByteArray>

namespace hof {

namespace {

// Qt reads these with one dash or two, the value always in the next argument.
bool takesPlatformValue(QByteArray argument)
{
    if (argument.startsWith("--"))
        argument.remove(0, 1);
    return argument == "-platform" || argument == "-platformpluginpath" || argument == "-platformtheme";
}

} // namespace

QStringList HeadlessArguments::without(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The program's own name stays whatever it is.
        if (i > 0 && takesPlatformValue(arguments.at(i).toLocal8Bit())) {
            ++i;
            continue;
        }
        kept.append(arguments.at(i));
    }
    return kept;
}

int HeadlessArguments::removeFrom(int argc, char **argv)
{
    int out = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        if (takesPlatformValue(QByteArray(argv[i]))) {
            ++i;
            continue;
        }
        argv[out++] = argv[i];
    }
    for (int i = out; i < argc; ++i)
        argv[i] = nullptr;
    return out;
}

void HeadlessArguments::useOffscreenPlatform()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop theme plugin has nothing to style and may want a session bus.
    qunsetenv("QT_QPA_PLATFORMTHEME");
}

} // namespace hof
