/*
 * Builds the two material usage analyses. run() checks the entered period, disables the window and
 * hands over to PrintMatUse, which creates the prepared report. printDocument then walks
 * m_request.materials: for each one it loads the items that use it into fg3 through usageSql,
 * reads each item's period quantity from ProdRPT ("PROD") or ProdPlan ("SEND"), multiplies it by
 * the item's usage per unit and adds it to the material's total. Every printed line goes both to
 * the document and, through AddFGLine, to the export list, in the same order. The caller's
 * ReportBuildLock is checked after each statement, so the first reported failure ends the build.
 */
#include "reports/MaterialUsageReport.h"

#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/LoadFG.h"
#include "database/RecordSet.h"
#include "foundation/DateText.h"
#include "foundation/DecimalNumber.h"
#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"
#include "foundation/NumberText.h"
#include "foundation/StatusMessage.h"
#include "foundation/StatusTarget.h"
#include "foundation/UiService.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "reports/ReportProgress.h"
#include "reports/StoreReportRun.h"

#include <QColor>

namespace hof {

namespace {

// Work grid columns after the usage statement.
enum : int {
    // Column order follows usageSql's select list: ItemName and UQty1 come from MATUSAGE, and the
    // two empty columns reserve the cells printDocument fills for each row.
    cItemName = 0,
    cUQty1 = 1,
    cProdQty = 2,
    cItemUseQty = 3,
};

// printDocument compares mode against these two texts; any other mode leaves every quantity at 0.
const QString kProd = QStringLiteral("PROD");
const QString kSend = QStringLiteral("SEND");

// Turns a database date text into a day. Empty or unparsable text gives nothing, which run()
// refuses with the format message.
std::optional<QDate> dayOf(const QString &databaseDate)
{
    if (databaseDate.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> when = ParseDateValue(QVariant(databaseDate));
    if (!when)
        return std::nullopt;
    return when->date();
}

} // namespace

MaterialUsageReport::MaterialUsageReport(const DbConnection &chain, ReportRequest request,
                                         const MaterialTargets &targets)
    : m_chain(chain), m_request(std::move(request)), m_t(targets)
{
}

// Sums the item's produced quantity with ProdDate between the two dates, both ends included.
// quantity() reads only column 0 of the single sum row.
QString MaterialUsageReport::prodQtySql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                                        const QString &itemName)
{
    return QStringLiteral("select sum(Qty) as ProdQty ") + QStringLiteral(" From ProdRPT ") +
           QStringLiteral(" where ItemName = ") + QuotStr(itemName) + QStringLiteral("   And ProdDate >= ") +
           QuotDate(dateB, dialect) + QStringLiteral("   And ProdDate <= ") + QuotDate(dateE, dialect);
}

// Has the same shape as prodQtySql but sums ProdPlan rows by orderDate. It keeps the ProdQty
// alias, which is harmless because quantity() reads the column by position.
QString MaterialUsageReport::sendQtySql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                                        const QString &itemName)
{
    return QStringLiteral("select sum(Qty) as ProdQty ") + QStringLiteral(" From ProdPlan ") +
           QStringLiteral(" where ItemName = ") + QuotStr(itemName) + QStringLiteral("   And orderDate >= ") +
           QuotDate(dateB, dialect) + QStringLiteral("   And orderDate <= ") + QuotDate(dateE, dialect);
}

// Lists each item that uses the material, ordered by ItemName, with its usage per unit. The two
// blank columns give fg3 its ProdQty and ItemUseQty cells for setText to overwrite.
QString MaterialUsageReport::usageSql(const QString &matName)
{
    return QStringLiteral("select ItemName, UQty1, '' as ProdQty, '' as ItemUseQty ") +
           QStringLiteral(" From MATUSAGE ") + QStringLiteral(" where MatName = ") + QuotStr(matName) +
           QStringLiteral(" Order By ItemName ");
}

// Three cells to match tableFormat, using the '|' and ';' separators that printDocument sets.
QString MaterialUsageReport::captionLine()
{
    return QStringLiteral("物料(編號)|單位|總用量;");
}

QString MaterialUsageReport::tableFormat()
{
    return QStringLiteral("2500|>700|>1100;");
}

// Two cells; each detail line ends in "|;", which leaves the second cell empty.
QString MaterialUsageReport::detailFormat()
{
    return QStringLiteral(">3200|<1100;");
}

// Returns column 0 of the first row, or 0 when no row comes back. Any exception is reported under
// label and also yields 0, so printDocument checks the lock after each call to tell a failure from
// a true zero.
double MaterialUsageReport::quantity(const QString &sql, const QString &label)
{
    try {
        RecordSet rs = m_chain.execute(sql);
        double qty = 0;
        if (!rs.eof())
            qty = rs.number(0);
        rs.close();
        return qty;
    } catch (...) {
        ReportError(label);
        return 0;
    }
}

