/*
 * Enforces both limits through SQLite's progress handler. install() registers progress() with this
 * object as its data, and start() resets the deadline and the memory baseline. progress() then
 * runs every kStepsBetweenChecks steps and returns nonzero to interrupt the statement, leaving the
 * reason in m_overrun.
 */
#include "database/SqliteLimits.h"

#include "database/SqliteSupport.h"

#include <sqlite3.h>

namespace hof {

namespace {

// How many virtual machine steps pass between two looks at the clock: a
// few microseconds of work.
constexpr int kStepsBetweenChecks = 1000;

} // namespace

SqliteLimits::SqliteLimits(int timeMs, qint64 memoryBytes) : m_timeMs(timeMs), m_memoryBytes(memoryBytes)
{
    start();
}

void SqliteLimits::install(const QSqlDatabase &db)
{
    sqlite3 *raw = SqliteSupport::handle(db);
    sqlite3_progress_handler(raw, kStepsBetweenChecks, &SqliteLimits::progress, this);
}

void SqliteLimits::start()
{
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeMs);
    // Memory is measured as growth of sqlite3_memory_used(), which counts all of SQLite's
    // allocations in the process, not only this connection's.
    m_memoryAtStart = sqlite3_memory_used();
    m_overrun.clear();
}

int SqliteLimits::progress(void *self)
{
    auto *limits = static_cast<SqliteLimits *>(self);
    if (std::chrono::steady_clock::now() > limits->m_deadline) {
        limits->m_overrun = QStringLiteral("the statement took longer than %1 ms").arg(limits->m_timeMs);
        return 1;
    }
    if (sqlite3_memory_used() - limits->m_memoryAtStart > limits->m_memoryBytes) {
        limits->m_overrun =
            QStringLiteral("the statement took more than %1 MB").arg(limits->m_memoryBytes / (1024 * 1024));
        return 1;
    }
    return 0;
}

} // namespace hof
