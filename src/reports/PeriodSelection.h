#pragma once

#include "foundation/UiService.h"
#include "reports/ReportRequest.h"
#include "reports/StoreSelection.h"

#include <initializer_list>
#include <optional>

namespace hof {

class StatusTarget;

// The store reports' message dialog: "訊息視窗", one "確定" button.
DialogMessage InfoDialog(const QString &text);

// What the period store reports check before their first statement, in
// order: both dates, the stores (also shown in txtStoreList), the categories.
struct PeriodSelection
{
    StoreList stores;
    QString types; // category numbers joined by ","
};

// The checks every store report starts with. The first: "請指定查詢日期"
// in a message box unless each date is one. The second: the chosen stores,
// also shown in txtStoreList; none: "請先指定分店代號或選擇全部的分店.." on
// the status bar and no value.
bool CheckQueryDates(std::initializer_list<QString> dates);
std::optional<StoreList> CheckStores(const ReportRequest &request, StatusTarget &elaMsg,
                                     QString &txtStoreList);

// Nothing when a check refused; its message has been shown in its own form.
// A period whose begin is after its end is refused after the dates are
// checked, with "日期區間的開始日大於結束日" on the status bar.
std::optional<PeriodSelection> CheckPeriodSelection(const ReportRequest &request, const QString &dateB,
                                                    const QString &dateE, StatusTarget &elaMsg,
                                                    QString &txtStoreList);

} // namespace hof
