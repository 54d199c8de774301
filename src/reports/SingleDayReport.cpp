/*
 * Builds the single-day store report. QryData checks the date, stores and dish types, loads
 * per-dish sums from PRODRPT into fg1, then for each row fills the priced amounts from MenuItem's
 * Price1 and the sales amount from OrderSum or OrderI, appends a total row and hides all-zero
 * rows. printDocument lays the visible rows out as a table and as export lines and closes with the
 * scrap and loss rate. produce runs both steps through RunStoreReport for the end date. m_orderSum
 * is set during QryData and read back by usedOrderSum.
 */
#include "reports/SingleDayReport.h"
#include "reports/BuildGuards.h"
#include "reports/PeriodSelection.h"
#include "reports/PreviewRun.h"
#include "reports/StoreReportDocument.h"

#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/LoadFG.h"
#include "database/RecordSet.h"
#include "foundation/DateText.h"
#include "foundation/DecimalNumber.h"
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

#include <utility>

namespace hof {

namespace {

// Work grid columns of this report (the main statement's select list).
constexpr int kItemNameCol = 0;
// The sales amount column is filled from salesSql, not from PRODRPT; the main statement selects ''
// there.
constexpr int kSalesAmtCol = 13;
// Quantity column → the column holding its value at the menu price.
constexpr int kPricedCols[][2] = {{1, 2}, {3, 4}, {8, 9}, {10, 11}, {14, 15}};

// The current record's value, or a default-constructed DecimalNumber when the result is empty.
DecimalNumber firstValue(RecordSet &rs, const QString &field)
{
    return rs.eof() ? DecimalNumber() : DecimalNumber::fromText(rs.text(field));
}

} // namespace

SingleDayReport::SingleDayReport(const DbConnection &chain, const ReportRequest &request,
                                 const ReportTargets &targets)
    : m_chain(chain), m_request(request), m_t(targets)
{
}

QString SingleDayReport::itemListSql(const QString &typeList)
{
    // Dishes of the chosen types, leaving out empty KPType, 'NI', and any KPType starting with K
    // or R.
    return QStringLiteral("Select ItemName from MenuItem ") + QStringLiteral(" Where TypeNo in ") + typeList +
           QStringLiteral("   and KPType <> '' ") + QStringLiteral("   AND KPType <> 'NI' ") +
           QStringLiteral("   AND Left(KPType, 1) <> 'K' ") +
           QStringLiteral("   AND Left(KPType, 1) <> 'R' ");
}

QString SingleDayReport::mainSql(const Dialect &dialect, const QString &date, const QString &storeList,
                                 const QString &itemList)
{
    // The '' as ...Amt items hold places for amounts QryData computes later. This gives 17 select
    // items for the 17 captions: 0 ItemName, 1–2 opening, 3–4 production, 5 in, 6 out, 7 tasting,
    // 8–9 scrap, 10–11 complimentary, 12–13 sales, 14–15 closing, 16 adjustment.
    QString sql =
        QStringLiteral("Select  ItemName , sum(BBQty) , '' as BBAmt ,sum(Qty) ,'' as ProdAmt,  ") +
        QStringLiteral("sum(InQty)  ,  sum(OutQty) , sum(TQty) , sum(ODQty) , '' as ODAmt , sum(GQty) "
                       ", '' as GAmt ,  sum(SaleQty), '' as SaleAmt ,sum(PCQty) , ") +
        QStringLiteral("sum(PCAmt) , sum(adjustqty)   From PRODRPT") + QStringLiteral(" where ProdDate = ") +
        QuotDate(date, dialect) + QStringLiteral(" AND STOREID in ( ") + storeList + QStringLiteral(")");
    // An empty itemList (all types selected) drops the dish filter.
    if (!itemList.isEmpty())
        sql += QStringLiteral(" AND ItemName in ") + itemList;
    sql += QStringLiteral(" Group by  itemname ");
    sql += QStringLiteral(" Order by  itemname ");
    return sql;
}

QString SingleDayReport::probeSql()
{
    // Returns no rows; QryData takes a throw from it to mean OrderSum is absent.
    return QStringLiteral("Select * from ordersum ") + QStringLiteral("Where 1 <> 1 ");
}

QString SingleDayReport::priceSql(const QString &itemName)
{
    return QStringLiteral("Select Price1 from menuitem ") + QStringLiteral(" Where ItemName = ") +
           QuotStr(itemName);
}

QString SingleDayReport::salesSql(const Dialect &dialect, bool fromOrderSum, const QString &storeList,
                                  const QString &date, const QString &itemName)
{
    // OrderSum when the probe succeeded, otherwise the order lines in OrderI. Either way one dish,
    // one day and the chosen stores are summed into TAmt.
    const QString head = fromOrderSum ? QStringLiteral("Select sum(Amt) as TAmt From OrderSum ")
                                      : QStringLiteral("select sum(Amt) as TAmt From OrderI ");
    return head + QStringLiteral(" Where STOREID in ( ") + storeList + QStringLiteral(")") +
           QStringLiteral("   And OPDate = ") + QuotDate(date, dialect) +
           QStringLiteral("   And ItemName = ") + QuotStr(itemName);
}

QString SingleDayReport::captionLine()
{
    return QStringLiteral(
        "項目名稱|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|金額|招待|金額|銷售|金額|庫存|金額|盤盈虧");
}

QString SingleDayReport::tableFormat()
{
    return QStringLiteral(
        "<1600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>700|>700|>800|>700|>700|>700;");
}

bool SingleDayReport::QryData(const QString &date)
{
    ArrowOnExit arrow;
    GridModel &fg1 = m_t.grid;
    try {
        // Each early false relies on the check having already shown its reason.
        if (!CheckQueryDates({date}))
            return false;
        const std::optional<StoreList> chosen = CheckStores(m_request, m_t.elaMsg, m_t.txtStoreList);
        if (!chosen)
            return false;
        const StoreList &stores = *chosen;

        QString itemList;
        // With every type selected there is no dish filter. Otherwise the marked types become a
        // quoted list of dish names.
        if (!m_request.selectAllTypes) {
            const QString types = StoreSelection::markedTypesQuoted(m_request);
            if (types.isEmpty()) {
                ui().messageBox(QStringLiteral("請先點選要列印的菜式類別(可多選).."), MsgButtons::Ok,
                                MsgIcon::None, appTitle());
                return false;
            }
            RecordSet rs = m_chain.execute(itemListSql(StoreSelection::wrap(types)));
            QString items;
            // Example: dishes A and B give the two QuotStr texts joined by a comma, which are then
            // wrapped into a parenthesised list.
            bool any = false;
            while (!rs.eof()) {
                if (any)
                    items += QLatin1Char(',');
                items += QuotStr(rs.text(QStringLiteral("ItemName")));
                any = true;
                rs.moveNext();
            }
            rs.close();
            // Types were marked but none of their dishes qualify, so there is nothing for mainSql
            // to match.
            if (!any) {
                ui().messageBox(QStringLiteral("所選擇的類別無菜式"), MsgButtons::Ok, MsgIcon::Critical,
                                appTitle());
                return false;
            }
            itemList = StoreSelection::wrap(items);
        }

        DispElaMsg(m_t.elaMsg, QStringLiteral("資料整理中, 請稍等..."));
        ui().setBusyCursor(true);
        ReportProgress progress(m_t.elaMsg);
        // Lets the status text and busy cursor show before the long statement runs.
        progress.pumpEventsNow();

        const QString sql = mainSql(m_request.dialect, date, stores.sql, itemList);
        // A failing statement leaves the grid as it was; rows of an earlier
        // report must not pass for this day's figures.
        fg1.setRows(fg1.fixedRows());
        LoadFG(m_chain, m_request.dateStyle, fg1, sql);
        // Fewer than 2 rows means nothing below row 0: no dish had PRODRPT data for that day and
        // those stores.
        if (fg1.rows() < 2) {
            m_t.elaMsg.setCaption(QStringLiteral("當日無資料"));
            return false;
        }

        // Without OrderSum the sales come from the order lines themselves.
        m_orderSum = false;
        // m_orderSum is reset first, so a failed probe falls back to OrderI even after an earlier
        // build used OrderSum.
        try {
            m_chain.execute(probeSql()).close();
            m_orderSum = true;
        } catch (...) {
        }

        // One grid change notice for the whole build instead of one per cell.
        RedrawOffFor redrawOff(fg1);

        // Data rows run from 1 to rows() - 1; the total row is not added yet.
        const int dataRows = fg1.rows() - 1;
        for (int r = 1; r <= dataRows; ++r) {
            const QString name = fg1.text(r, kItemNameCol);

            // One price lookup and one sales statement per dish, so a day with n dishes runs 2n
            // statements after the main one.
            RecordSet price = m_chain.execute(priceSql(name));
            const DecimalNumber unitPrice = firstValue(price, QStringLiteral("Price1"));
            price.close();
            // Each pair's value column gets Price1 × quantity. For example, price 30 and 4
            // scrapped in column 8 puts 120 in column 9. Column 15's sum(PCAmt) is overwritten the
            // same way from column 14.
            for (const auto &pair : kPricedCols)
                fg1.setText(r, pair[1], (unitPrice * DecimalNumber::fromText(fg1.text(r, pair[0]))).toText());

            RecordSet sales =
                m_chain.execute(salesSql(m_request.dialect, m_orderSum, stores.sql, date, name));
            fg1.setText(r, kSalesAmtCol, firstValue(sales, QStringLiteral("TAmt")).toText());
            sales.close();

            progress.show(r, dataRows);
        }

        // The totals are added up exactly from the cells' decimal texts; a
        // grid without data rows keeps them empty.
        const int cols = fg1.cols();
        fg1.setRows(fg1.rows() + 1);
        const int total = fg1.rows() - 1;
        fg1.setText(total, 0, QStringLiteral("合計"));
        if (total > 1) {
            // columnTotal sums rows 1 to total - 1 of column c, so the total row is never counted
            // in itself.
            for (int c = 1; c < cols; ++c)
                fg1.setText(total, c, fg1.columnTotal(1, c, total - 1, c).toText());
        }

        // The loop runs through the total row, so that row is hidden too when all its figures are
        // 0. Column 0, the dish name, is not tested.
        for (int r = 1; r <= total; ++r) {
            bool allZero = true;
            for (int c = 1; c < cols && allZero; ++c)
                allZero = NumberText::cellValue(fg1.text(r, c)) == 0;
            fg1.setRowHidden(r, allZero);
        }

        // Clears the "資料整理中" status shown during the build.
        m_t.elaMsg.setCaption(QString());
        return true;
    } catch (...) {
        // Any exception is reported under this name, and the build ends without a report.
        ReportError(QStringLiteral("fmHOF0318_QryData"));
        return false;
    }
}

void SingleDayReport::printDocument(PreparedReport &report)
{
    const GridModel &fg1 = m_t.grid;
    ReportDocument &doc = report.document();
    const QColor yellow = vbColor(0x0000FFFF);

    StoreReportDocument::begin(report, m_request.letterhead, m_t.txtStoreList,
                               QStringLiteral("盤點日期：") +
                                   DateFieldShown(m_request.dateStyle, m_request.dateEText));
    const QString format = tableFormat();
    const QString caption = captionLine();
    StoreReportDocument::openTable(report, format, caption);
    QString line;

    ReportProgress progress(m_t.elaMsg);
    const int rows = fg1.rows();
    const int cols = fg1.cols();
    bool firstRow = true;
    // Rows hidden as all-zero are neither printed nor exported.
    for (int r = 1; r < rows; ++r) {
        if (fg1.rowHidden(r))
            continue;
        line.clear();
        // Only visible columns go into the line. Cells are joined by '|', and the final '|'
        // becomes ';', the same terminator tableFormat ends with.
        for (int c = 0; c < cols; ++c) {
            if (!fg1.colHidden(c))
                line += fg1.text(r, c) + QLatin1Char('|');
        }
        if (line.endsWith(QLatin1Char('|')))
            line.back() = QLatin1Char(';');
        // The first dish and the total row (the grid's last) are where a
        // reader starts.
        if (r == rows - 1 || std::exchange(firstRow, false))
            doc.markSection(fg1.text(r, kItemNameCol));
        // The same line feeds both the printed table and the export list, so the two always match
        // row for row.
        doc.addTable(format, caption, line, yellow, QColor(), true);
        report.AddFGLine(line);
        // Progress counts grid rows, hidden ones included, so the fill still reaches 100% when the
        // last rows are skipped.
        progress.show(r, rows - 1);
    }

    report.AddFGLine(QString());
    doc.setCurrentY(doc.currentY() + 200);
    doc.setFontSize(14);
    // rows - 1 is the total row that ScrapLossRate reads. For example, scrap amount 50 against
    // opening 400 plus received 600 gives floor(5000.5) / 1000 = 5, a rate of 5.
    line = ScrapLossRate::line(fg1, rows - 1, m_request.byAmount);
    doc.paragraph(line);
    report.AddFGLine(line);

    doc.endDoc();
}

bool SingleDayReport::produce()
{
    // The empty braces are the set-up step that StorePeriodReport uses to lay out fg1; this report
    // lays out nothing beforehand. The date is txtDateE converted to database form.
    return RunStoreReport(
        m_t.elaMsg, QStringLiteral("fmHOF0318_cmdPrint_Click"), {},
        [this] { return QryData(DBDateSave(m_request.dateStyle, m_request.dateEText)); },
        [this](PreparedReport &report) { printDocument(report); });
}

} // namespace hof
