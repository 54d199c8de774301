#pragma once

#include <QString>

namespace hof {

// One running copy of a program per user. The lock is an flock() on a file in
// the user's runtime folder, so the kernel releases it when the process ends,
// also after a crash: a stale lock file never blocks the next start.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &programId);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock; false when another copy runs.
    bool acquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace hof
