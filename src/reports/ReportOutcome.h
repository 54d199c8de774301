#pragma once

#include <QString>

#include <memory>

namespace hof {

class PreparedReport;

// What a report build ends with: the prepared report, ready for the preview
// window or the file writers, or a refusal with its reason. Whatever the
// user had to be told (a message box, the status bar) has been told by the
// time the build returns; the reason says which way the build ended.
class ReportOutcome
{
public:
    ReportOutcome(ReportOutcome &&) noexcept;
    ReportOutcome &operator=(ReportOutcome &&) noexcept;
    ~ReportOutcome();

    static ReportOutcome built(std::unique_ptr<PreparedReport> report);
    static ReportOutcome refused(const QString &reason);

    bool isBuilt() const { return m_report != nullptr; }
    // Only for a built outcome.
    PreparedReport &report() const { return *m_report; }
    std::unique_ptr<PreparedReport> takeReport();
    // Empty for a built outcome.
    const QString &reason() const { return m_reason; }

    // The reasons the shared build steps give.
    static QString busyReason();
    static QString failureReason();
    // Refused with a message box the user has seen.
    static QString shownReason();

private:
    ReportOutcome(std::unique_ptr<PreparedReport> report, const QString &reason);

    std::unique_ptr<PreparedReport> m_report;
    QString m_reason;
};

} // namespace hof
