/*
 * Builds the two kinds of outcome through the private constructor: built carries a report and an
 * empty reason, refused a null report and its reason, so isBuilt tests only the pointer. Each
 * fixed reason is a fresh string on every call.
 */
#include "reports/ReportOutcome.h"

#include "output/PreparedReport.h"

namespace hof {

ReportOutcome::ReportOutcome(std::unique_ptr<PreparedReport> report, const QString &reason)
    : m_report(std::move(report)), m_reason(reason)
{
}

ReportOutcome::ReportOutcome(ReportOutcome &&) noexcept = default;
ReportOutcome &ReportOutcome::operator=(ReportOutcome &&) noexcept = default;
ReportOutcome::~ReportOutcome() = default;

ReportOutcome ReportOutcome::built(std::unique_ptr<PreparedReport> report)
{
    return ReportOutcome(std::move(report), QString());
}

ReportOutcome ReportOutcome::refused(const QString &reason)
{
    return ReportOutcome(nullptr, reason);
}

std::unique_ptr<PreparedReport> ReportOutcome::takeReport()
{
    // Moves the report out; afterwards isBuilt is false and report() must not be called.
    return std::move(m_report);
}

QString ReportOutcome::busyReason()
{
    return QStringLiteral("another report is being built");
}

QString ReportOutcome::shownReason()
{
    return QStringLiteral("refused with a message to the user");
}

QString ReportOutcome::failureReason()
{
    return QStringLiteral("a failure was reported during the build");
}

} // namespace hof
