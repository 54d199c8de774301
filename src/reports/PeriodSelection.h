#pragma once

#include "common/UiService.h"
#include "reports/ReportRequest.h"
#include "reports/StoreSelection.h"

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

// Nothing when a check refused; its message has been shown in its own form.
std::optional<PeriodSelection> CheckPeriodSelection(const ReportRequest &request, const QString &dateB,
                                                    const QString &dateE, StatusTarget &elaMsg,
                                                    QString &txtStoreList);

} // namespace hof
