#pragma once

#include "reports/ReportRequest.h"

#include <QString>
#include <QStringList>

namespace hof {

// The chosen stores as the store reports use them.
struct StoreList
{
    // Quoted ids joined by "," without blanks: 'S01','S02'
    QString sql;
    // The ids as the store grid holds them, in grid order.
    QStringList ids;
    // What txtStoreList shows: the quoted list with every apostrophe removed.
    QString display;

    bool isEmpty() const { return ids.isEmpty(); }
};

// The selection rules shared by the store reports: which store rows and
// category rows count as chosen, and how they become statement pieces.
class StoreSelection
{
public:
    // Every store row when "選擇全部的分店" is ticked, else the marked rows.
    static StoreList stores(const ReportRequest &request);

    // The marked category numbers as quoted literals joined by ","; the
    // select-all box is not looked at (a ticked box means no filter at all).
    static QString markedTypesQuoted(const ReportRequest &request);

    // Every category row when "選擇全部的類別" is ticked, else the marked
    // rows: their numbers joined by ",", as they stand in the grid (blanks
    // kept). A text that is not a plain number goes in as a quoted literal
    // instead, so no grid text can change the statement around it.
    static QString typeNumbers(const ReportRequest &request);

    // True for digits with an optional sign and decimal point ("12", "-3",
    // "1.5", ".5"); no blanks.
    static bool isPlainNumber(const QString &text);

    // "( " + list + " )"
    static QString wrap(const QString &list);
};

} // namespace hof
