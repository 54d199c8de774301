#pragma once

#include <QStringList>

namespace hof {

// Qt's own window-system options (-platform, -platformpluginpath,
// -platformtheme, also with two dashes, each followed by its value). A batch
// run shows no window: a desktop session's environment or arguments carried
// into cron or ssh must not make Qt look for a display that is not there,
// which ends the process with an abort and a core file.
class HeadlessArguments
{
public:
    // The arguments without those options and their values.
    static QStringList without(const QStringList &arguments);
    // The same, in argv itself (the pointers after argc are moved up); the
    // new argc.
    static int removeFrom(int argc, char **argv);
    // Puts Qt on the offscreen platform whatever the environment says.
    static void useOffscreenPlatform();
};

} // namespace hof
