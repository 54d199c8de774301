/*
 * Sets up and removes a temporary program installation, reads the test PostgreSQL server's
 * parameters, and prepares databases and ODBC configuration on that server. TestInstall's
 * constructor saves the current folder and XDG_CONFIG_HOME, creates the folders, points per-user
 * settings and the config paths into the temporary tree, and installs config through
 * UseLocalConfig. The destructor puts back the previous configuration, folder and variable. pgInfo
 * reads key=value lines, and the PgInfo it returns is what recreatePgDatabase and the ODBC setup
 * use.
 */
#include "TestEnv.h"

#include "foundation/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace hof::test {

TestInstall::TestInstall()
{
    // Saved so the destructor can restore them, since a test may change the current folder while
    // the installation lives.
    m_oldCwd = QDir::currentPath();
    m_oldXdg = qgetenv("XDG_CONFIG_HOME");
    QDir(root()).mkpath(QStringLiteral("BIN"));
    QDir(root()).mkpath(QStringLiteral("DAT"));
    QDir(root()).mkpath(QStringLiteral("LOG"));
    QDir(root()).mkpath(QStringLiteral("config"));
    // Per-user settings go under config in the temporary tree, away from the user's real ones.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root() + QStringLiteral("/config")));
    config.gsAppPath = binDir();
    config.gsExeName = QStringLiteral("HOF0318");
    config.gsIniFile = iniPath();
    // The log paths go through BIN/.., so the files land in LOG beside BIN.
    config.gsLogFile = binDir() + QStringLiteral("/../LOG/HOF0318.LOG");
    config.gsErrFile = binDir() + QStringLiteral("/../LOG/HOF0318.ERR");
    // UseLocalConfig returns the configuration it replaces, and the destructor hands that back.
    m_oldConfig = UseLocalConfig(&config);
}

TestInstall::~TestInstall()
{
    UseLocalConfig(m_oldConfig);
    QDir::setCurrent(m_oldCwd);
    // An empty saved value is treated as unset, so a variable that was set but empty is removed
    // rather than restored.
    if (m_oldXdg.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
}

void TestInstall::writeIni(const QString &text) const
{
    QFile f(iniPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // CR LF is first folded to LF so it does not become CR CR LF; then every LF becomes CR LF.
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        f.write(t.toUtf8());
    }
}

QByteArray TestInstall::readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PgInfo pgInfo()
{
    PgInfo info;
    // The environment variable, when set, overrides the path built into the tests.
    QString path = qEnvironmentVariable("HOF_TEST_PG_INFO");
    if (path.isEmpty())
        path = QStringLiteral(HOF_PG_INFO_FILE);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return info;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Lines without "=" are skipped, and keys and values are trimmed. Unknown keys are
        // ignored, and a non-numeric port becomes 0, which leaves the info invalid.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = line.left(eq).trimmed();
        const QString v = line.mid(eq + 1).trimmed();
        if (k == QLatin1String("host"))
            info.host = v;
        else if (k == QLatin1String("port"))
            info.port = v.toInt();
        else if (k == QLatin1String("user"))
            info.user = v;
        else if (k == QLatin1String("database"))
            info.database = v;
    }
    return info;
}

bool recreatePgDatabase(const PgInfo &pg, const QString &name, QString *error)
{
    bool made = false;
    {
        // The inner scope ends admin before removeDatabase, because Qt expects no QSqlDatabase
        // copy of the connection to be alive when it is removed.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        admin.setHostName(pg.host);
        admin.setPort(pg.port);
        admin.setUserName(pg.user);
        admin.setDatabaseName(pg.database);
        if (admin.open()) {
            QSqlQuery q(admin);
            // The drop's result is ignored; only a failed CREATE sets *error and returns false.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
            made = q.exec(QStringLiteral("CREATE DATABASE ") + name);
            if (!made)
                *error = q.lastError().text();
            admin.close();
        } else {
            *error = admin.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return made;
}

bool writeOdbcDsn(const QString &folder, const QString &dsn, const QString &host, int port,
                  const QString &database)
{
    // The system's ODBC driver list must name a [PostgreSQL Unicode] driver, and it is copied
    // whole into the private folder.
    QFile drivers(QStringLiteral("/etc/odbcinst.ini"));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) || !drivers.open(QIODevice::ReadOnly))
        return false;
    const QByteArray driverList = drivers.readAll();
    if (!driverList.contains("[PostgreSQL Unicode]") || !QDir().mkpath(folder))
        return false;
    QFile inst(folder + QStringLiteral("/odbcinst.ini"));
    QFile ini(folder + QStringLiteral("/odbc.ini"));
    if (!inst.open(QIODevice::WriteOnly) || !ini.open(QIODevice::WriteOnly))
        return false;
    inst.write(driverList);
    // arg(dsn, host) fills %1 and %2 in one pass, then port and database fill %3 and %4.
    ini.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n")
                  .arg(dsn, host)
                  .arg(port)
                  .arg(database)
                  .toUtf8());
    return true;
}

} // namespace hof::test
