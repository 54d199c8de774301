#pragma once

namespace hof {

// What Qt itself says during a batch run. Its debug, information and warning
// lines (a missing XDG_RUNTIME_DIR under cron, a font substituted) are notes
// for whoever watches a run, not news for a scheduler's mail: they reach
// standard error only when it is a terminal or --verbose was given. Its
// critical and fatal messages always do.
class BatchQtMessages
{
public:
    // Installs the filter before the application object exists.
    static void install(bool shown);
};

} // namespace hof
