/*
 * Builds a gross-profit report per dish and store for a date range. The selection is checked
 * first. Then one row is laid out for each dish and store, holding the selling price, the purchase
 * price and the unit profit. Two walks follow: the po_i sums fill the received columns, and the
 * PRODRPT sums fill the shipped, scrapped, sold and amount columns. A total row is added at the
 * end. printDocument prints the grid grouped by category, and produce runs set-up, query and print
 * through RunStoreReport.
 */
#include "reports/GrossProfitReport.h"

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
#include "output/ReportDocument.h"
#include "reports/BuildGuards.h"
#include "reports/DishStoreFill.h"
#include "reports/PeriodSelection.h"
#include "reports/PreviewRun.h"
#include "reports/ReportProgress.h"
#include "reports/StorePeriodReport.h"
#include "reports/StoreReportDocument.h"
#include "reports/StoreSelection.h"
#include "reports/WorkGrid.h"

#include <QColor>
#include <QList>
#include <QStringList>

namespace hof {

namespace {

// Figure columns of the 18-column layout.
enum : int {
    cSellPrice = 2,
    cBuyPrice = 3,
    cShipQty = 4,
    cShipAmt = 5,
    cFactoryOD = 6,
    cFactoryODAmt = 7,
    cRecvQty = 8,
    cRecvAmt = 9,
    cSaleQty = 10,
    cSaleAmt = 11,
    cUnitProfit = 12,
    cODQty = 13,
    cODAmt = 14,
    cProfit = 15,
};

// Printed columns after the category and dish name, in print order.
const QList<int> kPrintedCols{WorkGrid::Fg4StoreId,
                              cSellPrice,
                              cBuyPrice,
                              cShipQty,
                              cShipAmt,
                              cFactoryOD,
                              cFactoryODAmt,
                              cRecvQty,
                              cRecvAmt,
                              cSaleQty,
                              cSaleAmt,
                              cUnitProfit,
                              cODQty,
                              cODAmt,
                              cProfit};

// Columns the total row adds up: the prices and the unit gross profit are
// not sums of anything.
const QList<int> kSummedCols{cShipQty, cShipAmt, cFactoryOD, cFactoryODAmt, cRecvQty, cRecvAmt,
                             cSaleQty, cSaleAmt, cODQty,     cODAmt,        cProfit};

// An empty list adds no clause at all, so every dish is asked for. Otherwise the list is appended
// after " AND ItemName in ".
QString dishFilter(const QString &dishList)
{
    return dishList.isEmpty() ? QString() : QStringLiteral(" AND ItemName in ") + dishList;
}

} // namespace

GrossProfitReport::GrossProfitReport(const DbConnection &chain, const ReportRequest &request,
                                     const ReportTargets &targets)
    : m_chain(chain), m_request(request), m_t(targets)
{
}

QString GrossProfitReport::dishSql(const QString &typeList)
{
    // The same dishes as the per-store period report lists.
    return StorePeriodReport::menuSql(typeList);
}

// The purchase price is the MatPrice of the material whose MatName equals the dish name.
QString GrossProfitReport::purchasePriceSql(const QString &dishName)
{
    return QStringLiteral("Select MatPrice from Matlist ") + QStringLiteral(" where MatName = ") +
           QuotStr(dishName);
}

// Sums qty per sourceid and item over both dates inclusive, taking only rows whose ordertype is
// '1'.
QString GrossProfitReport::shipmentSql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                                       const QString &storeList, const QString &dishList)
{
    return QStringLiteral("Select sourceid , itemname , Sum(qty) as SumQty From po_i") +
           QStringLiteral(" where ShipDate >= ") + QuotDate(dateB, dialect) +
           QStringLiteral(" and ShipDate <= ") + QuotDate(dateE, dialect) +
           QStringLiteral(" and ordertype = '1' ") + QStringLiteral(" and sourceid in ( ") + storeList +
           QStringLiteral(")") + dishFilter(dishList) + QStringLiteral(" Group by  sourceid , ItemName ") +
           QStringLiteral(" Order by  sourceid , ItemName ");
}

