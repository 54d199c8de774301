#include "reports/PreviewRun.h"

#include "app/ErrorReport.h"
#include "common/StatusMessage.h"
#include "common/StatusTarget.h"
#include "output/PreviewHost.h"
#include "reports/ReportProgress.h"

namespace hof {

bool ShowInPreview(StatusTarget &elaMsg, const QString &label, const std::function<void(ReportPreview &)> &print)
{
    try {
        DispElaMsg(elaMsg, QStringLiteral("列印中...."));
        PreviewHost &host = previewHost();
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

} // namespace hof
