#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

class QSqlDatabase;

namespace hof {

// Holds the statements of one open SQLite connection to a time and a memory
// limit, as an isolated Jet read is held: a file can define a view that
// never ends (a recursive one) or grows without end, and a statement on it
// would hang the program. Past either limit the statement is interrupted
// and fails with SQLite's own message; overrun() then says which limit it
// passed. The object must outlive the connection's statements.
//
//     SqliteLimits limits(2500, 512LL * 1024 * 1024);
//     limits.install(db);
//     limits.start();   // before every statement
//     if (!query.exec()) ... limits.overrun() ...
class SqliteLimits
{
public:
    SqliteLimits(int timeMs, qint64 memoryBytes);
    SqliteLimits(const SqliteLimits &) = delete;
    SqliteLimits &operator=(const SqliteLimits &) = delete;

    // Watches the open connection's statements. Throws Failure when it is
    // not an open SQLite connection.
    void install(const QSqlDatabase &db);
    // The limits count from here.
    void start();
    // What ended the statement started last ("took longer than 2500 ms",
    // ...); empty when it ended by itself.
    const QString &overrun() const { return m_overrun; }

private:
    static int progress(void *self);

    int m_timeMs;
    qint64 m_memoryBytes;
    std::chrono::steady_clock::time_point m_deadline;
    qint64 m_memoryAtStart = 0;
    QString m_overrun;
};

} // namespace hof
