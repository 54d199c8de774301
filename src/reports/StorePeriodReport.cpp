/*
 * Builds the store period report, with one row per dish and store over a date range. QryDataStore
 * checks the selection, reads the menu and lays out every dish × store row through DishStoreFill.
 * It then walks three PRODRPT statements (period sums, opening stock on the first day, closing
 * stock on the last) to fill quantities and price-based amounts, derives each row's stock
 * difference and adds a total row. printDocument prints the rows grouped by category and dish and
 * ends with the scrap and loss rate. produce sets up fg1 and runs both steps through
 * RunStoreReport for txtDateB and txtDateE.
 */
#include "reports/StorePeriodReport.h"
#include "reports/BuildGuards.h"
#include "reports/DishStoreFill.h"
#include "reports/PeriodSelection.h"
#include "reports/PreviewRun.h"
#include "reports/StoreReportDocument.h"

#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/RecordSet.h"
#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"
#include "foundation/NumberText.h"
#include "foundation/StatusMessage.h"
#include "foundation/StatusTarget.h"
#include "foundation/UiService.h"
#include "output/PreparedReport.h"
#include "output/PreviewHost.h"
#include "reports/ReportProgress.h"
#include "reports/ScrapLossRate.h"
#include "reports/StoreSelection.h"
#include "reports/WorkGrid.h"

#include <QStringList>

namespace hof {

namespace {

// Figure columns of the 21-column layout.
enum : int {
    // The shared figures sit in the same columns as in the single-day report, so ScrapLossRate's
    // fixed columns 1, 2, 3, 4, 8 and 9 read opening, production and scrap totals here as well.
    cOpenQty = 1,
    cOpenAmt = 2,
    cQty = 3,
    cQtyAmt = 4,
    cInQty = 5,
    cOutQty = 6,
    cTQty = 7,
    cODQty = 8,
    cODAmt = 9,
    cGQty = 10,
    cGAmt = 11,
    cSaleQty = 12,
    cSaleAmt = 13,
    cCloseQty = 14,
    cCloseAmt = 15,
    cAdjust = 16,
};

// Printed columns after the category and dish name, in print order.
const QList<int> kPrintedCols{
    WorkGrid::StoreId, WorkGrid::Price, cOpenQty, cOpenAmt, cQty,  cQtyAmt,  cInQty,
    cOutQty,           cTQty,           cODQty,   cODAmt,   cGQty, cSaleQty, cCloseQty,
    cCloseAmt,         cAdjust};

QString storeAndItemFilter(const QString &storeList, const QString &itemList)
{
    // Appended to each of the three PRODRPT statements, so all of them filter the same stores and
    // dishes; an empty itemList leaves dishes unfiltered.
    QString sql = QStringLiteral(" AND STOREID in ( ") + storeList + QStringLiteral(")");
    if (!itemList.isEmpty())
        sql += QStringLiteral(" AND ItemName in ") + itemList;
    return sql;
}

} // namespace

StorePeriodReport::StorePeriodReport(const DbConnection &chain, const ReportRequest &request,
                                     const ReportTargets &targets)
    : m_chain(chain), m_request(request), m_t(targets)
{
}

QString StorePeriodReport::menuSql(const QString &typeList)
{
    // Rows follow type number and then item number. Only K and R prefixes of KPType are excluded
    // here, not empty or 'NI' as in the single-day list. The left join keeps dishes whose type has
    // no menutype row.
    return QStringLiteral("Select mi.TypeNo, mi.ItemName, mi.Price1 , mt.typename from MenuItem mi  ") +
           QStringLiteral(" left join menutype mt on mi.typeno = mt.typeno ") +
           QStringLiteral(" Where mi.TypeNo in ") + typeList +
           QStringLiteral("   AND Left(mi.KPType, 1) <> 'K' ") +
           QStringLiteral("   AND Left(mi.KPType, 1) <> 'R' ") +
           QStringLiteral("  Order By mi.TypeNo, mi.ItemNo");
}

QString StorePeriodReport::periodSql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                                     const QString &storeList, const QString &itemList)
{
    // Summed per store and item over the whole range, with both end dates included.
    return QStringLiteral("Select storeid , ItemName , sum(Qty) as sumQty ,") +
           QStringLiteral(
               "sum(InQty)as sumInQty   ,  sum(OutQty) as sumoutQty  , sum(TQty) as sumTQty  , "
               "sum(ODQty) as sumODQty  , sum(GQty) as sumGQty  ,  sum(SaleQty) as sumSaleQty  , ") +
           QStringLiteral("sum(adjustqty)   From PRODRPT") + QStringLiteral(" where ProdDate >= ") +
           QuotDate(dateB, dialect) + QStringLiteral("   and ProdDate <= ") + QuotDate(dateE, dialect) +
           storeAndItemFilter(storeList, itemList) + QStringLiteral(" Group by  storeid , ItemName ") +
           QStringLiteral(" Order by  storeid , ItemName ");
}

