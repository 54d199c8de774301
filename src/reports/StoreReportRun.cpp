/*
 * Runs a store report build in two phases and turns each way it can end into a ReportOutcome.
 * RunStoreReport takes the ReportBuildLock, sets up the grid and calls gather. Only when gather
 * succeeds does it hand the same lock to PrintStoreReport, which creates the prepared report and
 * runs the print callback. Exceptions in setup and print are caught and reported under the label.
 * A false return from gather becomes a refusal, with its reason taken from the lock or the status
 * caption.
 */
#include "reports/StoreReportRun.h"

#include "foundation/ErrorReport.h"
#include "foundation/StatusMessage.h"
#include "foundation/StatusTarget.h"
#include "output/PreparedReport.h"
#include "reports/ReportProgress.h"
#include "reports/ReportRequest.h"

namespace hof {

std::unique_ptr<PreparedReport> NewPreparedReport(const ReportRequest &request)
{
    auto report = std::make_unique<PreparedReport>();
    // When the paper size is invalid, the document keeps its default page size.
    if (request.paper.isValid())
        report->document().setPageSize(request.paper);
    report->document().setLayoutSkipped(!request.pagesWanted);
    return report;
}

ReportOutcome PrintStoreReport(const ReportRequest &request, StatusTarget &elaMsg, const QString &label,
                               const ReportBuildLock &lock,
                               const std::function<void(PreparedReport &)> &print)
{
    try {
        DispElaMsg(elaMsg, QStringLiteral("列印中...."));
        std::unique_ptr<PreparedReport> report = NewPreparedReport(request);
        // The report stays owned here until built() takes it over; a throw or a refusal discards
        // it.
        print(*report);
        elaMsg.setCaption(QString());
        // A failure reported anywhere in the build (shown already) leaves
        // the report unfinished.
        if (lock.failureReported())
            return ReportOutcome::refused(ReportOutcome::failureReason());
        return ReportOutcome::built(std::move(report));
    } catch (...) {
        ReportError(label);
        return ReportOutcome::refused(ReportOutcome::failureReason());
    }
}

ReportOutcome RunStoreReport(const ReportRequest &request, StatusTarget &elaMsg, const QString &label,
                             const std::function<void()> &setUpGrid, const std::function<bool()> &gather,
                             const std::function<void(PreparedReport &)> &print)
{
    // The lock lives until return, so it covers the print phase as well.
    ReportBuildLock lock;
    if (!lock.acquired())
        return ReportOutcome::refused(ReportOutcome::busyReason());
    // The caption is recorded before any step runs, so that text already showing before the click
    // is not taken as this run's reason.
    const QString captionBefore = elaMsg.caption();
    try {
        if (setUpGrid)
            setUpGrid();
    } catch (...) {
        ReportError(label);
        return ReportOutcome::refused(ReportOutcome::failureReason());
    }
    // gather is called without a null check, so it is required; setUpGrid may be left empty.
    if (!gather()) {
        // The reason was shown (the status bar, a message box) or reported.
        if (lock.failureReported())
            return ReportOutcome::refused(ReportOutcome::failureReason());
        // A new, non-empty status caption becomes the reason. For example, if the caption was "X"
        // before and is still "X" afterwards, shownReason is used instead.
        const QString caption = elaMsg.caption();
        return ReportOutcome::refused(
            caption != captionBefore && !caption.isEmpty() ? caption : ReportOutcome::shownReason());
    }
    return PrintStoreReport(request, elaMsg, label, lock, print);
}

} // namespace hof
