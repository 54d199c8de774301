#pragma once

#include "database/Session.h"

#include <QString>
#include <functional>

namespace hof {

// Hides the control of that name on a window, if the window has one. The
// rights check knows windows only through this, so the core stays free of
// widgets; the window layer hands in a lambda over its main window.
using HideControl = std::function<void(const QString &controlName)>;

// Takes over (and clears) the menu program's hand-over values into session,
// looks up the user and the group's rights for progId (under the session's
// application id) in the menu database, and hides the buttons the group may
// not use. False when the user may not run the
// program: msg then holds the reason (possibly empty). The connection to the
// menu database lives only during the check.
bool SetRight(Session &session, const QString &progId, QString &msg,
              const HideControl &hideControl = HideControl());

// Who an unattended run is, given on its command line instead of handed over
// by the menu program.
struct RightsIdentity
{
    QString menuCntStr;
    QString grpId;
    QString userId;
};

// The same check for an unattended run: the same statements, refusals and
// flags, with the identity given; no hand-over value is read or cleared.
bool SetRight(Session &session, const QString &progId, QString &msg, const HideControl &hideControl,
              const RightsIdentity &identity);

// The two statements of the check, as they are sent.
QString UserLookupSql(const QString &userId);
QString RightLookupSql(const QString &grpId, const QString &apId, const QString &progId);

// The menu connection string the development environment uses.
QString DevMenuConnectionString();

} // namespace hof
