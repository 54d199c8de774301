#include "output/ui/ExportHandlers.h"

#include "foundation/CsvCharset.h"
#include "foundation/LocalConfig.h"
#include "output/ReportExport.h"
#include "output/ui/frmPrint.h"

namespace hof {

void ExportHandlers::install(const LocalConfig &config)
{
    frmPrint::setExportHandlers(
        [&config](PreparedReport &preview, const QString &file) {
            // Read at each save, as the template is looked for at each save.
            ReportExport::cmdSaveDoc(preview, file, CsvCharset::configuredName(config));
        },
        [&config](PreparedReport &preview, const QString &file) {
            ReportExport::cmdSaveXLS(preview, file, config.gsAppPath);
        });
}

} // namespace hof
