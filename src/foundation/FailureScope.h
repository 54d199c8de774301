#pragma once

namespace hof {

// Counts the failures reported (LogError, ReportError, ReportErrorAsk) while
// it lives. A report build and a batch run each own one: a failure reported
// anywhere inside means their figures cannot be trusted. Scopes nest; a
// failure counts in every scope open at the time.
class FailureScope
{
public:
    FailureScope();
    ~FailureScope();
    FailureScope(const FailureScope &) = delete;
    FailureScope &operator=(const FailureScope &) = delete;

    int count() const { return m_count; }
    bool failed() const { return m_count > 0; }

    // The reporters call this for every failure they take.
    static void noteFailure();

private:
    FailureScope *m_outer;
    int m_count = 0;
};

} // namespace hof
