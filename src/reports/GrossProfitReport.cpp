#include "reports/GrossProfitReport.h"

#include "app/ErrorReport.h"
#include "app/Globals.h"
#include "common/DateText.h"
#include "common/GridModel.h"
#include "common/NumberText.h"
#include "common/StatusMessage.h"
#include "common/StatusTarget.h"
#include "common/UiService.h"
#include "db/DbConnection.h"
#include "db/Dialect.h"
#include "db/RecordSet.h"
#include "output/ReportDocument.h"
#include "output/ReportPreview.h"
#include "reports/BuildGuards.h"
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
constexpr int kPrintedCols[] = {WorkGrid::Fg4StoreId,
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
constexpr int kSummedCols[] = {cShipQty, cShipAmt, cFactoryOD, cFactoryODAmt, cRecvQty, cRecvAmt,
                               cSaleQty, cSaleAmt, cODQty,     cODAmt,        cProfit};

QString dishFilter(const QString &dishList)
{
    return dishList.isEmpty() ? QString() : QStringLiteral(" AND ItemName in ") + dishList;
}

} // namespace

GrossProfitReport::GrossProfitReport(const ReportRequest &request, const GrossProfitTargets &targets)
    : m_request(request), m_t(targets)
{
}

QString GrossProfitReport::dishSql(const QString &typeList)
{
    // The same dishes as the per-store period report lists.
    return StorePeriodReport::menuSql(typeList);
}

QString GrossProfitReport::purchasePriceSql(const QString &dishName)
{
    return QStringLiteral("Select MatPrice from Matlist ") + QStringLiteral(" where MatName = ") +
           QuotStr(dishName);
}

QString GrossProfitReport::shipmentSql(const QString &dateB, const QString &dateE, const QString &storeList,
                                       const QString &dishList)
{
    return QStringLiteral("Select sourceid , itemname , Sum(qty) as SumQty From po_i") +
           QStringLiteral(" where ShipDate >= ") + QuotDate(dateB) + QStringLiteral(" and ShipDate <= ") +
           QuotDate(dateE) + QStringLiteral(" and ordertype = '1' ") + QStringLiteral(" and sourceid in ( ") +
           storeList + QStringLiteral(")") + dishFilter(dishList) +
           QStringLiteral(" Group by  sourceid , ItemName ") +
           QStringLiteral(" Order by  sourceid , ItemName ");
}

QString GrossProfitReport::productionSql(const QString &dateB, const QString &dateE, const QString &storeList,
                                         const QString &dishList)
{
    return QStringLiteral("Select storeid , ItemName , sum(Qty) as sumQty , sum(ODQty) as sumODQty ,") +
           QStringLiteral(" sum(SaleQty) as sumSaleQty  From PRODRPT") +
           QStringLiteral(" where ProdDate >= ") + QuotDate(dateB) + QStringLiteral(" and ProdDate <= ") +
           QuotDate(dateE) + QStringLiteral(" AND STOREID in ( ") + storeList + QStringLiteral(")") +
           dishFilter(dishList) + QStringLiteral(" Group by  storeid , ItemName ") +
           QStringLiteral(" Order by  storeid , ItemName ");
}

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

