#include "output/ui/ExportHandlers.h"

#include "foundation/LocalConfig.h"
#include "output/ReportExport.h"
#include "output/ui/frmPrint.h"

namespace hof {

void ExportHandlers::install(const LocalConfig &config)
{
    frmPrint::setExportHandlers(
        [](PreparedReport &preview, const QString &file) { ReportExport::cmdSaveDoc(preview, file); },
        [&config](PreparedReport &preview, const QString &file) {
            ReportExport::cmdSaveXLS(preview, file, config.gsAppPath);
        });
}

} // namespace hof
