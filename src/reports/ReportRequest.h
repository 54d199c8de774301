#pragma once

#include <QList>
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

// What the store reports read from the main window, copied from its controls
// at the click. The window and the headless batch run fill one of these and
// hand it to the same builder.
struct ReportRequest
{
    QString dateBText; // txtDateB as displayed / typed
    QString dateEText; // txtDateE as displayed / typed

    QList<SelectionRow> stores;   // fgStore rows from row 1, in grid order
    bool selectAllStores = false; // chkSelectAllStore

    QList<SelectionRow> types;   // fgType rows from row 1: TypeNo, TypeName
    bool selectAllTypes = false; // chkSelectAllType

    bool byAmount = true; // optByODAmt selected (else optByODQty)
};

} // namespace hof
