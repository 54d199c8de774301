#include "database/StatementCanceller.h"

#include "database/DbConnection.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <mutex>
#include <sqlite3.h>

namespace hof {

namespace {

std::mutex g_mutex;
sqlite3 *g_sqlite = nullptr;
PGcancel *g_pg = nullptr;

void clearLocked()
{
    if (g_pg)
        PQfreeCancel(g_pg);
    g_pg = nullptr;
    g_sqlite = nullptr;
}

} // namespace

void StatementCanceller::watch(const DbConnection &connection)
{
    std::lock_guard lock(g_mutex);
    clearLocked();
    if (!connection.isOpen())
        return;
    const QSqlDatabase db = connection.database();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return;
    const char *type = handle.typeName();
    if (qstrcmp(type, "sqlite3*") == 0) {
        g_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    } else if (qstrcmp(type, "PGconn*") == 0) {
        if (PGconn *conn = *static_cast<PGconn *const *>(handle.constData()))
            g_pg = PQgetCancel(conn);
    }
}

void StatementCanceller::forget()
{
    std::lock_guard lock(g_mutex);
    clearLocked();
}

bool StatementCanceller::cancel()
{
    std::lock_guard lock(g_mutex);
    if (g_sqlite) {
        sqlite3_interrupt(g_sqlite);
        return true;
    }
    if (g_pg) {
        char error[256] = {};
        return PQcancel(g_pg, error, int(sizeof error)) == 1;
    }
    return false;
}

} // namespace hof
