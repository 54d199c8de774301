#pragma once

#include "reports/ReportOutcome.h"

#include <QString>
#include <functional>
#include <memory>

namespace hof {

class PreparedReport;
class ReportBuildLock;
class StatusTarget;
struct ReportRequest;

// A new prepared report laid out for the request's paper, or with no pages
// laid out when the request wants none.
std::unique_ptr<PreparedReport> NewPreparedReport(const ReportRequest &request);

// The print phase every store report shares: "列印中...." in the status bar,
// the document laid out into a new prepared report, the status text
// cleared. A failure is reported with the click handler's label; a failure
// reported anywhere in the build (lock) refuses the report.
ReportOutcome PrintStoreReport(const ReportRequest &request, StatusTarget &elaMsg, const QString &label,
                               const ReportBuildLock &lock,
                               const std::function<void(PreparedReport &)> &print);

// The whole build of a store report: refused quietly while another build
// runs (ReportBuildLock), the work grid set up afresh (a failure reported
// with the label), the figures gathered, then the print phase above.
ReportOutcome RunStoreReport(const ReportRequest &request, StatusTarget &elaMsg, const QString &label,
                             const std::function<void()> &setUpGrid, const std::function<bool()> &gather,
                             const std::function<void(PreparedReport &)> &print);

} // namespace hof
