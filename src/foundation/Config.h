#pragma once

#include "foundation/LocalConfig.h"

#include <QString>

namespace hof {

// Reads the configuration file into config, fixes the log paths and trims
// oversized logs. The program's place (gsAppPath, gsExeName) must be set.
// fileName defaults to "IDPARAM.INI"; a folder puts the configuration file and
// both logs directly into that folder.
void InitGlobal(LocalConfig &config, const QString &fileName = QString(), const QString &folder = QString());

// One value of an initialisation file; empty when missing.
QString ReadIni(const QString &file, const QString &section, const QString &key);

// True when the path names an existing file that is not a folder.
bool ChkFileExist(const QString &path);

// The data folder prefix: program folder + "/../DAT/".
QString DataFolderPrefix(const LocalConfig &config);

// The user's own log folder, for installations whose LOG folder the user
// cannot write (a system-wide install): $XDG_STATE_HOME/hof-suite/LOG, or
// ~/.local/state/hof-suite/LOG when that variable is unset or not absolute.
QString UserLogFolder();

// Logon name and computer name from the operating system (at most 255 characters).
QString LogonName();
QString ComputerName();

// Logs larger than this are deleted at start-up.
inline constexpr qint64 kLogTrimSize = 1000LL * 1024;

} // namespace hof
