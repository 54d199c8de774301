#pragma once

#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/HeadOfficeSettings.h"
#include "database/Session.h"
#include "foundation/LocalConfig.h"

namespace hof {

// What the working window of a run reads and works on: the local
// configuration, who runs the program, the chain's open connection and its
// dialect, and the head-office settings. References to what the program
// owns (Program::chain()), which outlive whoever is handed them.
struct ChainContext
{
    const LocalConfig &config;
    const Session &session;
    DbConnection &connection;
    const Dialect &dialect;
    const HeadOfficeSettings &settings;
};

} // namespace hof
