// Reads or writes one value of the suite's per-user settings store, as the
// menu program does before it starts a report program.
//   hof-setting APP SECTION KEY            prints the value
//   hof-setting APP SECTION KEY VALUE      stores the value
#include "foundation/SettingsStore.h"

#include <QCoreApplication>
#include <QStringList>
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
        if (!hof::SettingsStore::SaveSetting(args[1], args[2], args[3], args[4])) {
            std::fputs("hof-setting: the value could not be stored\n", stderr);
            return 1;
        }
        return 0;
    }
    const QByteArray value = hof::SettingsStore::GetSetting(args[1], args[2], args[3]).toLocal8Bit();
    std::printf("%s\n", value.constData());
    return 0;
}