double MaterialUsageReport::GetProdQty(const QString &dateB, const QString &dateE, const QString &itemName)
{
    return quantity(prodQtySql(m_request.dialect, dateB, dateE, itemName),
                    QStringLiteral("fmHOF0318_GetProdQty"));
}

double MaterialUsageReport::GetSendQty(const QString &dateB, const QString &dateE, const QString &itemName)
{
    return quantity(sendQtySql(m_request.dialect, dateB, dateE, itemName),
                    QStringLiteral("fmHOF0318_GetSendQty"));
}

bool MaterialUsageReport::printDocument(PreparedReport &report, const ReportBuildLock &lock,
                                        const QString &dateB, const QString &dateE, const QString &title,
                                        const QString &mode)
{
    ReportDocument &doc = report.document();
    GridModel &fg3 = m_t.fg3;

    // The title and the period go to the export list as lines of their own, ahead of the caption.
    doc.startDoc();
    report.AddFGLine(title);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    // Material blocks flow in two page columns; the layout returns to one column before endDoc.
    doc.setPageColumns(2);

    doc.setFontSize(11);
    doc.setFontBold(true);
    doc.setTextAlign(ReportDocument::taLeftTop);
    const QString period = QStringLiteral("期間: ") + dateB + QLatin1Char('-') + dateE;
    doc.paragraph(period);
    report.AddFGLine(period);

    doc.setFontSize(10);
    doc.setFontBold(false);

    const QString format = tableFormat();
    const QString caption = captionLine();
    // The caption is printed once here as a plain row with no heading; each material's table
    // further down passes the caption in the heading position instead.
    doc.addTable(format, QString(), caption);
    report.AddFGLine(caption);

    // The progress display counts every material, including the ones skipped below, so its
    // position always matches m.
    ReportProgress progress(m_t.elaMsg);
    const qsizetype materials = m_request.materials.size();
    for (qsizetype m = 0; m < materials; ++m) {
        const MaterialRow &material = m_request.materials[m];
        progress.show(m, materials);
        progress.pumpEvents();
        // With printSelect set, only the marked materials are analysed and printed.
        if (m_request.printSelect && !material.marked)
            continue;

        // The total restarts at zero for each material and collects exact decimal products instead
        // of doubles.
        DecimalNumber total;
        // A failed usage statement leaves the grid as it was; the material
        // then counts as one without items rather than with another's.
        if (!LoadFG(m_chain, m_request.dateStyle, fg3, usageSql(material.matName)))
            fg3.setRows(fg3.fixedRows());
        // A statement that failed (reported already) makes every figure
        // from here on a guess: a total of 0 printed as if measured would
        // pass for the truth, so the analysis ends at the first failure.
        if (lock.failureReported())
            return false;
        // The loop starts at row 1, so the first row of fg3 is treated as its header.
        for (int i = 1; i < fg3.rows(); ++i) {
            const QString item = fg3.text(i, cItemName);
            const DecimalNumber perUnit = DecimalNumber::fromText(fg3.text(i, cUQty1));
            double qty = 0;
            if (mode == kProd)
                qty = GetProdQty(dateB, dateE, item);
            else if (mode == kSend)
                qty = GetSendQty(dateB, dateE, item);
            if (lock.failureReported())
                return false;
            // For example, UQty1 "0.25" and a quantity of 40 give a usage of 10. That usage is
            // written to ItemUseQty and added to the total.
            const DecimalNumber usage = perUnit * DecimalNumber::fromDouble(qty);
            // The detail pass below rereads this cell to decide whether the item prints.
            fg3.setText(i, cProdQty, NumberText::plain(qty));
            fg3.setText(i, cItemUseQty, usage.toText());
            total += usage;
        }

        // For example, material number M01 gives "M01-name|unit|10;", one row in the three-cell
        // format.
        const QString line = material.matNo + QLatin1Char('-') + material.matName + QLatin1Char('|') +
                             material.matUnit + QLatin1Char('|') + total.toText() + QLatin1Char(';');
        // The section takes the same number-name text as the row's first cell.
        doc.markSection(material.matNo + QLatin1Char('-') + material.matName);
        doc.addTable(format, caption, line, QColor(), QColor(), true);
        report.AddFGLine(line);

        // Details print only for a nonzero total when printDetail is set. Items whose ProdQty
        // reads as 0 are left out.
        if (!total.isZero() && m_request.printDetail) {
            for (int i = 1; i < fg3.rows(); ++i) {
                if (NumberText::cellValue(fg3.text(i, cProdQty)) == 0)
                    continue;
                const QString detail = QStringLiteral("  ") + fg3.text(i, cItemName) + QLatin1Char('(') +
                                       fg3.text(i, cProdQty) + QLatin1Char(')') + QStringLiteral("=>") +
                                       fg3.text(i, cItemUseQty) + QStringLiteral("|;");
                doc.addTable(detailFormat(), QString(), detail);
                report.AddFGLine(detail);
            }
        }
    }

    doc.setPageColumns(1);
    doc.endDoc();
    return true;
}

