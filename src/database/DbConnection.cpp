#include "database/DbConnection.h"

#include "database/ConnectionString.h"
#include "database/SqliteSupport.h"
#include "database/StatementCanceller.h"
#include "foundation/Failure.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace hof {

namespace {
constexpr int kObjectClosed = 3704;

void removeConnection(const QString &name)
{
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}
} // namespace

DbConnection::DbConnection(const QString &name)
    : m_name(name.isEmpty() ? QStringLiteral("hofdb-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                            : name)
{
}

void DbConnection::setConnectionString(const QString &text)
{
    close();
    m_connectionString = text;
}

QString DbConnection::provider() const
{
    return ConnectionString(m_connectionString).provider();
}

QString DbConnection::dataSource() const
{
    return ConnectionString(m_connectionString).dataSource();
}

QSqlDatabase DbConnection::database() const
{
    return QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false) : QSqlDatabase();
}

bool DbConnection::isOpen() const
{
    return !m_driver.isEmpty() && database().isOpen();
}

void DbConnection::close()
{
    StatementCanceller::closing(m_name);
    removeConnection(m_name);
    m_driver.clear();
}

void DbConnection::open()
{
    close();
    StatementCanceller::beforeConnecting(m_name);
    // A driver's message may quote the host, the file or the whole
    // connection text, and with it a password: it travels masked.
    const auto masked = [this](const Failure &failure) {
        return Failure(failure.number(),
                       ConnectionString::maskedMessage(failure.description(), m_connectionString));
    };
    DriverSettings s;
    try {
        s = ConnectionString(m_connectionString).toDriver(m_connectionTimeout, m_commandTimeout);
    } catch (const Failure &failure) {
        throw masked(failure);
    }
    if (!QSqlDatabase::isDriverAvailable(s.driver))
        throw Failure(3706, QStringLiteral("Provider cannot be found: the Qt driver ") + s.driver +
                                QStringLiteral(" is not installed."));
    // The chain database is opened, never created: SQLite would otherwise
    // make an empty file and fail later with "no such table".
    if (s.fileMustExist && !QFileInfo(s.databaseName).isFile())
        throw masked(Failure(-2147467259, QStringLiteral("Could not find file '") + s.databaseName +
                                              QStringLiteral("'.")));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, m_name);
        QString databaseName = s.databaseName;
        // Qt's ODBC driver puts "DSN=" in front of a text that names no
        // DRIVER= or SERVER= itself.
        if (s.driver == QLatin1String("QODBC") &&
            databaseName.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive) &&
            !databaseName.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) &&
            !databaseName.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
            databaseName = databaseName.mid(4);
        db.setDatabaseName(databaseName);
        if (!s.host.isEmpty())
            db.setHostName(s.host);
        if (s.port > 0)
            db.setPort(s.port);
        if (!s.user.isEmpty())
            db.setUserName(s.user);
        if (!s.password.isEmpty())
            db.setPassword(s.password);
        db.setConnectOptions(s.connectOptions);
        // Decimal columns keep every digit (they arrive as text); callers
        // that compute take toDouble() as before.
        if (s.driver != QLatin1String("QSQLITE"))
            db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw masked(Failure::fromSqlError(error));
        }
        StatementCanceller::opened(db);
        if (s.driver == QLatin1String("QSQLITE")) {
            try {
                SqliteSupport::installLockWait(db, m_connectionTimeout * 1000);
                // Reading the schema fails at once on a file that is no database.
                QSqlQuery probe(db);
                if (!probe.exec(QStringLiteral("PRAGMA schema_version")))
                    throw masked(Failure::fromSqlError(probe.lastError()));
                probe.finish();
                SqliteSupport::installFunctions(db);
            } catch (...) {
                db = QSqlDatabase();
                StatementCanceller::closing(m_name);
                removeConnection(m_name);
                throw;
            }
        }
    }
    m_driver = s.driver;
}

RecordSet DbConnection::execute(const QString &sql) const
{
    if (m_driver.isEmpty())
        throw Failure(kObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    return RecordSet::open(database(), sql, isSqlite());
}

} // namespace hof
