#pragma once

#include <QString>

namespace hof {

// The program's own place and its local configuration (IDPARAM.INI, section
// PARAM). Startup::SetProgramLocation fills the first two, InitGlobal the
// rest, InitHOF may replace the logo with the head office's. The program
// keeps one (Program::config); the parts that need a value get it from
// their caller.
struct LocalConfig
{
    // Where the program lives.
    QString gsAppPath; // folder of the running executable
    QString gsExeName; // executable file name without extension (program id)

    // IDPARAM.INI and the logs.
    QString gsIniFile;
    QString gsLogFile;
    QString gsErrFile;
    QString gsCustName;
    QString gsCorpName;
    QString gsCalendar;
    QString gsDateSep;
    QString gsLogoFile;
    QString gsPrintCheckLogo;
    QString gsUserID; // DefUserID, or the logon name: the user until the rights check names one
    QString gsComputerName;
    QString gsAmtFmt;
    QString gsCaptionFile;

    // The program id: the executable's name, "HOF0318" before it is known.
    QString programId() const { return gsExeName.isEmpty() ? QStringLiteral("HOF0318") : gsExeName; }
};

} // namespace hof
