#pragma once

#include "database/Dialect.h"
#include "database/HeadOfficeSettings.h"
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
    Dialect dialect;             // set by start-up once the chain connection is open
    HeadOfficeSettings settings; // filled by InitHOF
};

} // namespace hof
