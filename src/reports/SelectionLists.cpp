/*
 * Holds the statements behind the store, type and material lists and loads each list through
 * LoadFG, setting header captions first for the two lists that have them. fillRequest then copies
 * every row below the fixed ones from those grids into a ReportRequest, so the report builders
 * work from plain rows instead of the window's grids.
 */
#include "reports/SelectionLists.h"

#include "database/LoadFG.h"
#include "foundation/GridModel.h"
#include "reports/ReportRequest.h"

namespace hof {

QString SelectionLists::storeSql()
{
    // The pieces are concatenated with their own spacing; the leading and trailing spaces keep the
    // result one valid statement.
    return QStringLiteral("SELECT StoreID ") + QStringLiteral(" FROM STORE") +
           QStringLiteral(" Where StoreID <> ''") + QStringLiteral("   and zoneno <> 'XXX' ") +
           QStringLiteral(" Order By ListNo");
}

QString SelectionLists::typeSql()
{
    return QStringLiteral("Select TypeNo , TypeName From MenuType Order by TypeNo ");
}

QString SelectionLists::typeHeader()
{
    return QStringLiteral("類別編號|類別說明");
}

QString SelectionLists::materialSql()
{
    return QStringLiteral(
        "SELECT MatNo, MatType, MatName,MatUnit, MatPrice, Remark FROM MATLIST Order BY MatNo ");
}

QString SelectionLists::materialHeader()
{
    return QStringLiteral("編號|類別|主料|計量單位|單價|備註說明");
}

void SelectionLists::loadStores(const DbConnection &chain, const DateStyle &style, GridModel &fgStore)
{
    LoadFG(chain, style, fgStore, storeSql());
}

void SelectionLists::loadTypes(const DbConnection &chain, const DateStyle &style, GridModel &fgType)
{
    // Captions first, then the rows; loadStores sets no captions.
    fgType.setFormatString(typeHeader());
    LoadFG(chain, style, fgType, typeSql());
}

void SelectionLists::loadMaterials(const DbConnection &chain, const DateStyle &style, GridModel &fgMat)
{
    fgMat.setFormatString(materialHeader());
    LoadFG(chain, style, fgMat, materialSql());
}

void SelectionLists::fillRequest(ReportRequest &request, const GridModel &fgStore, const GridModel &fgType,
                                 const GridModel *fgMat)
{
    // Each list is cleared before appending, so a second call replaces the rows instead of adding
    // duplicates. Stores and types take column 0 as id and column 1 as name.
    request.stores.clear();
    for (int r = fgStore.fixedRows(); r < fgStore.rows(); ++r)
        request.stores.append(SelectionRow{fgStore.text(r, 0), fgStore.text(r, 1), fgStore.isSelected(r)});
    request.types.clear();
    for (int r = fgType.fixedRows(); r < fgType.rows(); ++r)
        request.types.append(SelectionRow{fgType.text(r, 0), fgType.text(r, 1), fgType.isSelected(r)});
    if (!fgMat)
        return;
    // Material rows skip column 1 (MatType) and take name and unit from columns 2 and 3, following
    // materialSql's select order.
    request.materials.clear();
    for (int r = fgMat->fixedRows(); r < fgMat->rows(); ++r)
        request.materials.append(
            MaterialRow{fgMat->text(r, 0), fgMat->text(r, 2), fgMat->text(r, 3), fgMat->isSelected(r)});
}

} // namespace hof
