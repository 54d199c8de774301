#include "reports/StoreReportDocument.h"

#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"
#include "output/ReportDocument.h"
#include "output/ReportPreview.h"
#include "reports/ReportProgress.h"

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

void StoreReportDocument::printGroupedRows(ReportPreview &frmPrint, const GridModel &grid,
                                           const QString &format, const QString &caption, int typeColumn,
                                           int dishColumn, const QList<int> &printedColumns,
                                           StatusTarget &elaMsg)
{
    ReportDocument &vsp = frmPrint.vsp();
    ReportProgress progress(elaMsg);
    QString line;
    const int rows = grid.rows();
    for (int r = 1; r < rows; ++r) {
        const QString typeName = grid.text(r, typeColumn);
        const QString name = grid.text(r, dishColumn);
        line.clear();
        line += (r == 1 || typeName != grid.text(r - 1, typeColumn)) ? typeName : QString();
        line += QLatin1Char('|');
        line += (r == 1 || name != grid.text(r - 1, dishColumn)) ? name : QString();
        for (int c : printedColumns) {
            line += QLatin1Char('|');
            line += grid.text(r, c);
        }
        line += QLatin1Char(';');
        vsp.addTable(format, caption, line, QColor(), QColor(), true);
        frmPrint.AddFGLine(line);
        progress.show(r, rows - 1);
        progress.pumpEvents();
    }
}

} // namespace hof
