#include "reports/BuildGuards.h"
#include "reports/PeriodSelection.h"
#include "reports/PreviewRun.h"
#include "reports/StoreReportDocument.h"
#include "reports/StorePeriodReport.h"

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
#include "output/PreviewHost.h"
#include "output/ReportPreview.h"
#include "reports/ReportProgress.h"
#include "reports/ScrapLossRate.h"
#include "reports/StoreSelection.h"
#include "reports/WorkGrid.h"

#include <QStringList>

namespace hof {

namespace {

// Figure columns of the 21-column layout.
enum : int {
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
constexpr int kPrintedCols[] = {
    WorkGrid::StoreId, WorkGrid::Price, cOpenQty, cOpenAmt, cQty,  cQtyAmt,  cInQty,
    cOutQty,           cTQty,           cODQty,   cODAmt,   cGQty, cSaleQty, cCloseQty,
    cCloseAmt,         cAdjust};

QString storeAndItemFilter(const QString &storeList, const QString &itemList)
{
    QString sql = QStringLiteral(" AND STOREID in ( ") + storeList + QStringLiteral(")");
    if (!itemList.isEmpty())
        sql += QStringLiteral(" AND ItemName in ") + itemList;
    return sql;
}

} // namespace

StorePeriodReport::StorePeriodReport(const ReportRequest &request, const ReportTargets &targets)
    : m_request(request), m_t(targets)
{
}

QString StorePeriodReport::menuSql(const QString &typeList)
{
    return QStringLiteral("Select mi.TypeNo, mi.ItemName, mi.Price1 , mt.typename from MenuItem mi  ") +
           QStringLiteral(" left join menutype mt on mi.typeno = mt.typeno ") +
           QStringLiteral(" Where mi.TypeNo in ") + typeList +
           QStringLiteral("   AND Left(mi.KPType, 1) <> 'K' ") +
           QStringLiteral("   AND Left(mi.KPType, 1) <> 'R' ") +
           QStringLiteral("  Order By mi.TypeNo, mi.ItemNo");
}

QString StorePeriodReport::periodSql(const QString &dateB, const QString &dateE, const QString &storeList,
                                     const QString &itemList)
{
    return QStringLiteral("Select storeid , ItemName , sum(Qty) as sumQty ,") +
           QStringLiteral(
               "sum(InQty)as sumInQty   ,  sum(OutQty) as sumoutQty  , sum(TQty) as sumTQty  , "
               "sum(ODQty) as sumODQty  , sum(GQty) as sumGQty  ,  sum(SaleQty) as sumSaleQty  , ") +
           QStringLiteral("sum(adjustqty)   From PRODRPT") + QStringLiteral(" where ProdDate >= ") +
           QuotDate(dateB) + QStringLiteral("   and ProdDate <= ") + QuotDate(dateE) +
           storeAndItemFilter(storeList, itemList) + QStringLiteral(" Group by  storeid , ItemName ") +
           QStringLiteral(" Order by  storeid , ItemName ");
}

QString StorePeriodReport::openingSql(const QString &dateB, const QString &storeList, const QString &itemList)
{
    return QStringLiteral("Select storeid , ItemName , bbqty From PRODRPT") +
           QStringLiteral(" where ProdDate = ") + QuotDate(dateB) + storeAndItemFilter(storeList, itemList);
}

QString StorePeriodReport::closingSql(const QString &dateE, const QString &storeList, const QString &itemList)
{
    return QStringLiteral("Select storeid , ItemName , pcqty From PRODRPT") +
           QStringLiteral(" where ProdDate = ") + QuotDate(dateE) + storeAndItemFilter(storeList, itemList);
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
    GridModel &fg1 = m_t.fg1;
    try {
        const std::optional<PeriodSelection> selection =
            CheckPeriodSelection(m_request, dateB, dateE, m_t.elaMsg, m_t.txtStoreList);
        if (!selection)
            return false;
        const StoreList &stores = selection->stores;
        const QString &types = selection->types;

        RedrawOffFor redrawOff(fg1);

        // One row per dish and store, dishes in menu order, stores in grid order.
        gsSQL = menuSql(StoreSelection::wrap(types));
        QString items;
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
            QStringList cells;
            while (!rs.eof()) {
                const QString name = rs.text(fName);
                const QString price = NumberText::plain(rs.number(fPrice));
                const QString typeName = rs.text(fType);
                if (!items.isEmpty())
                    items += QLatin1Char(',');
                items += QuotStr(name);
                for (const QString &store : stores.ids) {
                    cells.clear();
                    cells.append(name);
                    for (int c = 1; c < WorkGrid::StoreId; ++c)
                        cells.append(QString());
                    cells.append(store);
                    cells.append(store + QLatin1Char('-') + name);
                    cells.append(price);
                    cells.append(typeName);
                    fg1.addRow(cells);
                }
                rs.moveNext();
            }
        }
        const QString itemList = m_request.selectAllTypes ? QString() : StoreSelection::wrap(items);

        DispElaMsg(m_t.elaMsg, QStringLiteral("資料整理中, 請稍等..."));
        ui().setBusyCursor(true);
        ReportProgress progress(m_t.elaMsg);
        progress.pumpEventsNow();

        const qint64 rows = fg1.rows() - 1;
        // Each statement brings at most about one record per row; the fill
        // runs through the three statements one third each.
        auto showStep = [&](int phase, qint64 records) {
            progress.show(phase * rows + qMin(records, rows), 3 * rows);
        };
        auto rowOf = [&](const RecordSet &rs, int fStore, int fItem) {
            return fg1.findRow(rs.text(fStore) + QLatin1Char('-') + rs.text(fItem), 1, WorkGrid::Key);
        };
        auto put = [&](int row, int col, double value) { fg1.setText(row, col, NumberText::plain(value)); };

        gsSQL = periodSql(dateB, dateE, stores.sql, itemList);
        {
            RecordSet rs = gCnn.execute(gsSQL);
            const int fStore = rs.indexOf(QStringLiteral("StoreID")), fItem = rs.indexOf(QStringLiteral("ItemName"));
            const int fQty = rs.indexOf(QStringLiteral("SumQty")), fIn = rs.indexOf(QStringLiteral("SumInQty")), fOut = rs.indexOf(QStringLiteral("SumOutQty")),
                      fT = rs.indexOf(QStringLiteral("SumTQty")), fOD = rs.indexOf(QStringLiteral("SumODQty")), fG = rs.indexOf(QStringLiteral("SumGQty")),
                      fSale = rs.indexOf(QStringLiteral("SumSaleQty"));
            qint64 records = 0;
            while (!rs.eof()) {
                const int row = rowOf(rs, fStore, fItem);
                if (row >= 0) {
                    const double price = NumberText::cellValue(fg1.text(row, WorkGrid::Price));
                    const double qty = rs.number(fQty), g = rs.number(fG), od = rs.number(fOD),
                                 sale = rs.number(fSale);
                    put(row, cQty, qty);
                    put(row, cQtyAmt, price * qty);
                    put(row, cInQty, rs.number(fIn));
                    put(row, cOutQty, rs.number(fOut));
                    put(row, cTQty, rs.number(fT));
                    put(row, cGQty, g);
                    put(row, cGAmt, price * g);
                    put(row, cODQty, od);
                    put(row, cODAmt, price * od);
                    put(row, cSaleQty, sale);
                    put(row, cSaleAmt, price * sale);
                }
                rs.moveNext();
                showStep(0, ++records);
                progress.pumpEvents();
            }
        }

        // Opening stock on the first day, closing stock on the last: the same
        // walk over (store, item) records, the last record read winning.
        auto fillStock = [&](const QString &sql, const QString &qtyField, int qtyCol, int amtCol, int step) {
            gsSQL = sql;
            RecordSet rs = gCnn.execute(gsSQL);
            const int fStore = rs.indexOf(QStringLiteral("StoreID")), fItem = rs.indexOf(QStringLiteral("ItemName")), fQty = rs.indexOf(qtyField);
            qint64 records = 0;
            while (!rs.eof()) {
                const int row = rowOf(rs, fStore, fItem);
                if (row >= 0) {
                    const double price = NumberText::cellValue(fg1.text(row, WorkGrid::Price));
                    const double qty = rs.number(fQty);
                    put(row, qtyCol, qty);
                    put(row, amtCol, price * qty);
                }
                rs.moveNext();
                showStep(step, ++records);
                progress.pumpEvents();
            }
        };
        fillStock(openingSql(dateB, stores.sql, itemList), QStringLiteral("BBQty"), cOpenQty, cOpenAmt, 1);
        fillStock(closingSql(dateE, stores.sql, itemList), QStringLiteral("PCQty"), cCloseQty, cCloseAmt, 2);

        if (fg1.rows() < 2) {
            gsMsg = QStringLiteral("期間無資料");
            m_t.elaMsg.setCaption(gsMsg);
            return false;
        }

        // What the movements leave minus what was counted: positive when
        // less stock was counted than expected.
        const int total = fg1.rows();
        for (int r = 1; r < total; ++r) {
            auto v = [&](int c) { return NumberText::cellValue(fg1.text(r, c)); };
            put(r, cAdjust,
                v(cOpenQty) + v(cQty) + v(cInQty) - v(cOutQty) - v(cTQty) - v(cGQty) - v(cODQty) -
                    v(cCloseQty) - v(cSaleQty));
        }

        fg1.setRows(total + 1);
        fg1.setText(total, WorkGrid::ItemName, QStringLiteral("合計"));
        for (int c = cOpenQty; c <= cAdjust; ++c)
            put(total, c, fg1.columnSum(1, c, total - 1, c));

        m_t.elaMsg.setCaption(QString());
        return true;
    } catch (...) {
        ReportError(QStringLiteral("fmHOF0318_QryDataStore"));
        return false;
    }
}

void StorePeriodReport::printDocument(ReportPreview &frmPrint)
{
    const GridModel &fg1 = m_t.fg1;
    ReportDocument &vsp = frmPrint.vsp();

    StoreReportDocument::begin(frmPrint, m_t.txtStoreList, QStringLiteral("日期：") + m_request.dateBText + QLatin1Char('-') + m_request.dateEText);
    const QString format = tableFormat();
    const QString caption = captionLine();
    StoreReportDocument::openTable(frmPrint, format, caption);
    QString line;

    ReportProgress progress(m_t.elaMsg);
    const int rows = fg1.rows();
    for (int r = 1; r < rows; ++r) {
        // Category and dish print once per group.
        const QString typeName = fg1.text(r, WorkGrid::TypeName);
        const QString name = fg1.text(r, WorkGrid::ItemName);
        line.clear();
        line += (r == 1 || typeName != fg1.text(r - 1, WorkGrid::TypeName)) ? typeName : QString();
        line += QLatin1Char('|');
        line += (r == 1 || name != fg1.text(r - 1, WorkGrid::ItemName)) ? name : QString();
        for (int c : kPrintedCols) {
            line += QLatin1Char('|');
            line += fg1.text(r, c);
        }
        line += QLatin1Char(';');
        vsp.addTable(format, caption, line, QColor(), QColor(), true);
        frmPrint.AddFGLine(line);
        progress.show(r, rows - 1);
        progress.pumpEvents();
    }

    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(14);
    frmPrint.AddFGLine(QString());
    line = ScrapLossRate::line(fg1, rows - 1, m_request.byAmount);
    vsp.paragraph(line);
    frmPrint.AddFGLine(line);

    vsp.endDoc();
}

bool StorePeriodReport::cmdPrintStore_Click()
{
    ReportBuildLock lock;
    if (!lock.acquired())
        return false;
    try {
        WorkGrid::setUpFg1(m_t.fg1);
    } catch (...) {
        ReportError(QStringLiteral("fmHOF0318_cmdPrintStore_Click"));
        return false;
    }
    if (!QryDataStore(DBDateSave(m_request.dateBText), DBDateSave(m_request.dateEText)))
        return false;
    return ShowInPreview(m_t.elaMsg, QStringLiteral("fmHOF0318_cmdPrintStore_Click"),
                         [this](ReportPreview &frmPrint) { printDocument(frmPrint); });
}

} // namespace hof
