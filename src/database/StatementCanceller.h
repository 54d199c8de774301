#pragma once

namespace hof {

class DbConnection;

// Cancels the statement running on one connection from another thread: the
// only way to stop a statement that waits on a lock or on a server that no
// longer answers. The connection's native handle is taken on the thread that
// owns the connection; cancel() may then be called from any thread.
// SQLite and PostgreSQL connections can be cancelled; ODBC ones cannot
// (cancel() then answers false).
class StatementCanceller
{
public:
    static void watch(const DbConnection &connection);
    static void forget();
    // Asks the database to stop the running statement; the statement then
    // fails with the database's own message. May block on a frozen server.
    static bool cancel();
};

} // namespace hof
