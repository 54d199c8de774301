#pragma once

#include <QString>
#include <functional>

namespace hof {

class PreparedReport;
class StatusTarget;

// The print phase every store report shares: "列印中...." in the status bar,
// the document laid out in the preview window, the window shown, the status
// text cleared. A failure is reported with the click handler's label.
// Returns true when the preview was shown.
bool ShowInPreview(StatusTarget &elaMsg, const QString &label,
                   const std::function<void(PreparedReport &)> &print);

// The whole run of a store report: refused quietly while another build runs
// (ReportBuildLock), the work grid set up afresh (a failure reported with
// the label), the figures gathered, then the print phase above. True when
// the preview was shown.
bool RunStoreReport(StatusTarget &elaMsg, const QString &label, const std::function<void()> &setUpGrid,
                    const std::function<bool()> &gather, const std::function<void(PreparedReport &)> &print);

} // namespace hof
