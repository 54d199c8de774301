/*
 * Runs the shared store-report sequence: take the build lock, set up the work grid, gather the
 * figures, then lay the report out in the preview and show it.
 */
#include "reports/PreviewRun.h"

#include "foundation/ErrorReport.h"
#include "foundation/StatusMessage.h"
#include "foundation/StatusTarget.h"
#include "output/PreviewHost.h"
#include "reports/ReportProgress.h"

namespace hof {

bool ShowInPreview(StatusTarget &elaMsg, const QString &label,
                   const std::function<void(PreparedReport &)> &print)
{
    try {
        DispElaMsg(elaMsg, QStringLiteral("列印中...."));
        PreviewHost &host = previewHost();
        // print fills the preview host's report; the status text is cleared on every path that
        // does not throw.
        print(host.loadPreview());
        // A failure reported anywhere in the build (shown already) leaves
        // the report unfinished: no preview of it.
        if (ReportBuildLock::failureReported()) {
            elaMsg.setCaption(QString());
            return false;
        }
        host.showPreview(false);
        elaMsg.setCaption(QString());
        return true;
    } catch (...) {
        ReportError(label);
        return false;
    }
}

bool RunStoreReport(StatusTarget &elaMsg, const QString &label, const std::function<void()> &setUpGrid,
                    const std::function<bool()> &gather, const std::function<void(PreparedReport &)> &print)
{
    // The lock lives until return, covering the gather and print phases as well as the grid setup.
    ReportBuildLock lock;
    if (!lock.acquired())
        return false;
    try {
        if (setUpGrid)
            setUpGrid();
    } catch (...) {
        ReportError(label);
        return false;
    }
    // gather shows its own reasons for refusing, so nothing more is said here.
    if (!gather())
        return false;
    return ShowInPreview(elaMsg, label, print);
}

} // namespace hof
