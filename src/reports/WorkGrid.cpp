/*
 * Resets the two work grids to layouts that hold only their header rows. The caption strings fix
 * the column order that the Fg1Col and Fg4Col enums index.
 */
#include "reports/WorkGrid.h"

#include "foundation/GridModel.h"

namespace hof {

QString WorkGrid::fg1Header()
{
    return QStringLiteral(
        "項目名稱|上期|上期金額|進貨量|進貨金額|轉入量|轉出量|試吃量|報廢量|報廢金額|招待量|招待金額|"
        "銷售量|銷售金額|庫存量|庫存金額|盤盈虧|分店別|KEY|單價|類別名稱");
}

void WorkGrid::setUpFg1(GridModel &fg1)
{
    // An existing header row is kept, and an empty grid is never given a row.
    fg1.setRows(fg1.rows() > 0 ? 1 : 0);
    fg1.setFormatString(fg1Header());
    fg1.setColHidden(Key, true);
}

QString WorkGrid::fg4Header()
{
    return QStringLiteral("類別|品名|售價|進貨價|工廠出貨量|出貨金額|工廠報廢|報廢金額|門市進貨量|進貨金額|"
                          "銷售數量|銷售金額|毛利額|報廢量|報廢金額|銷售毛利額|分店別|KEY");
}

void WorkGrid::setUpFg4(GridModel &fg4)
{
    fg4.setRows(fg4.rows() > 0 ? 1 : 0);
    fg4.setFormatString(fg4Header());
    fg4.setColHidden(Fg4Key, true);
}

} // namespace hof
