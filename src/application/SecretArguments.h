#pragma once

#include <QStringList>

namespace hof {

// Connection strings given on the command line (the kSecretOptions of the
// option table: --connect VALUE, --connect=VALUE, --menu-connect VALUE,
// --menu-connect=VALUE) are shown by ps to every user. Before any shared library starts (the executable's
// pre-initialiser), the whole command line is copied and those values are
// blanked in place; only exec and the loading of the libraries come before.
class SecretArguments
{
public:
    // The command line as it was given, values included (read from the
    // copy; falls back to argv when the pre-initialiser did not run).
    static QStringList original(int argc, char **argv);
};

} // namespace hof
