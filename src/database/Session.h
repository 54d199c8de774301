#pragma once

#include <QString>

namespace hof {

// Who runs the program and what they may do: the user, the application id
// and chain connection the suite's menu program set up for them, and what the
// rights check learned from the menu database. Start-up fills it once; the
// program keeps one (Program::session) and hands it to what reads it.
struct Session
{
    // The user: the configured default, then the one the rights check names.
    QString gsUserID;

    // Connection set-up.
    QString gsAPID;  // the application id: which stored connection and rights
    QString gsGCNT;  // the chain's connection string as connected; may hold a password, never shown unmasked
    QString gsDBPwd; // the chain's database password, unscrambled; never shown or logged

    // What the menu program handed over and the rights check learned.
    QString gsMenuCntStr; // connection string of the menu database
    QString gsGrpID;      // the user's group
    QString gsUserPWD;    // the user's password as the menu database holds it; never shown or logged
    // Rights of the user's group for this program: "Y" allows.
    QString gsAFlag; // add
    QString gsDFlag; // delete
    QString gsUFlag; // update
    QString gsPFlag; // print
};

} // namespace hof
