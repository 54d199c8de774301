#pragma once

#include "database/RecordSet.h"

#include <QSqlDatabase>
#include <QString>

namespace hof {

// One database connection as the suite's code sees it: a connection string
// in ADO form, a provider name, a "Data Source", open or not, and statements
// run as text into forward-only record sets.
//
// Behind it is a named Qt SQL connection (the name given at construction);
// the default connection is never used. The object itself holds only texts,
// so copies refer to the same named connection.
class DbConnection
{
public:
    explicit DbConnection(const QString &name = QString());

    const QString &name() const { return m_name; }

    // Sets the connection string without opening (ADO allows reading the
    // provider of a closed connection). Closes an open connection first.
    void setConnectionString(const QString &text);
    const QString &connectionString() const { return m_connectionString; }
    // Provider name as written in the connection string.
    QString provider() const;
    // The server, file or ODBC data source.
    QString dataSource() const;

    // Time-outs in seconds, applied at the next open; a command time-out of 0
    // means no limit.
    int connectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(int seconds) { m_connectionTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }

    // Opens the database the connection string names. Throws Failure.
    void open();
    // Closes and forgets the Qt connection; harmless when not open.
    void close();
    bool isOpen() const;

    // "QSQLITE", "QPSQL", "QODBC" once opened; empty before.
    const QString &driverName() const { return m_driver; }
    bool isSqlite() const { return m_driver == QLatin1String("QSQLITE"); }
    // The Qt connection (invalid when never opened).
    QSqlDatabase database() const;

    // Runs one statement and returns its forward-only record set, positioned
    // on the first record. Statements that return no rows give an empty set.
    // Throws Failure (the driver's error) when the statement fails.
    RecordSet execute(const QString &sql) const;

private:
    QString m_name;
    QString m_connectionString;
    QString m_driver;
    int m_connectionTimeout = 15;
    int m_commandTimeout = 0;
};

} // namespace hof