QString StorePeriodReport::openingSql(const Dialect &dialect, const QString &dateB, const QString &storeList,
                                      const QString &itemList)
{
    // Not summed: the opening stock is bbqty on dateB alone.
    return QStringLiteral("Select storeid , ItemName , bbqty From PRODRPT") +
           QStringLiteral(" where ProdDate = ") + QuotDate(dateB, dialect) +
           storeAndItemFilter(storeList, itemList);
}

QString StorePeriodReport::closingSql(const Dialect &dialect, const QString &dateE, const QString &storeList,
                                      const QString &itemList)
{
    // Likewise, the closing stock is pcqty on dateE alone.
    return QStringLiteral("Select storeid , ItemName , pcqty From PRODRPT") +
           QStringLiteral(" where ProdDate = ") + QuotDate(dateE, dialect) +
           storeAndItemFilter(storeList, itemList);
}

QString StorePeriodReport::captionLine()
{
    return QStringLiteral(
        "類別|項目名稱|分店|單價|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|金額|招待|銷售|庫存|金額|盤盈虧");
}

QString StorePeriodReport::tableFormat()
{
    return QStringLiteral(
        "<1200|<1600|<1000|>600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>600|>600|>700|>800;");
}

bool StorePeriodReport::QryDataStore(const QString &dateB, const QString &dateE)
{
    ArrowOnExit arrow;
    GridModel &fg1 = m_t.grid;
    try {
        // selection carries the validated stores and the quoted marked types; an empty result
        // means a check failed.
        const std::optional<PeriodSelection> selection =
            CheckPeriodSelection(m_request, dateB, dateE, m_t.elaMsg, m_t.txtStoreList);
        if (!selection)
            return false;
        const StoreList &stores = selection->stores;
        const QString &types = selection->types;

        // Redraw stays off for the whole build, from the row layout through the totals.
        RedrawOffFor redrawOff(fg1);

        // One row per dish and store, dishes in menu order, stores in grid order.
        const std::optional<QList<MenuDish>> menu =
            DishStoreFill::readMenu(m_chain, menuSql(StoreSelection::wrap(types)));
        if (!menu)
            return false;
        DishStoreFill fill(m_chain, fg1, WorkGrid::Key, m_t.elaMsg, 3);
        // Rows for every dish × store pair. For example, 40 dishes and 3 stores give 120 rows,
        // including pairs that never get a record.
        fill.reserveRows(menu->size() * stores.ids.size());
        QStringList cells;
        for (const MenuDish &dish : *menu) {
            const QString price = dish.price.toText();
            for (const QString &store : stores.ids) {
                cells.clear();
                cells.append(dish.name);
                // Columns 1 up to WorkGrid::StoreId stay empty for the walks to fill. After them
                // come the store id, the store-and-dish key the walks look rows up by, the menu
                // price and the type name.
                for (int c = 1; c < WorkGrid::StoreId; ++c)
                    cells.append(QString());
                cells << store << DishStoreFill::key(store, dish.name) << price << dish.typeName;
                fill.addRow(cells);
            }
        }
        // With every type selected the statements need no dish filter; otherwise the filter is
        // built from the dish names read from the menu.
        const QString itemList =
            m_request.selectAllTypes ? QString() : StoreSelection::wrap(DishStoreFill::quotedNames(*menu));

        fill.start();
        // Records are matched by StoreID and ItemName. f holds the seven sums in the order listed,
        // so f[1] is InQty, f[4] ODQty, f[5] GQty and f[6] SaleQty.
        fill.walk(periodSql(m_request.dialect, dateB, dateE, stores.sql, itemList), QStringLiteral("StoreID"),
                  QStringLiteral("ItemName"),
                  {QStringLiteral("SumQty"), QStringLiteral("SumInQty"), QStringLiteral("SumOutQty"),
                   QStringLiteral("SumTQty"), QStringLiteral("SumODQty"), QStringLiteral("SumGQty"),
                   QStringLiteral("SumSaleQty")},
                  [&](int row, const DecimalNumber *f) {
                      // Amounts use the menu price already stored in the row. For example, price
                      // 25 and 6 produced puts 150 in cQtyAmt.
                      const DecimalNumber price = fill.value(row, WorkGrid::Price);
                      const DecimalNumber &qty = f[0], &od = f[4], &g = f[5], &sale = f[6];
                      fill.put(row, cQty, qty);
                      fill.put(row, cQtyAmt, price * qty);
                      fill.put(row, cInQty, f[1]);
                      fill.put(row, cOutQty, f[2]);
                      fill.put(row, cTQty, f[3]);
                      fill.put(row, cGQty, g);
                      fill.put(row, cGAmt, price * g);
                      fill.put(row, cODQty, od);
                      fill.put(row, cODAmt, price * od);
                      fill.put(row, cSaleQty, sale);
                      fill.put(row, cSaleAmt, price * sale);
                  });

        // Opening stock on the first day, closing stock on the last: the same
        // walk over (store, item) records, the last record read winning.
        auto stock = [&fill](int qtyCol, int amtCol) {
            // Makes the per-record callback for one quantity and amount column pair, so the
            // opening and closing walks differ only in columns and field.
            return [&fill, qtyCol, amtCol](int row, const DecimalNumber *f) {
                fill.put(row, qtyCol, f[0]);
                fill.put(row, amtCol, fill.value(row, WorkGrid::Price) * f[0]);
            };
        };
        fill.walk(openingSql(m_request.dialect, dateB, stores.sql, itemList), QStringLiteral("StoreID"),
                  QStringLiteral("ItemName"), {QStringLiteral("BBQty")}, stock(cOpenQty, cOpenAmt));
        fill.walk(closingSql(m_request.dialect, dateE, stores.sql, itemList), QStringLiteral("StoreID"),
                  QStringLiteral("ItemName"), {QStringLiteral("PCQty")}, stock(cCloseQty, cCloseAmt));

        // Rows are laid out per dish and store, so this is reached only when no row stands below
        // the first one.
        if (fg1.rows() < 2) {
            m_t.elaMsg.setCaption(QStringLiteral("期間無資料"));
            return false;
        }

        // What the movements leave minus what was counted: positive when
        // less stock was counted than expected.
        const int total = fg1.rows();
        // Runs before the total row exists, so total here is the row count without it.
        for (int r = 1; r < total; ++r) {
            auto v = [&](int c) { return fill.value(r, c); };
            // Example: opening 10 + produced 20 + in 5 = 35, minus out 2, tasting 1, complimentary
            // 0, scrap 3, closing 8 and sold 18 (32 in all), leaves 3.
            fill.put(r, cAdjust,
                     v(cOpenQty) + v(cQty) + v(cInQty) - v(cOutQty) - v(cTQty) - v(cGQty) - v(cODQty) -
                         v(cCloseQty) - v(cSaleQty));
        }
        // Every figure column from cOpenQty through cAdjust is summed, amounts included.
        QList<int> summed;
        for (int c = cOpenQty; c <= cAdjust; ++c)
            summed.append(c);
        fill.addTotalRow(WorkGrid::ItemName, summed);

        m_t.elaMsg.setCaption(QString());
        return true;
    } catch (...) {
        ReportError(QStringLiteral("fmHOF0318_QryDataStore"));
        return false;
    }
}

