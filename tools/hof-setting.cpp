// Reads or writes one value of the suite's per-user settings store, as the
// menu program does before it starts a report program.
//   hof-setting APP SECTION KEY            prints the value
//   hof-setting APP SECTION KEY VALUE      stores the value
//   hof-setting APP SECTION KEY -          stores the line read from standard input
#include "foundation/SettingsStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fputs("usage: hof-setting APP SECTION KEY [VALUE]\n", stderr);
        return 2;
    }
    if (args.size() == 5) {
        // A connection string with its password is then never in ps.
        const QString value =
            args[4] == QLatin1String("-") ? QTextStream(stdin).readLine().trimmed() : args[4];
        if (!hof::SettingsStore::SaveSetting(args[1], args[2], args[3], value)) {
            std::fputs("hof-setting: the value could not be stored\n", stderr);
            return 1;
        }
        return 0;
    }
    const QByteArray value = hof::SettingsStore::GetSetting(args[1], args[2], args[3]).toLocal8Bit();
    std::printf("%s\n", value.constData());
    return 0;
}
