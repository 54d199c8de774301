/*
 * Tracks one build's flood-fill percentage and spaces out event pumping with a timer. A file-wide
 * flag lets only one ReportBuildLock at a time count as acquired; the lock that took the flag
 * clears it and releases free memory when destroyed.
 */
#include "reports/ReportProgress.h"

#include "foundation/HeapSettings.h"
#include "foundation/StatusTarget.h"
#include "foundation/UiService.h"

namespace hof {

ReportProgress::ReportProgress(StatusTarget &status) : m_status(status) {}

ReportProgress::~ReportProgress()
{
    // Any exception from reset is swallowed so the destructor never throws.
    try {
        reset();
    } catch (...) {
    }
}

void ReportProgress::show(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    // Example: 3 of 7 gives 300 / 7 = 42 by integer division. m_percent starts at -1, so the first
    // call always reaches the panel, even at 0%.
    const int percent = int(qBound(qint64(0), done * 100 / total, qint64(100)));
    if (percent == m_percent)
        return;
    m_percent = percent;
    m_status.setFloodPercent(percent);
}

void ReportProgress::pumpEventsNow()
{
    ui().processEvents();
    m_sincePump.start();
}

void ReportProgress::pumpEvents()
{
    if (m_sincePump.isValid() && m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    pumpEventsNow();
}

void ReportProgress::reset()
{
    if (m_percent != 0) {
        m_percent = 0;
        m_status.setFloodPercent(0);
    }
}

namespace {
bool g_building = false;
} // namespace

ReportBuildLock::ReportBuildLock()
{
    if (!g_building) {
        g_building = true;
        m_acquired = true;
    }
}

ReportBuildLock::~ReportBuildLock()
{
    if (m_acquired) {
        g_building = false;
        // The build's record sets, work lists and layout scratch are freed
        // by now; what the report keeps (its grid, its document) stays.
        releaseFreeMemory();
    }
}

bool ReportBuildLock::busy()
{
    return g_building;
}

} // namespace hof