void StorePeriodReport::printDocument(PreparedReport &report)
{
    const GridModel &fg1 = m_t.grid;
    ReportDocument &doc = report.document();

    // The header shows both dates as the user sees them, joined by '-'.
    StoreReportDocument::begin(
        report, m_request.letterhead, m_t.txtStoreList,
        QStringLiteral("日期：") + DateFieldShown(m_request.dateStyle, m_request.dateBText) +
            QLatin1Char('-') + DateFieldShown(m_request.dateStyle, m_request.dateEText));
    const QString format = tableFormat();
    const QString caption = captionLine();
    StoreReportDocument::openTable(report, format, caption);
    // Rows are grouped by type name, then by dish name. Only kPrintedCols follow those two, which
    // leaves out cGAmt and cSaleAmt and gives the 18 captions.
    StoreReportDocument::printGroupedRows(report, fg1, format, caption, WorkGrid::TypeName,
                                          WorkGrid::ItemName, kPrintedCols, m_t.elaMsg);

    doc.setCurrentY(doc.currentY() + 200);
    doc.setFontSize(14);
    report.AddFGLine(QString());
    // Read from the grid's last row, where addTotalRow put the totals.
    const QString line = ScrapLossRate::line(fg1, fg1.rows() - 1, m_request.byAmount);
    doc.paragraph(line);
    report.AddFGLine(line);

    doc.endDoc();
}

bool StorePeriodReport::produce()
{
    return RunStoreReport(
        m_t.elaMsg, QStringLiteral("fmHOF0318_cmdPrintStore_Click"), [this] { WorkGrid::setUpFg1(m_t.grid); },
        [this] {
            // Both dates are converted from their displayed text to database form.
            return QryDataStore(DBDateSave(m_request.dateStyle, m_request.dateBText),
                                DBDateSave(m_request.dateStyle, m_request.dateEText));
        },
        [this](PreparedReport &report) { printDocument(report); });
}

} // namespace hof
