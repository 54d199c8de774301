#pragma once

#include <QString>
#include <functional>

namespace hof {

// What the suite's menu program handed over and what the rights check
// learned from the menu database; set once at start-up.
inline QString gsMenuCntStr; // connection string of the menu database
inline QString gsGrpID;      // the user's group
inline QString gsUserPWD;    // the user's password as the menu database holds it; never shown or logged
// Rights of the user's group for this program: "Y" allows.
inline QString gsAFlag; // add
inline QString gsDFlag; // delete
inline QString gsUFlag; // update
inline QString gsPFlag; // print

// Hides the control of that name on a window, if the window has one. The
// rights check knows windows only through this, so the core stays free of
// widgets; the window layer hands in a lambda over its main window.
using HideControl = std::function<void(const QString &controlName)>;

// Takes over (and clears) the menu program's hand-over values, looks up the
// user and the group's rights for progId in the menu database, and hides the
// buttons the group may not use. False when the user may not run the
// program: msg then holds the reason (possibly empty). The connection to the
// menu database lives only during the check.
bool SetRight(const QString &progId, QString &msg, const HideControl &hideControl = HideControl());

// The two statements of the check, as they are sent.
QString UserLookupSql(const QString &userId);
QString RightLookupSql(const QString &grpId, const QString &apId, const QString &progId);

// The menu connection string the development environment uses.
QString DevMenuConnectionString();

} // namespace hof
