/*
 * Gives a report document landscape pages, fixed margins, an 8-point font, "|" and ";" as table
 * separators and centred text, then starts it.
 */
#include "ReportTables.h"

#include "output/ReportDocument.h"

namespace hof::test {

void StartReportTables(ReportDocument &doc)
{
    doc.setMargins(720, 1200, 720, 1000);
    doc.setOrientation(QPageLayout::Landscape);
    doc.setFont(QStringLiteral("標楷體"), 8, false);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    doc.setTextAlign(ReportDocument::taCenterTop);
    doc.startDoc();
}

} // namespace hof::test
