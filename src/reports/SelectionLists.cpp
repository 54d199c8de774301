#include "reports/SelectionLists.h"

#include "database/LoadFG.h"
#include "foundation/GridModel.h"

namespace hof {

QString SelectionLists::storeSql()
{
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
    fgType.setFormatString(typeHeader());
    LoadFG(chain, style, fgType, typeSql());
}

void SelectionLists::loadMaterials(const DbConnection &chain, const DateStyle &style, GridModel &fgMat)
{
    fgMat.setFormatString(materialHeader());
    LoadFG(chain, style, fgMat, materialSql());
}

} // namespace hof
