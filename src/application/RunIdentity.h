#pragma once

#include "database/RightsCheck.h"
#include "foundation/IdentityFile.h"

#include <QString>
#include <optional>

namespace hof {

// Who a run is and under which application id, from the places an office
// may keep it: the command line of a batch run, the menu program's
// hand-over, the user's identity file. A hand-over, when one waits, wins over
// the identity file and is taken (and cleared) by the rights check as
// always; the identity file is only read.
class RunIdentity
{
public:
    // True while any of the menu program's three hand-over values waits.
    static bool handOverWaiting();

    // The application id: the one given (batch --apid), else the settings
    // store's SYS/ID/APID, else the identity file's Application; empty
    // when none of them has one.
    static QString applicationId(const QString &given, const IdentityFile &file);

    // The identity the rights check runs with: the one given on the
    // command line; none (the check takes the hand-over) while a hand-over
    // waits or when the identity file names no user; else the file's.
    static std::optional<RightsIdentity> rights(const std::optional<RightsIdentity> &given,
                                                const IdentityFile &file);

    // The refusal when no application id was found, naming where it was
    // looked for; batch runs also name --apid.
    static QString missingApplicationMessage(bool batch);
};

} // namespace hof
