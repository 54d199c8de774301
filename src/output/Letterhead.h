#pragma once

#include <QString>

namespace hof {

struct LocalConfig;

// What every page of a report carries of the installation: the customer
// name (gsCustName) above the title and in the footer, and the logo file
// (gsLogoFile; the built-in icon when it is empty, missing or unreadable).
struct Letterhead
{
    QString custName;
    QString logoFile;

    // The configured name and logo (InitHOF may have put the head office's
    // logo in its place).
    static Letterhead of(const LocalConfig &config);

    bool operator==(const Letterhead &other) const = default;
};

} // namespace hof
