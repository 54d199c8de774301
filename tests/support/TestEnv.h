#pragma once

#include "foundation/LocalConfig.h"

#include <QString>
#include <QTemporaryDir>

namespace hof::test {

// A program installation in a temporary folder: BIN (the program folder),
// DAT and LOG beside it, and a private per-user settings folder. Sets the
// configuration's paths (config) and makes it the error reporter's, so that
// the logs go there, for as long as the installation lives.
class TestInstall
{
public:
    TestInstall();
    ~TestInstall();

    QString root() const { return m_dir.path(); }
    QString binDir() const { return root() + QStringLiteral("/BIN"); }
    QString datDir() const { return root() + QStringLiteral("/DAT"); }
    QString logDir() const { return root() + QStringLiteral("/LOG"); }
    QString iniPath() const { return datDir() + QStringLiteral("/IDPARAM.INI"); }

    // Writes DAT/IDPARAM.INI as UTF-8 text (CR LF line ends).
    void writeIni(const QString &text) const;
    static QByteArray readFile(const QString &path);

    // The program's place, the configuration file and the logs in this
    // installation; InitGlobal(config) reads the rest.
    LocalConfig config;

private:
    const LocalConfig *m_oldConfig = nullptr;
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QByteArray m_oldXdg;
};

// Qt connection parameters of the throwaway PostgreSQL server the test run
// started (key=value lines: host, port, user, database); empty when none.
struct PgInfo
{
    QString host;
    int port = 0;
    QString user;
    QString database;
    bool valid() const { return port > 0; }
};
PgInfo pgInfo();
// Drops and creates the database name on the test server; false with the
// server's message in *error when it cannot.
bool recreatePgDatabase(const PgInfo &pg, const QString &name, QString *error);

// An ODBC configuration folder (for ODBCSYSINI) with the data source dsn
// reaching a PostgreSQL database through psqlODBC: the way SQL Server and
// Oracle installations are reached (Qt's ODBC driver), on a server the tests
// have. False when Qt's ODBC driver or psqlODBC is not installed.
bool writeOdbcDsn(const QString &folder, const QString &dsn, const QString &host, int port,
                  const QString &database);

} // namespace hof::test
