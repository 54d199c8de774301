#pragma once

#include "database/ChainContext.h"
#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/HeadOfficeSettings.h"
#include "database/Session.h"
#include "foundation/IdentityFile.h"
#include "foundation/LocalConfig.h"

namespace hof {

// Everything one run of the program holds: made in main (window and batch
// alike), filled by Startup::PrepareProgram, handed by reference to whatever
// needs a part of it. One per run; never copied.
class Program
{
public:
    Program() = default;
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    LocalConfig config;
    Session session;                           // the user and the connection set-up; the rights check's flags
    DbConnection gCnn{QStringLiteral("gCnn")}; // the chain connection, opened by start-up
    Dialect dialect;                           // set by start-up once the chain connection is open
    HeadOfficeSettings settings;               // filled by InitHOF
    IdentityFile identity;                     // the user's identity file, read by start-up

    // The parts the working window reads, as one bundle.
    ChainContext chain() { return ChainContext{config, session, gCnn, dialect, settings}; }
};

} // namespace hof