// Gives three sums per store and item: Qty, ODQty and SaleQty, read by the second walk as figures
// 0, 1 and 2.
QString GrossProfitReport::productionSql(const Dialect &dialect, const QString &dateB, const QString &dateE,
                                         const QString &storeList, const QString &dishList)
{
    return QStringLiteral("Select storeid , ItemName , sum(Qty) as sumQty , sum(ODQty) as sumODQty ,") +
           QStringLiteral(" sum(SaleQty) as sumSaleQty  From PRODRPT") +
           QStringLiteral(" where ProdDate >= ") + QuotDate(dateB, dialect) +
           QStringLiteral(" and ProdDate <= ") + QuotDate(dateE, dialect) +
           QStringLiteral(" AND STOREID in ( ") + storeList + QStringLiteral(")") + dishFilter(dishList) +
           QStringLiteral(" Group by  storeid , ItemName ") +
           QStringLiteral(" Order by  storeid , ItemName ");
}

// The 17 captions follow the printed order: category, dish name, then the 15 columns of
// kPrintedCols. tableFormat has one field for each caption.
QString GrossProfitReport::captionLine()
{
    return QStringLiteral("類別|項目名稱|分店|售價|進價|出貨量|出貨額|工廠報廢|報廢額|進貨量|進貨額|銷售量|"
                          "銷售額|毛利額|報廢|報廢額|銷售毛額");
}

QString GrossProfitReport::tableFormat()
{
    return QStringLiteral(
        "<1100|<1800|<800|>650|>650|>750|>850|>850|>850|>700|>800|>700|>850|>650|>600|>650|>900;");
}

// Returns false on a rejected selection, an empty menu, a grid without data rows, or any
// exception. ArrowOnExit and RedrawOffFor undo their changes on every one of these returns.
bool GrossProfitReport::QryData_StoreNetSales(const QString &dateB, const QString &dateE)
{
    ArrowOnExit arrow;
    GridModel &fg4 = m_t.grid;
    try {
        const std::optional<PeriodSelection> selection =
            CheckPeriodSelection(m_request, dateB, dateE, m_t.elaMsg, m_t.txtStoreList);
        if (!selection)
            return false;
        const StoreList &stores = selection->stores;
        const QString &types = selection->types;

        RedrawOffFor redrawOff(fg4);

        // One row per dish and store, dishes in menu order, stores in grid
        // order, each with its selling and purchase price.
        const std::optional<QList<MenuDish>> menu =
            DishStoreFill::readMenu(m_chain, dishSql(StoreSelection::wrap(types)));
        if (!menu)
            return false;
        // The 2 is the number of walk calls below, so each walk fills half of the progress bar.
        DishStoreFill fill(m_chain, fg4, WorkGrid::Fg4Key, m_t.elaMsg, 2);
        // The purchase prices are looked up once the dish records are all
        // read: some drivers lose an open result when the connection runs
        // another statement.
        fill.reserveRows(menu->size() * stores.ids.size());
        QStringList cells;
        for (const MenuDish &dish : *menu) {
            DecimalNumber buyPrice;
            {
                // The block closes the RecordSet before the rows are added. With no price record,
                // buyPrice stays default-constructed.
                RecordSet price = m_chain.execute(purchasePriceSql(dish.name));
                if (!price.eof())
                    buyPrice = DecimalNumber::fromText(price.text(QStringLiteral("MatPrice")));
            }

            const QString sell = dish.price.toText();
            const QString buy = buyPrice.toText();
            // The unit profit is computed once per dish and shared by all its store rows; for
            // example, selling at 50 and buying at 30 gives 20.
            const QString unitProfit = (dish.price - buyPrice).toText();
            for (const QString &store : stores.ids) {
                cells.clear();
                // Cells are appended in column order: category and name, the two prices, blanks up
                // to cUnitProfit, the unit profit, blanks up to WorkGrid::Fg4StoreId, then the
                // store id and the key.
                cells << dish.typeName << dish.name << sell << buy;
                for (int c = cShipQty; c < cUnitProfit; ++c)
                    cells.append(QString());
                cells.append(unitProfit);
                for (int c = cODQty; c < WorkGrid::Fg4StoreId; ++c)
                    cells.append(QString());
                cells << store << DishStoreFill::key(store, dish.name);
                fill.addRow(cells);
            }
        }
        // With every category taken the figures are asked for without a dish
        // filter; records of dishes not listed find no row.
        const QString dishList =
            m_request.selectAllTypes ? QString() : StoreSelection::wrap(DishStoreFill::quotedNames(*menu));

        // Starts the message, busy pointer and progress only after all rows exist, so the walks
        // see the final row count.
        fill.start();
        // What the stores received.
        fill.walk(shipmentSql(m_request.dialect, dateB, dateE, stores.sql, dishList),
                  QStringLiteral("sourceid"), QStringLiteral("ItemName"), {QStringLiteral("SumQty")},
                  [&](int row, const DecimalNumber *f) {
                      // The received amount is valued at the row's purchase price: 10 received at
                      // 30 gives 300.
                      fill.put(row, cRecvQty, f[0]);
                      fill.put(row, cRecvAmt, fill.value(row, cBuyPrice) * f[0]);
                  });

        // What the factory shipped and what the stores scrapped and sold.
        fill.walk(productionSql(m_request.dialect, dateB, dateE, stores.sql, dishList),
                  QStringLiteral("StoreID"), QStringLiteral("ItemName"),
                  {QStringLiteral("SumQty"), QStringLiteral("SumODQty"), QStringLiteral("SumSaleQty")},
                  [&](int row, const DecimalNumber *f) {
                      // This walk reads the received columns written by the first walk, so the two
                      // walk calls must keep their order.
                      const DecimalNumber &shipped = f[0], &scrapped = f[1], &sold = f[2];
                      const DecimalNumber buyPrice = fill.value(row, cBuyPrice),
                                          received = fill.value(row, cRecvQty),
                                          receivedAmt = fill.value(row, cRecvAmt),
                                          unitProfit = fill.value(row, cUnitProfit);
                      fill.put(row, cShipQty, shipped);
                      fill.put(row, cShipAmt, buyPrice * shipped);
                      // More received than shipped: the difference counts as
                      // scrapped at the factory.
                      if (received > shipped) {
                          fill.put(row, cFactoryOD, received - shipped);
                          fill.put(row, cFactoryODAmt, buyPrice * (received - shipped));
                      }
                      fill.put(row, cSaleQty, sold);
                      fill.put(row, cODQty, scrapped);
                      fill.put(row, cODAmt, buyPrice * scrapped);
                      // The profit is the unit profit times the quantity sold: 20 × 8 gives 160.
                      fill.put(row, cProfit, unitProfit * sold);
                      // Worked through: a received amount of 300, plus 20 × 8 sold, minus 30 × 2
                      // scrapped, gives 300 + 160 - 60 = 400.
                      fill.put(row, cSaleAmt, (receivedAmt + unitProfit * sold) - buyPrice * scrapped);
                  });

        // Rows come from the menu and the stores, not from the walks. This test therefore sees
        // only whether any dish-store row was laid out, not whether any record matched.
        if (fg4.rows() < 2) {
            m_t.elaMsg.setCaption(QStringLiteral("期間無資料"));
            return false;
        }

        // The label goes in the category column. The prices and the unit profit are left out of
        // the sums.
        fill.addTotalRow(WorkGrid::Fg4TypeName, kSummedCols);

        m_t.elaMsg.setCaption(QString());
        return true;
    } catch (...) {
        // Any exception is reported under this name, and the build reports failure.
        ReportError(QStringLiteral("fmHOF0318_QryData_StoreNetSales"));
        return false;
    }
}

