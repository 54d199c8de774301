#include "output/ui/ExportHandlers.h"

#include "output/ReportExport.h"
#include "output/ui/frmPrint.h"

namespace hof {

void ExportHandlers::install()
{
    frmPrint::setExportHandlers(
        [](PreparedReport &preview, const QString &file) { ReportExport::cmdSaveDoc(preview, file); },
        [](PreparedReport &preview, const QString &file) { ReportExport::cmdSaveXLS(preview, file); });
}

} // namespace hof
