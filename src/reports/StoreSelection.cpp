/*
 * Turns the request's store and category rows into statement pieces. Each function walks the rows
 * in grid order and joins the chosen ones with ",". QuotStr quotes ids, while typeNumbers lets
 * plain numbers through exactly as they stand. wrap puts a joined list inside parentheses.
 */
#include "reports/StoreSelection.h"

#include "database/Dialect.h"

#include <QRegularExpression>

namespace hof {

StoreList StoreSelection::stores(const ReportRequest &request)
{
    StoreList list;
    for (const SelectionRow &row : request.stores) {
        if (!request.selectAllStores && !row.marked)
            continue;
        if (!list.sql.isEmpty())
            list.sql += QLatin1Char(',');
        list.sql += QuotStr(row.id);
        list.ids.append(row.id);
    }
    // Every apostrophe is removed, including any inside an id, so 'S01','S02' shows as S01,S02.
    list.display = list.sql;
    list.display.remove(QLatin1Char('\''));
    return list;
}

QString StoreSelection::markedTypesQuoted(const ReportRequest &request)
{
    QString list;
    for (const SelectionRow &row : request.types) {
        if (!row.marked)
            continue;
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += QuotStr(row.id);
    }
    return list;
}

QString StoreSelection::typeNumbers(const ReportRequest &request)
{
    QString list;
    // A flag is used rather than list.isEmpty(), because an empty id adds no text but still needs
    // a separator: the ids "" and "3" give ",3".
    bool first = true;
    for (const SelectionRow &row : request.types) {
        if (!request.selectAllTypes && !row.marked)
            continue;
        if (!first)
            list += QLatin1Char(',');
        first = false;
        // Blanks around a number cannot change the statement, so only texts
        // holding anything else are quoted.
        const bool harmless = isPlainNumber(row.id.trimmed()) || row.id.trimmed().isEmpty();
        // The untrimmed id is appended, so " 12 " goes in with its blanks and "a" goes in quoted.
        list += harmless ? row.id : QuotStr(row.id);
    }
    return list;
}

bool StoreSelection::isPlainNumber(const QString &text)
{
    // The pattern is anchored at both ends, so "12." and ".5" match while "12a", "1e5" and " 1" do
    // not; being static, it is compiled only once.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

QString StoreSelection::wrap(const QString &list)
{
    return QStringLiteral("( ") + list + QStringLiteral(" )");
}

} // namespace hof
