#pragma once

#include <QString>

namespace hof {

class GridModel;
class StatusTarget;

// The parts of the main window a store report writes into: the hidden work
// grid fg1, the status bar elaMsg and the hidden text txtStoreList (the last
// chosen store ids, which the page header prints). The window passes its
// own; a batch run passes stand-ins.
struct ReportTargets
{
    GridModel &fg1;
    StatusTarget &elaMsg;
    QString &txtStoreList;
};

} // namespace hof
