#pragma once

#include "foundation/DateStyle.h"

#include <QString>

namespace hof {

class DbConnection;
class GridModel;
struct ReportRequest;

// The main window's selection lists: the statements that fill them and the
// loading itself. The window's set-up and the headless batch run load the
// same lists through these.
class SelectionLists
{
public:
    // Store ids in the stores' list order, without zone "XXX" and empty ids.
    static QString storeSql();
    static QString typeSql();
    static QString typeHeader();
    static QString materialSql();
    static QString materialHeader();

    // Each list loaded from its statement on the chain connection (LoadFG,
    // which reports its own failures), the header captions set first where
    // the list has them; date fields in style.
    static void loadStores(const DbConnection &chain, const DateStyle &style, GridModel &fgStore);
    static void loadTypes(const DbConnection &chain, const DateStyle &style, GridModel &fgType);
    static void loadMaterials(const DbConnection &chain, const DateStyle &style, GridModel &fgMat);

    // The request's lists as the lists stand, for the window's click and a
    // batch run alike: every row below the fixed ones in grid order, marked
    // where the list marks it. Without fgMat the material list is left as
    // it was (the store reports do not read it).
    static void fillRequest(ReportRequest &request, const GridModel &fgStore, const GridModel &fgType,
                            const GridModel *fgMat);
};

} // namespace hof