bool GrossProfitReport::QryData_StoreNetSales(const QString &dateB, const QString &dateE)
{
    ArrowOnExit arrow;
    GridModel &fg4 = m_t.fg4;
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
        gsSQL = dishSql(StoreSelection::wrap(types));
        struct Dish
        {
            QString name;
            double sellPrice;
            QString typeName;
        };
        QList<Dish> menu;
        {
            RecordSet rs = gCnn.execute(gsSQL);
            if (rs.eof()) {
                rs.close();
                gsMsg = QStringLiteral("所選擇的類別無菜式");
                ui().dialogMessage(InfoDialog(gsMsg));
                return false;
            }
            const int fName = rs.indexOf(QStringLiteral("ItemName"));
            const int fPrice = rs.indexOf(QStringLiteral("Price1"));
            const int fType = rs.indexOf(QStringLiteral("TypeName"));
            while (!rs.eof()) {
                menu.append(Dish{rs.text(fName), rs.number(fPrice), rs.text(fType)});
                rs.moveNext();
            }
        }
        // The purchase prices are looked up once the dish records are all
        // read: some drivers lose an open result when the connection runs
        // another statement.
        QString dishes;
        QStringList cells;
        for (const Dish &dish : menu) {
            double buyPrice = 0;
            gsSQL = purchasePriceSql(dish.name);
            {
                RecordSet price = gCnn.execute(gsSQL);
                if (!price.eof())
                    buyPrice = NumberText::cellValue(price.text(QStringLiteral("MatPrice")));
            }

            if (!dishes.isEmpty())
                dishes += QLatin1Char(',');
            dishes += QuotStr(dish.name);

            const QString sell = NumberText::plain(dish.sellPrice);
            const QString buy = NumberText::plain(buyPrice);
            const QString unitProfit = NumberText::plain(dish.sellPrice - buyPrice);
            for (const QString &store : stores.ids) {
                cells.clear();
                cells << dish.typeName << dish.name << sell << buy;
                for (int c = cShipQty; c < cUnitProfit; ++c)
                    cells.append(QString());
                cells.append(unitProfit);
                for (int c = cODQty; c < WorkGrid::Fg4StoreId; ++c)
                    cells.append(QString());
                cells << store << store + QLatin1Char('-') + dish.name;
                fg4.addRow(cells);
            }
        }
        // With every category taken the figures are asked for without a dish
        // filter; records of dishes not listed find no row.
        const QString dishList = m_request.selectAllTypes ? QString() : StoreSelection::wrap(dishes);

        DispElaMsg(m_t.elaMsg, QStringLiteral("資料整理中, 請稍等..."));
        ui().setBusyCursor(true);
        ReportProgress progress(m_t.elaMsg);
        progress.pumpEventsNow();

        const qint64 rows = fg4.rows() - 1;
        // Each statement brings at most about one record per row; the fill
        // runs through the two statements one half each.
        auto showStep = [&](int phase, qint64 records) {
            progress.show(phase * rows + qMin(records, rows), 2 * rows);
        };
        auto rowOf = [&](const RecordSet &rs, int fStore, int fItem) {
            return fg4.findRow(rs.text(fStore) + QLatin1Char('-') + rs.text(fItem), 1, WorkGrid::Fg4Key);
        };
        auto value = [&](int row, int col) { return NumberText::cellValue(fg4.text(row, col)); };
        auto put = [&](int row, int col, double v) { fg4.setText(row, col, NumberText::plain(v)); };

        // What the stores received.
        gsSQL = shipmentSql(dateB, dateE, stores.sql, dishList);
        {
            RecordSet rs = gCnn.execute(gsSQL);
            const int fStore = rs.indexOf(QStringLiteral("sourceid")), fItem = rs.indexOf(QStringLiteral("ItemName")),
                      fQty = rs.indexOf(QStringLiteral("SumQty"));
            qint64 records = 0;
            while (!rs.eof()) {
                const int row = rowOf(rs, fStore, fItem);
                if (row >= 0) {
                    const double received = rs.number(fQty);
                    put(row, cRecvQty, received);
                    put(row, cRecvAmt, value(row, cBuyPrice) * received);
                }
                rs.moveNext();
                showStep(0, ++records);
                progress.pumpEvents();
            }
        }

        // What the factory shipped and what the stores scrapped and sold.
        gsSQL = productionSql(dateB, dateE, stores.sql, dishList);
        {
            RecordSet rs = gCnn.execute(gsSQL);
            const int fStore = rs.indexOf(QStringLiteral("StoreID")), fItem = rs.indexOf(QStringLiteral("ItemName")),
                      fQty = rs.indexOf(QStringLiteral("SumQty")), fOD = rs.indexOf(QStringLiteral("SumODQty")),
                      fSale = rs.indexOf(QStringLiteral("SumSaleQty"));
            qint64 records = 0;
            while (!rs.eof()) {
                const double shipped = rs.number(fQty), scrapped = rs.number(fOD), sold = rs.number(fSale);
                const int row = rowOf(rs, fStore, fItem);
                if (row >= 0) {
                    const double buyPrice = value(row, cBuyPrice), received = value(row, cRecvQty),
                                 receivedAmt = value(row, cRecvAmt), unitProfit = value(row, cUnitProfit);
                    put(row, cShipQty, shipped);
                    put(row, cShipAmt, buyPrice * shipped);
                    // More received than shipped: the difference counts as
                    // scrapped at the factory.
                    if (received > shipped) {
                        put(row, cFactoryOD, received - shipped);
                        put(row, cFactoryODAmt, buyPrice * (received - shipped));
                    }
                    put(row, cSaleQty, sold);
                    put(row, cODQty, scrapped);
                    put(row, cODAmt, buyPrice * scrapped);
                    put(row, cProfit, unitProfit * sold);
                    put(row, cSaleAmt, (receivedAmt + unitProfit * sold) - buyPrice * scrapped);
                }
                rs.moveNext();
                showStep(1, ++records);
                progress.pumpEvents();
            }
        }

        if (fg4.rows() < 2) {
            gsMsg = QStringLiteral("期間無資料");
            m_t.elaMsg.setCaption(gsMsg);
            return false;
        }

        const int total = fg4.rows();
        fg4.setRows(total + 1);
        fg4.setText(total, WorkGrid::Fg4TypeName, QStringLiteral("合計"));
        for (int c : kSummedCols)
            put(total, c, fg4.columnSum(1, c, total - 1, c));

        m_t.elaMsg.setCaption(QString());
        return true;
    } catch (...) {
        ReportError(QStringLiteral("fmHOF0318_QryData_StoreNetSales"));
        return false;
    }
}