// fvProgID is the application title with "(A)" or "(C)" appended, and period carries the same
// begin-end text that the document prints.
ReportOutcome MaterialUsageReport::PrintMatUse(const ReportBuildLock &lock, const QString &dateB,
                                               const QString &dateE, const QString &title,
                                               const QString &suffix, const QString &mode)
{
    try {
        std::unique_ptr<PreparedReport> report = NewPreparedReport(m_request);
        report->setLetterhead(m_request.letterhead);
        report->fvHeader = title;
        report->fvProgID = appTitle() + suffix;
        report->ResetPage(10);
        report->period = dateB + QLatin1Char('-') + dateE;
        // Checking the lock as well catches a failure that was reported even though printDocument
        // returned true.
        if (!printDocument(*report, lock, dateB, dateE, title, mode) || lock.failureReported())
            return ReportOutcome::refused(ReportOutcome::failureReason());
        return ReportOutcome::built(std::move(report));
    } catch (...) {
        // Exceptions from creating or laying out the report are reported under this method's own
        // label, not the click label.
        ReportError(QStringLiteral("fmHOF0318_PrintMatUse"));
        return ReportOutcome::refused(ReportOutcome::failureReason());
    }
}

ReportOutcome MaterialUsageReport::run(const QString &label, const QString &title, const QString &suffix,
                                       const QString &mode)
{
    // Only one build runs at a time. A refused click returns before Restore exists, so it leaves
    // the window's state alone.
    ReportBuildLock lock;
    if (!lock.acquired())
        return ReportOutcome::refused(ReportOutcome::busyReason());
    // From the first check on, every way out leaves the window usable.
    struct Restore
    {
        const MaterialTargets &t;
        ~Restore()
        {
            if (t.windowCursor)
                t.windowCursor(false);
            if (t.enableWindow)
                t.enableWindow(true);
            ui().setBusyCursor(false);
        }
    } restore{m_t};
    try {
        const QString textB = m_request.qryDateBText.trimmed();
        const QString textE = m_request.qryDateEText.trimmed();
        // Each refusal shows its reason on the status bar and also returns it in the outcome.
        const auto refuse = [this](const QString &reason) {
            DispElaMsg(m_t.elaMsg, reason);
            return ReportOutcome::refused(reason);
        };
        if (textB.isEmpty() || textE.isEmpty())
            return refuse(QStringLiteral("請輸入日期區間"));
        // The entered texts become database date texts by dateStyle; dayOf then checks that each
        // one names a day.
        const QString dateB = DBDateSave(m_request.dateStyle, textB);
        const QString dateE = DBDateSave(m_request.dateStyle, textE);
        const std::optional<QDate> dayB = dayOf(dateB);
        const std::optional<QDate> dayE = dayOf(dateE);
        if (!dayB || !dayE)
            return refuse(QStringLiteral("日期區間的格式錯誤"));
        // A begin equal to the end passes, giving a one-day analysis.
        if (*dayB > *dayE)
            return refuse(QStringLiteral("日期區間的開始日大於結束日"));
        if (m_t.enableWindow)
            m_t.enableWindow(false);
        // The hourglass belongs to the main window only: a pointer set for
        // the whole program would also sit over the modal preview.
        if (m_t.windowCursor)
            m_t.windowCursor(true);
        else
            ui().setBusyCursor(true);
        return PrintMatUse(lock, dateB, dateE, title, suffix, mode);
    } catch (...) {
        ReportError(label);
        return ReportOutcome::refused(ReportOutcome::failureReason());
    }
}

// Analysis A pairs the "PROD" mode with ProdRPT quantities; the label names this click for error
// reports.
ReportOutcome MaterialUsageReport::produceByProduction()
{
    return run(QStringLiteral("fmHOF0318_cmdPrintA_Click"), QStringLiteral("生產用料分析表"),
               QStringLiteral("(A)"), kProd);
}

// Analysis C pairs the "SEND" mode with ProdPlan quantities by order date.
ReportOutcome MaterialUsageReport::produceByDistribution()
{
    return run(QStringLiteral("fmHOF0318_cmdPrintC_Click"), QStringLiteral("配送用料分析表"),
               QStringLiteral("(C)"), kSend);
}

} // namespace hof
