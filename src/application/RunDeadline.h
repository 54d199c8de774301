#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace hof {

// The time limit of a batch run (--timeout). The chain connection is held
// to it from before it opens (StatementCanceller): when it passes, the
// statement running on it is cancelled and no other starts, so the build
// fails as on any database failure and the run ends refused. A run that
// still has not ended some seconds later (a server that does not even take
// the cancel request) is ended at once with the same message and exit
// status 1.
class RunDeadline
{
public:
    // seconds 0: no limit, nothing is started.
    RunDeadline(int seconds, const QString &connectionName);
    ~RunDeadline();
    RunDeadline(const RunDeadline &) = delete;
    RunDeadline &operator=(const RunDeadline &) = delete;

    bool passed() const;
    int seconds() const { return m_seconds; }
    // The message the run gives when the limit passed.
    static QString message(int seconds);

    static constexpr int kGraceSeconds = 10;

private:
    void watch();

    int m_seconds;
    std::atomic<bool> m_passed{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace hof