void GrossProfitReport::printDocument(ReportPreview &frmPrint)
{
    const GridModel &fg4 = m_t.fg4;
    ReportDocument &vsp = frmPrint.vsp();

    StoreReportDocument::begin(frmPrint, header(), m_t.txtStoreList,
                               QStringLiteral("日期：") + m_request.dateBText + QLatin1Char('-') +
                                   m_request.dateEText);
    const QString format = tableFormat();
    const QString caption = captionLine();
    StoreReportDocument::openTable(frmPrint, format, caption);
    QString line;

    ReportProgress progress(m_t.elaMsg);
    const int rows = fg4.rows();
    for (int r = 1; r < rows; ++r) {
        // Category and dish print once per run.
        const QString typeName = fg4.text(r, WorkGrid::Fg4TypeName);
        const QString name = fg4.text(r, WorkGrid::Fg4ItemName);
        line.clear();
        line += (r == 1 || typeName != fg4.text(r - 1, WorkGrid::Fg4TypeName)) ? typeName : QString();
        line += QLatin1Char('|');
        line += (r == 1 || name != fg4.text(r - 1, WorkGrid::Fg4ItemName)) ? name : QString();
        for (int c : kPrintedCols) {
            line += QLatin1Char('|');
            line += fg4.text(r, c);
        }
        line += QLatin1Char(';');
        vsp.addTable(format, caption, line, QColor(), QColor(), true);
        frmPrint.AddFGLine(line);
        progress.show(r, rows - 1);
        progress.pumpEvents();
    }

    vsp.endDoc();
}

bool GrossProfitReport::cmdPrintSaleNet_Click()
{
    ReportBuildLock lock;
    if (!lock.acquired())
        return false;
    try {
        WorkGrid::setUpFg4(m_t.fg4);
    } catch (...) {
        ReportError(QStringLiteral("fmHOF0318_cmdPrintSaleNet_Click"));
        return false;
    }
    if (!QryData_StoreNetSales(DBDateSave(m_request.dateBText), DBDateSave(m_request.dateEText)))
        return false;
    return ShowInPreview(m_t.elaMsg, QStringLiteral("fmHOF0318_cmdPrintSaleNet_Click"),
                         [this](ReportPreview &frmPrint) { printDocument(frmPrint); });
}

} // namespace hof
