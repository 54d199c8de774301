#pragma once

#include "database/Dialect.h"
#include "foundation/DateStyle.h"
#include "output/Letterhead.h"

#include <QList>
#include <QPageSize>
#include <QString>

namespace hof {

// One row of a selection list as the user left it: its id (column 0 of the
// list), its other cells, and whether the row is marked.
struct SelectionRow
{
    QString id;
    QString name;
    bool marked = false;
};

// One row of the material list fgMat as the user left it.
struct MaterialRow
{
    QString matNo;   // column 0
    QString matName; // column 2
    QString matUnit; // column 3
    bool marked = false;
};

// What the store reports read from the main window, copied from its controls
// at the click. The window and the headless batch run fill one of these and
// hand it to the same builder.
struct ReportRequest
{
    Dialect dialect;         // the connection's, which the statements are written in
    DateStyle dateStyle;     // the installation's, which the date texts are in
    Letterhead letterhead;   // the customer name and logo the pages carry
    QPageSize paper;         // the paper the pages are laid out for; the document's own when invalid
    bool pagesWanted = true; // false: the report is only exported, its pages are not laid out

    QString dateBText; // txtDateB as displayed / typed
    QString dateEText; // txtDateE as displayed / typed

    QList<SelectionRow> stores;   // fgStore rows from row 1, in grid order
    bool selectAllStores = false; // chkSelectAllStore

    QList<SelectionRow> types;   // fgType rows from row 1: TypeNo, TypeName
    bool selectAllTypes = false; // chkSelectAllType

    bool byAmount = true; // optByODAmt selected (else optByODQty)

    // The material usage page.
    QString qryDateBText;         // txtQryDateB as displayed / typed
    QString qryDateEText;         // txtQryDateE as displayed / typed
    QList<MaterialRow> materials; // fgMat rows from row 1, in grid order
    bool printSelect = false;     // chkPrintSelect: marked materials only
    bool printDetail = false;     // chkPrintDetail: one line per contributing item
};

} // namespace hof
