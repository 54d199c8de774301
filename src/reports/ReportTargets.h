#pragma once

#include <QString>

#include <functional>

namespace hof {

class GridModel;
class StatusTarget;

// The parts of the main window a store report writes into: its hidden work
// grid (fg1 for the single-day and period reports, fg4 for the gross-profit
// report), the status bar elaMsg and the hidden text txtStoreList (the last
// chosen store ids, which the page header prints). The window passes its
// own; a batch run passes stand-ins.
struct ReportTargets
{
    GridModel &grid;
    StatusTarget &elaMsg;
    QString &txtStoreList;
};

// What the material usage analysis writes into: the work grid fg3, the
// status bar, and the window, which stays disabled while the analysis and
// its preview run (no window in a batch run: enableWindow left empty).
struct MaterialTargets
{
    GridModel &fg3;
    StatusTarget &elaMsg;
    std::function<void(bool enabled)> enableWindow;
};

} // namespace hof
