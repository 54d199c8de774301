#pragma once

#include "reports/ReportOutcome.h"
#include "reports/ReportRequest.h"
#include "reports/ReportTargets.h"

#include <QString>

namespace hof {

class DbConnection;

class PreparedReport;
class ReportBuildLock;

// The material usage analyses of the "用料分析" page: for every listed
// material, each item that uses it, the item's quantity in the period times
// its usage per unit, summed into the material's total. Analysis A takes
// the items' production (ProdRPT), analysis C their planned distribution
// (ProdPlan); the chain is taken as a whole.
class MaterialUsageReport
{
public:
    // The report's statements run on chain, which outlives the builder.
    MaterialUsageReport(const DbConnection &chain, ReportRequest request, const MaterialTargets &targets);

    // The statements, piece by piece as the database has always received
    // them. Dates are database date texts.
    static QString prodQtySql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                              const QString &itemName);
    static QString sendQtySql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                              const QString &itemName);
    static QString usageSql(const QString &matName);

    static QString captionLine();
    static QString tableFormat();
    static QString detailFormat();

    // The item's quantity in the period; 0 when there is none or the
    // statement fails (reported).
    double GetProdQty(const QString &dateB, const QString &dateE, const QString &itemName);
    double GetSendQty(const QString &dateB, const QString &dateE, const QString &itemName);

    // Walks the materials and lays the document out in a new prepared
    // report. mode is "PROD" or "SEND". A failure reported in the build
    // (lock) refuses the report.
    ReportOutcome PrintMatUse(const ReportBuildLock &lock, const QString &dateB, const QString &dateE,
                              const QString &title, const QString &suffix, const QString &mode);

    // The reports behind "生產用料分析表(A)" and "配送用料分析表(C)". The
    // window is disabled from the checked dates to the end of the build.
    ReportOutcome produceByProduction();
    ReportOutcome produceByDistribution();

private:
    ReportOutcome run(const QString &label, const QString &title, const QString &suffix, const QString &mode);
    double quantity(const QString &sql, const QString &label);
    // False when a failure was reported on the way; the document is then
    // left unfinished.
    bool printDocument(PreparedReport &report, const ReportBuildLock &lock, const QString &dateB,
                       const QString &dateE, const QString &title, const QString &mode);

    const DbConnection &m_chain;
    ReportRequest m_request;
    MaterialTargets m_t;
};

} // namespace hof
