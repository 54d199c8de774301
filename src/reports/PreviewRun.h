#pragma once

#include <QString>
#include <functional>

namespace hof {

class ReportPreview;
class StatusTarget;

// The print phase every store report shares: "列印中...." in the status bar,
// the document laid out in the preview window, the window shown, the status
// text cleared. A failure is reported with the click handler's label.
// Returns true when the preview was shown.
bool ShowInPreview(StatusTarget &elaMsg, const QString &label, const std::function<void(ReportPreview &)> &print);

} // namespace hof
