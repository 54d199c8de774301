#pragma once

#include "output/PreparedReport.h"
#include "reports/ReportOutcome.h"

#include <optional>

namespace hof::test {

// Keeps what a builder's runs ended with: how many of them built a report,
// the last report built, and the reason of the last refusal.
class OutcomeRecorder
{
public:
    // Returns whether the outcome holds a report.
    bool take(ReportOutcome outcome)
    {
        const bool built = outcome.isBuilt();
        if (built) {
            ++builds;
            m_built.emplace(std::move(outcome));
        } else {
            m_reason = outcome.reason();
        }
        return built;
    }

    // The last report built; a test that asks without one fails here.
    const PreparedReport &preview() const
    {
        if (!m_built)
            qFatal("no report was built");
        return m_built->report();
    }
    const QString &reason() const { return m_reason; }

    int builds = 0;

private:
    std::optional<ReportOutcome> m_built;
    QString m_reason;
};

} // namespace hof::test
