/*
 * Runs the checks the period store reports make before any statement, in order: the dates, the
 * stores, then the categories. Each refusal shows its own message in its own form (message box,
 * status bar or dialog) and returns nothing, so a caller only tests the result.
 */
#include "reports/PeriodSelection.h"

#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/StatusMessage.h"

namespace hof {

// The dialog keeps shortSize off and fills both button captions.
DialogMessage InfoDialog(const QString &text)
{
    DialogMessage m;
    m.message = text;
    m.title = QStringLiteral("訊息視窗");
    m.answerKind = QStringLiteral("N");
    m.okCaption = QStringLiteral("確定");
    m.cancelCaption = QStringLiteral("取消");
    m.shortSize = false;
    return m;
}

// Stops at the first empty or non-date text, showing a single message box; an empty list passes.
bool CheckQueryDates(std::initializer_list<QString> dates)
{
    for (const QString &date : dates) {
        if (date.isEmpty() || !IsDate(date)) {
            ui().messageBox(QStringLiteral("請指定查詢日期"), MsgButtons::Ok, MsgIcon::Exclamation,
                            appTitle());
            return false;
        }
    }
    return true;
}

std::optional<StoreList> CheckStores(const ReportRequest &request, StatusTarget &elaMsg,
                                     QString &txtStoreList)
{
    // txtStoreList is written only when at least one store is chosen; a refusal leaves it
    // unchanged.
    StoreList stores = StoreSelection::stores(request);
    if (stores.isEmpty()) {
        DispElaMsg(elaMsg, QStringLiteral("請先指定分店代號或選擇全部的分店.."));
        return std::nullopt;
    }
    txtStoreList = stores.display;
    return stores;
}

std::optional<PeriodSelection> CheckPeriodSelection(const ReportRequest &request, const QString &dateB,
                                                    const QString &dateE, StatusTarget &elaMsg,
                                                    QString &txtStoreList)
{
    if (!CheckQueryDates({dateB, dateE}))
        return std::nullopt;
    // A reversed period would print every store's opening stock as a loss:
    // refused as the material analyses refuse it. Both are database texts,
    // which sort as the days they name.
    if (dateB > dateE) {
        DispElaMsg(elaMsg, QStringLiteral("日期區間的開始日大於結束日"));
        return std::nullopt;
    }
    // The stores are checked only after both dates pass, so one click never shows two refusals.
    std::optional<StoreList> stores = CheckStores(request, elaMsg, txtStoreList);
    if (!stores)
        return std::nullopt;
    PeriodSelection selection;
    selection.stores = std::move(*stores);

    // Categories come last: a missing category is reported only once the dates and stores are
    // accepted.
    selection.types = StoreSelection::typeNumbers(request);
    if (selection.types.isEmpty()) {
        ui().dialogMessage(InfoDialog(QStringLiteral("請先點選要列印的菜式類別(可多選)..")));
        return std::nullopt;
    }
    return selection;
}

} // namespace hof
