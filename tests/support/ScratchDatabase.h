#pragma once

// A throwaway database for one test, on each database the tests run on: an
// SQLite file in a temporary folder, or a schema of its own on the test
// PostgreSQL server (reached through libpq, or through ODBC by a data source
// name). Shared by the tst_db* tests.

#include "database/DbConnection.h"
#include "database/DbSetup.h"

#include "ChainConnection.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace hof::test {

inline QString pgConnectionString(const QString &database = QString(), int port = 0)
{
    const PgInfo pg = pgInfo();
    return QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=") + pg.host +
           QStringLiteral(";Port=") + QString::number(port ? port : pg.port) + QStringLiteral(";Database=") +
           (database.isEmpty() ? pg.database : database) + QStringLiteral(";Uid=") + pg.user +
           QStringLiteral(";Pwd=;");
}

// The ODBC data source "hofpg" for the test server, through the PostgreSQL
// ODBC driver, in a private ODBC configuration folder: the way SQL Server
// and Oracle installations are reached (Qt's ODBC driver), on a server the
// tests have. False when the driver is not installed.
inline bool odbcDsnReady()
{
    static const bool ready = [] {
        static QTemporaryDir dir;
        const PgInfo pg = pgInfo();
        if (!pg.valid() || !writeOdbcDsn(dir.path(), QStringLiteral("hofpg"), pg.host, pg.port, pg.database))
            return false;
        qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
        return true;
    }();
    return ready;
}

// Adds the column "kind" and one row per available database.
inline void addDatabaseRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    if (pgInfo().valid())
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    else
        qWarning("No PostgreSQL test server: database tests run on SQLite only.");
    if (odbcDsnReady())
        QTest::newRow("odbc") << QStringLiteral("odbc");
}

class ScratchDatabase
{
public:
    explicit ScratchDatabase(const QString &kind)
        : m_postgres(kind == QLatin1String("postgresql") || kind == QLatin1String("odbc"))
    {
        if (m_postgres) {
            m_schema = QStringLiteral("t%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QRandomGenerator::global()->generate() % 1000000);
            m_connectionString = kind == QLatin1String("odbc")
                                     ? QStringLiteral("Provider=MSDASQL.1;Data Source=hofpg;User ID=") +
                                           pgInfo().user + QStringLiteral(";Password=;")
                                     : pgConnectionString();
            if (ConnectADO(pgConnectionString(), m_admin)) {
                m_admin.execute(QStringLiteral("SET client_min_messages TO WARNING"));
                m_admin.execute(QStringLiteral("CREATE SCHEMA ") + m_schema);
            }
        } else {
            m_file = m_dir.filePath(QStringLiteral("chain.db"));
            QFile f(m_file);
            f.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
            f.close();
            m_connectionString = QStringLiteral("Provider=SQLite;Data Source=") + m_file;
            // Writing the header makes it recognisable behind a Jet connection string too.
            DbConnection init;
            if (ConnectADO(m_connectionString, init))
                init.execute(QStringLiteral("PRAGMA user_version = 1"));
        }
    }

    ~ScratchDatabase()
    {
        m_chain.close();
        if (m_postgres && m_admin.isOpen()) {
            try {
                m_admin.execute(QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
            } catch (...) {
            }
        }
        m_admin.close();
    }

    bool postgres() const { return m_postgres; }
    const QString &connectionString() const { return m_connectionString; }
    const QString &file() const { return m_file; }
    const QString &schema() const { return m_schema; }

    // The test's chain connection, which connect() opens.
    DbConnection &chain() const { return m_chain; }

    // Opens the chain connection on the scratch database.
    bool connect() const { return connect(m_chain); }
    // Opens conn on the scratch database.
    bool connect(DbConnection &conn) const
    {
        if (!ConnectADO(m_connectionString, conn))
            return false;
        useSchema(conn);
        return true;
    }
    // Points an open connection at the scratch schema.
    void useSchema(DbConnection &conn) const
    {
        if (m_postgres)
            conn.execute(QStringLiteral("SET search_path TO ") + m_schema);
    }

    // A column type for the database: "DATE", "TIMESTAMP" (DATETIME on SQLite).
    QString timestampType() const
    {
        return m_postgres ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    }

private:
    bool m_postgres;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_schema;
    QString m_connectionString;
    DbConnection m_admin;
    mutable ChainConnection m_chain;
};

} // namespace hof::test
