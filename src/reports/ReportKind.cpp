/*
 * Holds the table of the five report kinds that the window and batch mode offer. Each entry ties a
 * batch name, caption, button, error label, work grid kind and flags to a build lambda that
 * constructs the report from a ReportBuild and returns its outcome. findReportKind looks an entry
 * up by batch name, setUpWorkGrid prepares the grid the entry names, and reportBatchNames joins
 * the names for help text.
 */
#include "reports/ReportKind.h"

#include "foundation/GridModel.h"
#include "reports/GrossProfitReport.h"
#include "reports/MaterialUsageReport.h"
#include "reports/ReportTargets.h"
#include "reports/SingleDayReport.h"
#include "reports/StorePeriodReport.h"
#include "reports/WorkGrid.h"

#include <QStringList>

namespace hof {

namespace {

// The store reports get the grid, the status bar and the store list field.
ReportTargets storeTargets(const ReportBuild &b)
{
    return ReportTargets{b.grid, b.elaMsg, b.txtStoreList};
}

// The material reports take window-enable and cursor callbacks in place of the store list field.
MaterialTargets materialTargets(const ReportBuild &b)
{
    return MaterialTargets{b.grid, b.elaMsg, b.enableWindow, b.windowCursor};
}

} // namespace

const QList<ReportKind> &reportKinds()
{
    using Grid = ReportKind::Grid;
    // The static local is built on the first call, so the pointers that findReportKind returns
    // stay valid for the rest of the program.
    static const QList<ReportKind> kinds = {
        {.batchName = QStringLiteral("single-day"),
         .caption = QStringLiteral("單日列印"),
         .button = QStringLiteral("cmdPrint"),
         .label = QStringLiteral("fmHOF0318_cmdPrint_Click"),
         .grid = Grid::Fg1,
         .needsMaterials = false,
         .headOfficeOnly = false,
         .modalPreview = false,
         .build =
             [](const ReportBuild &b) {
                 // The report object is a temporary; produce() runs and returns its outcome within
                 // this one expression.
                 return SingleDayReport(b.chain, b.request, storeTargets(b)).produce();
             },
         .batchHelp = QStringLiteral("the chosen stores added together for the --end date")},
        {.batchName = QStringLiteral("store-period"),
         .caption = QStringLiteral("分店別列印"),
         .button = QStringLiteral("cmdPrintStore"),
         .label = QStringLiteral("fmHOF0318_cmdPrintStore_Click"),
         .grid = Grid::Fg1,
         .needsMaterials = false,
         .headOfficeOnly = false,
         .modalPreview = false,
         .build =
             [](const ReportBuild &b) {
                 return StorePeriodReport(b.chain, b.request, storeTargets(b)).produce();
             },
         .batchHelp = QStringLiteral("every item of the chosen categories per store, --begin to --end")},
        {.batchName = QStringLiteral("gross-profit"),
         .caption = QStringLiteral("分店產銷毛利表"),
         .button = QStringLiteral("cmdPrintSaleNet"),
         .label = QStringLiteral("fmHOF0318_cmdPrintSaleNet_Click"),
         .grid = Grid::Fg4,
         .needsMaterials = false,
         .headOfficeOnly = true,
         .modalPreview = false,
         .build =
             [](const ReportBuild &b) {
                 // Gross profit is the only kind marked headOfficeOnly, and the only one using the
                 // Fg4 grid.
                 return GrossProfitReport(b.chain, b.request, storeTargets(b)).produce();
             },
         .batchHelp = QStringLiteral("shipped, received, scrapped and sold per dish and store,\n"
                                     "--begin to --end (only where head office's CustApp is RT)")},
        {.batchName = QStringLiteral("production-usage"),
         .caption = QStringLiteral("生產用料分析表(A)"),
         .button = QStringLiteral("cmdPrintA"),
         .label = QStringLiteral("fmHOF0318_cmdPrintA_Click"),
         .grid = Grid::Fg3,
         .needsMaterials = true,
         .headOfficeOnly = false,
         .modalPreview = true,
         .build =
             [](const ReportBuild &b) {
                 // The two material kinds alone set needsMaterials and modalPreview and use the
                 // Fg3 grid.
                 return MaterialUsageReport(b.chain, b.request, materialTargets(b)).produceByProduction();
             },
         .batchHelp = QStringLiteral("every material's usage by the items produced,\n--begin to --end")},
        {.batchName = QStringLiteral("distribution-usage"),
         .caption = QStringLiteral("配送用料分析表(C)"),
         .button = QStringLiteral("cmdPrintC"),
         .label = QStringLiteral("fmHOF0318_cmdPrintC_Click"),
         .grid = Grid::Fg3,
         .needsMaterials = true,
         .headOfficeOnly = false,
         .modalPreview = true,
         .build =
             [](const ReportBuild &b) {
                 return MaterialUsageReport(b.chain, b.request, materialTargets(b)).produceByDistribution();
             },
         .batchHelp = QStringLiteral("every material's usage by the items planned for\n"
                                     "distribution (by order date), --begin to --end")},
    };
    return kinds;
}

// Fg1 and Fg4 have WorkGrid setups, while Fg3 gets only a four-column format that mirrors
// MaterialUsageReport's usage statement.
void ReportKind::setUpWorkGrid(GridModel &workGrid) const
{
    switch (grid) {
    case Grid::Fg1:
        WorkGrid::setUpFg1(workGrid);
        break;
    case Grid::Fg3:
        workGrid.setFormatString(QStringLiteral("ItemName|UQty1|ProdQty|ItemUseQty"));
        break;
    case Grid::Fg4:
        WorkGrid::setUpFg4(workGrid);
        break;
    }
}

const ReportKind *findReportKind(const QString &batchName)
{
    for (const ReportKind &kind : reportKinds()) {
        if (kind.batchName == batchName)
            return &kind;
    }
    // An unknown batch name gives a null pointer.
    return nullptr;
}

QString reportBatchNames()
{
    QStringList names;
    for (const ReportKind &kind : reportKinds())
        names.append(kind.batchName);
    // The last name is joined with "or", giving "single-day, store-period, gross-profit,
    // production-usage or distribution-usage".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

} // namespace hof
