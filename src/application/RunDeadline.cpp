/*
 * Holds a batch run to its time limit: the constructor registers the connection with the statement
 * canceller and starts a watcher thread that the destructor wakes and joins; on timeout the
 * watcher cancels the running statement and, after a grace period, ends the process.
 */
#include "application/RunDeadline.h"

#include "database/StatementCanceller.h"
#include "foundation/ControlText.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace hof {

RunDeadline::RunDeadline(int seconds, const QString &connectionName) : m_seconds(seconds)
{
    // A limit of zero or less starts no thread and registers nothing, so passed() stays false.
    if (seconds <= 0)
        return;
    StatementCanceller::watch(connectionName,
                              StatementCanceller::Clock::now() + std::chrono::seconds(seconds));
    m_thread = std::thread([this] { watch(); });
}

RunDeadline::~RunDeadline()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
        StatementCanceller::forget();
    }
}

bool RunDeadline::passed() const
{
    return m_passed.load() || (m_seconds > 0 && StatementCanceller::limitPassed());
}

QString RunDeadline::message(int seconds)
{
    return QStringLiteral("HOF0318: 執行逾時: 超過 --timeout ") + QString::number(seconds) +
           QStringLiteral(" 秒, 執行中的查詢已取消, 報表不產生");
}

void RunDeadline::watch()
{
    std::unique_lock lock(m_mutex);
    // True when the destructor set m_stop before the limit ran out, so nothing is cancelled.
    if (m_wake.wait_for(lock, std::chrono::seconds(m_seconds), [this] { return m_stop; }))
        return;
    m_passed = true;
    // The cancel request itself may hang on a frozen server: it gets a
    // thread of its own that nobody waits for.
    std::thread([] { StatementCanceller::cancel(); }).detach();
    if (m_wake.wait_for(lock, std::chrono::seconds(kGraceSeconds), [this] { return m_stop; }))
        return;
    const QByteArray text = ControlText::escaped(message(m_seconds)).toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    // _Exit runs no destructors or exit handlers, so a main thread stuck in the database cannot
    // delay it; stderr was flushed first.
    std::_Exit(1);
}

} // namespace hof
