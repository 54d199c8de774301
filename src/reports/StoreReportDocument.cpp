/*
 * Lays out the parts of the printed document that the store reports share, writing each line both
 * into the document and into the export list through AddFGLine. begin must come first, since it
 * sets the letterhead, title and page layout and starts the document. openTable then adds the
 * caption row with its separators. printGroupedRows appends one row per work grid row under that
 * caption, using the same format text so the rows continue that table.
 */
#include "reports/StoreReportDocument.h"

#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "reports/ReportProgress.h"

#include <QColor>

namespace hof {

void StoreReportDocument::begin(PreparedReport &report, const Letterhead &letterhead,
                                const QString &storeList, const QString &dateLine)
{
    begin(report, letterhead, QStringLiteral("分店進銷存日報表"), storeList, dateLine);
}

void StoreReportDocument::begin(PreparedReport &report, const Letterhead &letterhead, const QString &header,
                                const QString &storeList, const QString &dateLine)
{
    ReportDocument &doc = report.document();
    report.setLetterhead(letterhead);
    report.fvHeader = header;
    report.fvProgID = appTitle();
    report.ResetPage(20);
    // The date line is a label and the dates after its full-width colon.
    report.period = dateLine.section(QChar(0xFF1A), 1);
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    report.AddFGLine(report.fvHeader);
    report.AddFGLine(QString());

    doc.setFontBold(false);
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.setFontSize(12);
    const QString stores = QStringLiteral("分店：") + storeList;
    doc.paragraph(stores);
    report.AddFGLine(stores);
    doc.paragraph(dateLine);
    report.AddFGLine(dateLine);
    report.AddFGLine(QString());
    // Moving the current position down by 300 leaves a gap between the heading paragraphs and the
    // table that openTable starts.
    doc.setCurrentY(doc.currentY() + 300);
}

void StoreReportDocument::openTable(PreparedReport &report, const QString &format, const QString &caption)
{
    ReportDocument &doc = report.document();
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    doc.addTable(format, QString(), caption, QColor(), vbColor(0x0000FFFF), true);
    report.AddFGLine(caption);
    doc.setTableBorder(ReportDocument::tbAll);
}

void StoreReportDocument::printGroupedRows(PreparedReport &report, const GridModel &grid,
                                           const QString &format, const QString &caption, int typeColumn,
                                           int dishColumn, const QList<int> &printedColumns,
                                           StatusTarget &elaMsg)
{
    ReportDocument &doc = report.document();
    ReportProgress progress(elaMsg);
    QString line;
    const int rows = grid.rows();
    // Row 0 is the header row, so data starts at row 1; a grid holding only its header prints no
    // rows.
    for (int r = 1; r < rows; ++r) {
        const QString typeName = grid.text(r, typeColumn);
        const QString name = grid.text(r, dishColumn);
        line.clear();
        // Each row is compared with the row above it, so a category or dish shows only at the
        // first row of its run, and row 1 always shows both. For example, the rows (A,x), (A,y),
        // (B,z) print as "A|x", "|y" and "B|z".
        const bool newType = r == 1 || typeName != grid.text(r - 1, typeColumn);
        // A row without a category (the period report's total) starts none.
        if (newType && !typeName.isEmpty())
            doc.markSection(typeName);
        line += newType ? typeName : QString();
        line += QLatin1Char('|');
        line += (r == 1 || name != grid.text(r - 1, dishColumn)) ? name : QString();
        for (int c : printedColumns) {
            line += QLatin1Char('|');
            line += grid.text(r, c);
        }
        line += QLatin1Char(';');
        // The caption is passed again as the header, so every row is added to the table that
        // openTable opened.
        doc.addTable(format, caption, line, QColor(), QColor(), true);
        report.AddFGLine(line);
        // Progress counts the data rows only, from 1 to rows - 1.
        progress.show(r, rows - 1);
        progress.pumpEvents();
    }
}

} // namespace hof
