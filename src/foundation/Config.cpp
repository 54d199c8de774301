/*
 * Works out the program's file locations and reads its settings. InitGlobal moves to the
 * application folder, takes the INI, log and error paths from a given folder or from the install
 * layout, deletes oversized logs, then reads PARAM keys with defaults for calendar, date separator
 * and amount format. The default log folder becomes a per-user state folder when the installed LOG
 * folder exists but refuses writes. An exception inside InitGlobal goes to ReportError rather than
 * to the caller.
 */
#include "foundation/Config.h"

#include "foundation/ErrorReport.h"
#include "foundation/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hof {

namespace {

const QString kParam = QStringLiteral("PARAM");

void trimLog(const QString &path)
{
    // A missing file or any failure measuring or deleting it is ignored.
    QFileInfo info(path);
    // An oversized log is deleted whole rather than shortened, so the next write starts a new
    // file.
    if (info.exists() && info.isFile() && info.size() > kLogTrimSize)
        QFile::remove(path);
}

// A LOG folder that exists but refuses the user's writes (a system-wide
// install owned by root, a read-only mount). A missing folder is not one:
// the logs then stay unwritten, as they always have.
bool logFolderRefusesWrites(const QString &folder)
{
    const QFileInfo info(folder);
    // Creating a file in a folder needs both write and search permission, so both are checked.
    return info.isDir() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0;
}

// The folder the logs go to when no folder argument is given.
QString logFolder(const QString &appPath)
{
    QString installed = appPath + QStringLiteral("/../LOG/");
    if (!logFolderRefusesWrites(installed))
        return installed;
    const QString own = UserLogFolder();
    const QString suite = QFileInfo(own).path();
    // Recorded before mkpath so that only a suite folder this call creates gets narrowed
    // permissions; an existing one is left as it is.
    const bool created = !QFileInfo::exists(suite);
    // When the user folder cannot be made, the installed path is returned even though it refuses
    // writes.
    if (!QDir().mkpath(own))
        return installed;
    // A folder made here is private to the user, as the base directory rules ask.
    if (created)
        ::chmod(QFile::encodeName(suite).constData(), S_IRWXU);
    return own + QLatin1Char('/');
}

QString orDefault(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString DataFolderPrefix(const LocalConfig &config)
{
    return config.gsAppPath + QStringLiteral("/../DAT/");
}

QString UserLogFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative or unset value is ignored under the base directory rules, and the default under
    // the home folder is used.
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/hof-suite/LOG");
}

QString ReadIni(const QString &file, const QString &section, const QString &key)
{
    return IniFile::value(file, section, key);
}

bool ChkFileExist(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QString LogonName()
{
    QString name;
    // The account of the effective user id comes first; USER is read only when that lookup gives
    // no name.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(255);
}

QString ComputerName()
{
    char buffer[256] = {};
    // Keeping one byte back leaves the zero-filled buffer terminated even when the name is cut
    // short.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buffer).left(255);
}

void InitGlobal(LocalConfig &config, const QString &fileName, const QString &folder)
{
    try {
        // Later relative paths resolve against the application folder, so failing to enter it
        // stops the rest of the setup.
        if (!config.gsAppPath.isEmpty() && !QDir::setCurrent(config.gsAppPath))
            throw Failure(76, QStringLiteral("Path not found: ") + config.gsAppPath);

        const QString file = fileName.isEmpty() ? QStringLiteral("IDPARAM.INI") : fileName;
        const QString id = config.programId();
        if (folder.isEmpty()) {
            config.gsIniFile = config.gsAppPath + QStringLiteral("/../DAT/") + file;
            const QString logs = logFolder(config.gsAppPath);
            config.gsLogFile = logs + id + QStringLiteral(".LOG");
            config.gsErrFile = logs + id + QStringLiteral(".ERR");
        } else {
            config.gsIniFile = folder + QLatin1Char('/') + file;
            config.gsLogFile = folder + QLatin1Char('/') + id + QStringLiteral(".LOG");
            config.gsErrFile = folder + QLatin1Char('/') + id + QStringLiteral(".ERR");
        }

        trimLog(config.gsLogFile);
        trimLog(config.gsErrFile);

        config.gsCustName = ReadIni(config.gsIniFile, kParam, QStringLiteral("CustName"));
        config.gsCorpName = ReadIni(config.gsIniFile, kParam, QStringLiteral("CorpName"));
        config.gsCalendar = orDefault(ReadIni(config.gsIniFile, kParam, QStringLiteral("Calendar")),
                                      QStringLiteral("YYYY/MM/DD"));
        config.gsDateSep =
            orDefault(ReadIni(config.gsIniFile, kParam, QStringLiteral("DateSep")), QStringLiteral("/"));
        config.gsLogoFile = ReadIni(config.gsIniFile, kParam, QStringLiteral("LogoFile"));
        config.gsPrintCheckLogo = ReadIni(config.gsIniFile, kParam, QStringLiteral("PrintCheckLogo"));
        // PrintCheckLogo names a file in the data folder; an empty value stays empty instead of
        // becoming the folder itself.
        if (!config.gsPrintCheckLogo.isEmpty())
            config.gsPrintCheckLogo = DataFolderPrefix(config) + config.gsPrintCheckLogo;
        config.gsUserID = ReadIni(config.gsIniFile, kParam, QStringLiteral("DefUserID"));
        if (config.gsUserID.isEmpty())
            config.gsUserID = LogonName().left(20);

        config.gsComputerName = ComputerName();

        config.gsAmtFmt =
            orDefault(ReadIni(config.gsIniFile, kParam, QStringLiteral("AmtFmt")), QStringLiteral("#,##0"));
        config.gsCaptionFile = ReadIni(config.gsIniFile, kParam, QStringLiteral("CaptionFile"));
    } catch (...) {
        // After an exception the config keeps only the fields set before it.
        ReportError(QStringLiteral("InitGlobal"));
    }
}

} // namespace hof
