#include "foundation/Config.h"

#include "foundation/ErrorReport.h"
#include "foundation/Globals.h"
#include "foundation/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

namespace hof {

namespace {

const QString kParam = QStringLiteral("PARAM");

void trimLog(const QString &path)
{
    // A missing file or any failure measuring or deleting it is ignored.
    QFileInfo info(path);
    if (info.exists() && info.isFile() && info.size() > kLogTrimSize)
        QFile::remove(path);
}

QString orDefault(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString DataFolderPrefix()
{
    return gsAppPath + QStringLiteral("/../DAT/");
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
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(255);
}

QString ComputerName()
{
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buffer).left(255);
}

void InitGlobal(const QString &fileName, const QString &folder)
{
    try {
        if (!gsAppPath.isEmpty() && !QDir::setCurrent(gsAppPath))
            throw Failure(76, QStringLiteral("Path not found: ") + gsAppPath);

        const QString file = fileName.isEmpty() ? QStringLiteral("IDPARAM.INI") : fileName;
        const QString id = gsExeName.isEmpty() ? QStringLiteral("HOF0318") : gsExeName;
        if (folder.isEmpty()) {
            gsIniFile = gsAppPath + QStringLiteral("/../DAT/") + file;
            gsLogFile = gsAppPath + QStringLiteral("/../LOG/") + id + QStringLiteral(".LOG");
            gsErrFile = gsAppPath + QStringLiteral("/../LOG/") + id + QStringLiteral(".ERR");
        } else {
            gsIniFile = folder + QLatin1Char('/') + file;
            gsLogFile = folder + QLatin1Char('/') + id + QStringLiteral(".LOG");
            gsErrFile = folder + QLatin1Char('/') + id + QStringLiteral(".ERR");
        }

        trimLog(gsLogFile);
        trimLog(gsErrFile);

        gsCustName = ReadIni(gsIniFile, kParam, QStringLiteral("CustName"));
        gsCorpName = ReadIni(gsIniFile, kParam, QStringLiteral("CorpName"));
        gsCalendar = orDefault(ReadIni(gsIniFile, kParam, QStringLiteral("Calendar")),
                               QStringLiteral("YYYY/MM/DD"));
        gsDateSep = orDefault(ReadIni(gsIniFile, kParam, QStringLiteral("DateSep")), QStringLiteral("/"));
        gsLogoFile = ReadIni(gsIniFile, kParam, QStringLiteral("LogoFile"));
        gsPrintCheckLogo = ReadIni(gsIniFile, kParam, QStringLiteral("PrintCheckLogo"));
        if (!gsPrintCheckLogo.isEmpty())
            gsPrintCheckLogo = DataFolderPrefix() + gsPrintCheckLogo;
        gsUserID = ReadIni(gsIniFile, kParam, QStringLiteral("DefUserID"));
        if (gsUserID.isEmpty())
            gsUserID = LogonName().left(20);

        gsComputerName = ComputerName();

        gsAmtFmt = orDefault(ReadIni(gsIniFile, kParam, QStringLiteral("AmtFmt")), QStringLiteral("#,##0"));
        gsCaptionFile = ReadIni(gsIniFile, kParam, QStringLiteral("CaptionFile"));

        gsDateQuote = QStringLiteral("'");
    } catch (...) {
        ReportError(QStringLiteral("InitGlobal"));
    }
}

} // namespace hof
