#include "reports/StoreReportDocument.h"

#include "app/Globals.h"
#include "output/ReportDocument.h"
#include "output/ReportPreview.h"

#include <QColor>

namespace hof {

void StoreReportDocument::begin(ReportPreview &frmPrint, const QString &storeList, const QString &dateLine)
{
    begin(frmPrint, QStringLiteral("分店進銷存日報表"), storeList, dateLine);
}

void StoreReportDocument::begin(ReportPreview &frmPrint, const QString &header, const QString &storeList,
                                const QString &dateLine)
{
    ReportDocument &vsp = frmPrint.vsp();
    frmPrint.fvHeader = header;
    frmPrint.fvProgID = appTitle();
    frmPrint.ResetPage(20);
    vsp.setOrientation(QPageLayout::Landscape);
    vsp.startDoc();
    frmPrint.AddFGLine(frmPrint.fvHeader);
    frmPrint.AddFGLine(QString());

    vsp.setFontBold(false);
    vsp.setTextAlign(ReportDocument::taLeftTop);
    vsp.setFontSize(12);
    const QString stores = QStringLiteral("分店：") + storeList;
    vsp.paragraph(stores);
    frmPrint.AddFGLine(stores);
    vsp.paragraph(dateLine);
    frmPrint.AddFGLine(dateLine);
    frmPrint.AddFGLine(QString());
    vsp.setCurrentY(vsp.currentY() + 300);
}

void StoreReportDocument::openTable(ReportPreview &frmPrint, const QString &format, const QString &caption)
{
    ReportDocument &vsp = frmPrint.vsp();
    vsp.setFontSize(8);
    vsp.setTextAlign(ReportDocument::taCenterTop);
    vsp.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    vsp.addTable(format, QString(), caption, QColor(), vbColor(0x0000FFFF), true);
    frmPrint.AddFGLine(caption);
    vsp.setTableBorder(ReportDocument::tbAll);
}

} // namespace hof
