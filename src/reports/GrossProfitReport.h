#pragma once

#include "reports/ReportOutcome.h"
#include "reports/ReportRequest.h"
#include "reports/ReportTargets.h"

#include <QString>

namespace hof {

class DbConnection;

class PreparedReport;

// The store production-sales gross-profit report: every dish of the chosen
// categories in every chosen store over a period, with what the factory
// shipped, what the store received, scrapped and sold, their values at the
// dish's purchase price and the gross profit on sales.
// QryData_StoreNetSales fills the work grid fg4; produce() is the whole
// report behind "分店產銷毛利表": build, lay out, hand the report back.
class GrossProfitReport
{
public:
    // The report's statements run on chain, which outlives the builder.
    GrossProfitReport(const DbConnection &chain, ReportRequest request, const ReportTargets &targets);

    // The statements, piece by piece as the database has always received
    // them. typeList and dishList are wrapped "( ... )" lists; an empty
    // dishList means no dish filter. storeList is the quoted store list.
    static QString dishSql(const QString &typeList);
    static QString purchasePriceSql(const QString &dishName);
    static QString shipmentSql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                               const QString &storeList, const QString &dishList);
    static QString productionSql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                                 const QString &storeList, const QString &dishList);

    static QString captionLine();
    static QString tableFormat();
    static QString header() { return QStringLiteral("分店產銷毛利表"); }

    // Builds the report for the period (database date texts) into fg4, which
    // must have its 18-column layout (WorkGrid::setUpFg4). False when there
    // is nothing to print; the reason has been shown or reported.
    bool QryData_StoreNetSales(const QString &dateB, const QString &dateE);

    // The "分店產銷毛利表" click: fresh work grid, the builder for the two
    // date fields, then the document laid out.
    ReportOutcome produce();

    // Lays fg4 out in the report's document and export list (after a
    // successful build). Throws Failure.
    void printDocument(PreparedReport &report);

private:
    const DbConnection &m_chain;
    ReportRequest m_request;
    ReportTargets m_t;
};

} // namespace hof
