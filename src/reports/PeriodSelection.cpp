#include "reports/PeriodSelection.h"

#include "app/Globals.h"
#include "common/DateText.h"
#include "common/StatusMessage.h"

namespace hof {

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

std::optional<PeriodSelection> CheckPeriodSelection(const ReportRequest &request, const QString &dateB,
                                                    const QString &dateE, StatusTarget &elaMsg,
                                                    QString &txtStoreList)
{
    if (dateB.isEmpty() || !IsDate(dateB) || dateE.isEmpty() || !IsDate(dateE)) {
        gsMsg = QStringLiteral("請指定查詢日期");
        ui().messageBox(gsMsg, MsgButtons::Ok, MsgIcon::Exclamation, appTitle());
        return std::nullopt;
    }

    PeriodSelection selection;
    selection.stores = StoreSelection::stores(request);
    if (selection.stores.isEmpty()) {
        gsMsg = QStringLiteral("請先指定分店代號或選擇全部的分店..");
        DispElaMsg(elaMsg, gsMsg);
        return std::nullopt;
    }
    txtStoreList = selection.stores.display;

    selection.types = StoreSelection::typeNumbers(request);
    if (selection.types.isEmpty()) {
        gsMsg = QStringLiteral("請先點選要列印的菜式類別(可多選)..");
        ui().dialogMessage(InfoDialog(gsMsg));
        return std::nullopt;
    }
    return selection;
}

} // namespace hof
