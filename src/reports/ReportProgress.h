#pragma once

#include "foundation/FailureScope.h"

#include <QElapsedTimer>

namespace hof {

class StatusTarget;

// Progress of one report build on the status bar's flood fill, and the
// points at which the build lets pending window events run.
//
// Letting events run after every record of a large result costs more than
// the record itself, so pumpEvents() lets them run at most every
// kPumpIntervalMs; the user sees no difference at that rate.
class ReportProgress
{
public:
    static constexpr int kPumpIntervalMs = 50;

    explicit ReportProgress(StatusTarget &status);
    // Leaves the fill empty.
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    // The fill shows done out of total (nothing for a total of 0); the
    // panel is told only when the whole percentage changes.
    void show(qint64 done, qint64 total);
    // Lets pending window events run now.
    void pumpEventsNow();
    // Lets pending window events run unless they ran very recently.
    void pumpEvents();
    // Empties the fill.
    void reset();

private:
    StatusTarget &m_status;
    int m_percent = -1;
    QElapsedTimer m_sincePump;
};

// Marks a report build as running, and counts the failures reported while
// it runs. The builders let window events run while they work, so a second
// click on a report button can arrive in the middle of a build; that second
// build is refused (quietly) instead of rebuilding the work grid under the
// first one.
class ReportBuildLock
{
public:
    ReportBuildLock();
    ~ReportBuildLock();
    ReportBuildLock(const ReportBuildLock &) = delete;
    ReportBuildLock &operator=(const ReportBuildLock &) = delete;

    // False when another build was already running when this one started.
    bool acquired() const { return m_acquired; }
    static bool busy();
    // True when a failure was reported (a statement refused, the connection
    // lost, a table missing) since this build started. Such a build ends
    // without a report: figures that silently left out what failed would
    // pass for the right ones.
    bool failureReported() const { return m_failures.failed(); }

private:
    FailureScope m_failures;
    bool m_acquired = false;
};

} // namespace hof