// Prints the header with both dates shown in the request's date style, then the table. Its rows
// are grouped by category and dish name, with cells in kPrintedCols order, and the document ends
// after them.
void GrossProfitReport::printDocument(PreparedReport &report)
{
    const GridModel &fg4 = m_t.grid;
    ReportDocument &doc = report.document();

    StoreReportDocument::begin(
        report, m_request.letterhead, header(), m_t.txtStoreList,
        QStringLiteral("日期：") + DateFieldShown(m_request.dateStyle, m_request.dateBText) +
            QLatin1Char('-') + DateFieldShown(m_request.dateStyle, m_request.dateEText));
    const QString format = tableFormat();
    const QString caption = captionLine();
    StoreReportDocument::openTable(report, format, caption);
    StoreReportDocument::printGroupedRows(report, fg4, format, caption, WorkGrid::Fg4TypeName,
                                          WorkGrid::Fg4ItemName, kPrintedCols, m_t.elaMsg);

    doc.endDoc();
}

// The dates are converted to their storage form before the query runs. The result is whatever
// RunStoreReport returns for the three steps.
bool GrossProfitReport::produce()
{
    return RunStoreReport(
        m_t.elaMsg, QStringLiteral("fmHOF0318_cmdPrintSaleNet_Click"),
        [this] { WorkGrid::setUpFg4(m_t.grid); },
        [this] {
            return QryData_StoreNetSales(DBDateSave(m_request.dateStyle, m_request.dateBText),
                                         DBDateSave(m_request.dateStyle, m_request.dateEText));
        },
        [this](PreparedReport &report) { printDocument(report); });
}

} // namespace hof
