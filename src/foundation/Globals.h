#pragma once

#include <QString>

// Program-wide values. Start-up fills them once; every part of the program
// reads them. All are texts, as the suite's other programs keep them.
namespace hof {

// The user who runs the program: the configured default, then the one the
// rights check names.
inline QString gsUserID;

// Connection set-up.
inline QString gsAPID;
inline QString gsGCNT;
inline QString gsDBPwd;

} // namespace hof
