#include "database/StatementCanceller.h"

#include "foundation/Failure.h"
#include "foundation/SharedLibrary.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace hof {

namespace {

// ADO's "Query timeout expired".
constexpr int kTimeoutExpired = -2147217871;

std::mutex g_mutex;
std::condition_variable g_cancelled;
QString g_name;
std::optional<StatementCanceller::Clock::time_point> g_limit;
bool g_cancelRequested = false;
sqlite3 *g_sqlite = nullptr;
PGcancel *g_pg = nullptr;

// The driver's native connection handle, when it has the named type.
template <typename Handle>
Handle nativeHandle(const QSqlDatabase &db, std::initializer_list<const char *> names)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return nullptr;
    for (const char *name : names) {
        if (qstrcmp(handle.typeName(), name) == 0)
            return *static_cast<Handle const *>(handle.constData());
    }
    return nullptr;
}

// The PostgreSQL client's cancel calls. Qt's PostgreSQL driver has loaded
// the library by the time a connection of its kind is open; other runs
// never touch it.
#define HOF_PQ_FUNCTIONS(X) X(PQgetCancel) X(PQfreeCancel) X(PQcancel)
HOF_FUNCTION_TABLE(PqFunctions, HOF_PQ_FUNCTIONS)

const PqFunctions &pq()
{
    return openedTable<PqFunctions>(HOF_LIBPQ_LIBRARY);
}

// The cancel request of a PostgreSQL connection, or null for any other.
PGcancel *cancelRequestOf(const QSqlDatabase &db)
{
    // Qt's own name for libpq's connection type is pg_conn*.
    PGconn *conn = nativeHandle<PGconn *>(db, {"pg_conn*", "PGconn*"});
    return conn ? pq().PQgetCancel(conn) : nullptr;
}

void clearHandlesLocked()
{
    if (g_pg)
        pq().PQfreeCancel(g_pg);
    g_pg = nullptr;
    g_sqlite = nullptr;
}

bool passedLocked()
{
    return g_limit && (g_cancelRequested || StatementCanceller::Clock::now() >= *g_limit);
}

bool watchedLocked(const QString &connectionName)
{
    return g_limit && !connectionName.isEmpty() && connectionName == g_name;
}

[[noreturn]] void refuse()
{
    throw Failure(kTimeoutExpired, QStringLiteral("Query timeout expired: the run's time limit has passed."));
}

} // namespace

void StatementCanceller::watch(const QString &connectionName, Clock::time_point limit)
{
    std::lock_guard lock(g_mutex);
    clearHandlesLocked();
    g_name = connectionName;
    g_limit = limit;
    g_cancelRequested = false;
    // A connection already open is taken over as it is.
    if (QSqlDatabase::contains(connectionName)) {
        const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen()) {
            g_sqlite = nativeHandle<sqlite3 *>(db, {"sqlite3*"});
            g_pg = cancelRequestOf(db);
        }
    }
}

void StatementCanceller::forget()
{
    std::lock_guard lock(g_mutex);
    clearHandlesLocked();
    g_name.clear();
    g_limit.reset();
    g_cancelRequested = false;
}

bool StatementCanceller::limitPassed()
{
    std::lock_guard lock(g_mutex);
    return passedLocked();
}

void StatementCanceller::beforeConnecting(const QString &connectionName)
{
    std::lock_guard lock(g_mutex);
    if (watchedLocked(connectionName) && passedLocked())
        refuse();
}

void StatementCanceller::opened(const QSqlDatabase &db)
{
    std::lock_guard lock(g_mutex);
    if (!watchedLocked(db.connectionName()))
        return;
    clearHandlesLocked();
    g_sqlite = nativeHandle<sqlite3 *>(db, {"sqlite3*"});
    g_pg = cancelRequestOf(db);
}

void StatementCanceller::closing(const QString &connectionName)
{
    std::lock_guard lock(g_mutex);
    if (watchedLocked(connectionName))
        clearHandlesLocked();
}

void StatementCanceller::beforeStatement(const QSqlDatabase &db)
{
    std::lock_guard lock(g_mutex);
    if (!watchedLocked(db.connectionName()))
        return;
    if (passedLocked())
        refuse();
    if (db.driverName() != QLatin1String("QODBC"))
        return;
    if (SQLHANDLE dbc = nativeHandle<SQLHANDLE>(db, {"SQLHANDLE", "void*"})) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(*g_limit - Clock::now()).count();
        // Set on the connection, the time-out applies to the statements
        // the driver allocates from now on. A driver that refuses it is
        // left to the run's hard stop.
        SQLSetConnectAttr(dbc, SQL_ATTR_QUERY_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max<long long>(left, 1))),
                          0);
    }
}

bool StatementCanceller::cancel()
{
    std::unique_lock lock(g_mutex);
    if (!g_limit)
        return false;
    g_cancelRequested = true;
    g_cancelled.notify_all();
    if (g_sqlite) {
        sqlite3_interrupt(g_sqlite);
        return true;
    }
    if (g_pg) {
        char error[256] = {};
        return pq().PQcancel(g_pg, error, int(sizeof error)) == 1;
    }
    return false;
}

bool StatementCanceller::pauseForLock(sqlite3 *db, std::chrono::milliseconds pause)
{
    std::unique_lock lock(g_mutex);
    const auto ended = [db] { return db == g_sqlite && passedLocked(); };
    if (ended())
        return false;
    g_cancelled.wait_for(lock, pause, ended);
    return !ended();
}

} // namespace hof
