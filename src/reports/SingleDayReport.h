#pragma once

#include "reports/ReportOutcome.h"
#include "reports/ReportRequest.h"
#include "reports/ReportTargets.h"

#include <QString>

namespace hof {

class DbConnection;

class PreparedReport;

// The single-day store report "分店進銷存日報表": one line per dish for one
// business day, the chosen stores added together, with a total line and the
// scrap and loss rate. QryData fills the work grid; produce() is the
// whole report behind "單日列印": build for txtDateE, lay out, hand the report back.
class SingleDayReport
{
public:
    // The report's statements run on chain, which outlives the builder.
    SingleDayReport(const DbConnection &chain, ReportRequest request, const ReportTargets &targets);

    // The statements, piece by piece as the database has always received them.
    // typeList and itemList are wrapped "( ... )" lists; an empty itemList
    // means no dish filter.
    static QString itemListSql(const QString &typeList);
    static QString mainSql(const Dialect &dialect, const QString &date, const QString &storeList,
                           const QString &itemList);
    static QString probeSql();
    static QString priceSql(const QString &itemName);
    static QString salesSql(const Dialect &dialect, bool fromOrderSum, const QString &storeList,
                            const QString &date, const QString &itemName);

    // The export and table caption line, and the table format.
    static QString captionLine();
    static QString tableFormat();

    // Builds the report for date (database form) into fg1. False when there
    // is nothing to print; the reason has been shown or reported.
    bool QryData(const QString &date);

    // The "單日列印" click: QryData for the end-date field, then the document
    // laid out.
    ReportOutcome produce();

    // Lays fg1 out in the report's document and export list (after a
    // successful QryData). Throws Failure.
    void printDocument(PreparedReport &report);

    // Where the last build took the sales amounts from.
    bool usedOrderSum() const { return m_orderSum; }

private:
    const DbConnection &m_chain;
    ReportRequest m_request;
    ReportTargets m_t;
    bool m_orderSum = false;
};

} // namespace hof
