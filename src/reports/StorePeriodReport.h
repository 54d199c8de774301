#pragma once

#include "reports/ReportOutcome.h"
#include "reports/ReportRequest.h"
#include "reports/ReportTargets.h"

#include <QString>

namespace hof {

class DbConnection;

class PreparedReport;

// The per-store period report: every dish of the chosen categories for every
// chosen store over a date range, grouped by category and dish, with the
// opening and closing stock, the movements in between, their values at the
// menu price and the stock-take difference they leave. QryDataStore fills
// the work grid; produce() is the whole report behind "分店別列印".
class StorePeriodReport
{
public:
    // The report's statements run on chain, which outlives the builder.
    StorePeriodReport(const DbConnection &chain, ReportRequest request, const ReportTargets &targets);

    // The statements, piece by piece as the database has always received
    // them. typeList and itemList are wrapped "( ... )" lists; an empty
    // itemList means no dish filter.
    static QString menuSql(const QString &typeList);
    static QString periodSql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                             const QString &storeList, const QString &itemList);
    static QString openingSql(const Dialect &dialect, const QString &dateB, const QString &storeList,
                              const QString &itemList);
    static QString closingSql(const Dialect &dialect, const QString &dateE, const QString &storeList,
                              const QString &itemList);

    static QString captionLine();
    static QString tableFormat();

    // Builds the report for the range (database date texts) into fg1, which
    // must have its 21-column layout (WorkGrid::setUpFg1). False when there
    // is nothing to print; the reason has been shown or reported.
    bool QryDataStore(const QString &dateB, const QString &dateE);

    // The "分店別列印" click: fresh work grid, QryDataStore for the two date
    // fields, then the document laid out.
    ReportOutcome produce();

    // Lays fg1 out in the report's document and export list (after a
    // successful QryDataStore). Throws Failure.
    void printDocument(PreparedReport &report);

private:
    const DbConnection &m_chain;
    ReportRequest m_request;
    ReportTargets m_t;
};

} // namespace hof
