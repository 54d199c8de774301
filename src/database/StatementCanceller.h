#pragma once

#include <QString>

#include <chrono>

class QSqlDatabase;
struct sqlite3;

namespace hof {

// The time limit of one connection's statements (a batch run's --timeout).
// The connection is watched by its name from before it opens, so the
// statements of start-up count and a reopened connection is still held to
// the limit. Once the limit has passed no statement starts and no connection
// attempt is made on it, and cancel() (called from another thread at the
// limit) ends the statement that runs:
// - PostgreSQL: a cancel request on libpq's cancel object;
// - SQLite: sqlite3_interrupt, and the wait for another connection's lock
//   (our own busy handler, see pauseForLock) ends at once;
// - ODBC: the driver ends the statement itself: before every statement the
//   time left becomes the query time-out (Qt's driver makes the statement
//   handle inside the call that runs it, so it cannot be cancelled from
//   outside).
// Other connections are not held to the limit.
class StatementCanceller
{
public:
    using Clock = std::chrono::steady_clock;

    // Holds the connection of that name to the limit from now on.
    static void watch(const QString &connectionName, Clock::time_point limit);
    static void forget();
    // True once the watched connection's limit has passed.
    static bool limitPassed();

    // Told by DbConnection: a connection is about to be opened, has opened,
    // is about to close. Connecting throws Failure once the limit has passed.
    static void beforeConnecting(const QString &connectionName);
    static void opened(const QSqlDatabase &db);
    static void closing(const QString &connectionName);
    // Before every statement: throws Failure once the limit has passed; an
    // ODBC statement gets the time left (whole seconds, rounded up).
    static void beforeStatement(const QSqlDatabase &db);

    // Asks the database to stop the running statement; the statement then
    // fails with the database's own message. May block on a frozen server.
    static bool cancel();

    // One pause of an SQLite connection waiting for another connection's
    // lock; false (give up waiting) when the watched connection's limit has
    // passed.
    static bool pauseForLock(sqlite3 *db, std::chrono::milliseconds pause);
};

} // namespace hof
