#pragma once

#include <QString>

namespace hof {

// The statements that fill the main window's selection lists. The window's
// set-up and the headless batch run load the same lists from them.
class SelectionLists
{
public:
    // Store ids in the stores' list order, without zone "XXX" and empty ids.
    static QString storeSql()
    {
        return QStringLiteral("SELECT StoreID ") + QStringLiteral(" FROM STORE")
               + QStringLiteral(" Where StoreID <> ''") + QStringLiteral("   and zoneno <> 'XXX' ")
               + QStringLiteral(" Order By ListNo");
    }
    static QString typeSql() { return QStringLiteral("Select TypeNo , TypeName From MenuType Order by TypeNo "); }
    static QString typeHeader() { return QStringLiteral("類別編號|類別說明"); }
    static QString materialSql()
    {
        return QStringLiteral("SELECT MatNo, MatType, MatName,MatUnit, MatPrice, Remark FROM MATLIST Order BY MatNo ");
    }
    static QString materialHeader() { return QStringLiteral("編號|類別|主料|計量單位|單價|備註說明"); }
};

} // namespace hof
