#pragma once

#include "reports/ReportOutcome.h"
#include "reports/ReportRequest.h"

#include <QList>
#include <QString>

#include <functional>

namespace hof {

class DbConnection;
class GridModel;
class StatusTarget;

// What one build of any report is handed: the chain, the request, and the
// parts of the main window it writes into (the window passes its own, a
// batch run stand-ins). The window hooks are left empty without a window.
struct ReportBuild
{
    const DbConnection &chain;
    ReportRequest request;
    GridModel &grid; // the report's work grid
    StatusTarget &elaMsg;
    QString &txtStoreList;
    std::function<void(bool enabled)> enableWindow = {};
    std::function<void(bool busy)> windowCursor = {};
};

// One of the program's reports, as the window, the batch run and the tests
// know it. Adding a report is a row of reportKinds() and its builder.
struct ReportKind
{
    // The main window's work grids.
    enum class Grid { Fg1, Fg3, Fg4 };

    QString batchName;   // --batch REPORT
    QString caption;     // the button's caption
    QString button;      // the button's object name
    QString label;       // what a failure of the click is reported as
    Grid grid;           // the work grid the build fills
    bool needsMaterials; // reads the material page (用料分析): dates, materials, print choices
    bool headOfficeOnly; // offered only where head office's CustApp is RT
    // Shown modal, the main window disabled until the user leaves the
    // preview; the other reports' preview stays open beside the window.
    bool modalPreview;
    ReportOutcome (*build)(const ReportBuild &build);
    QString batchHelp; // what --help says of it after its caption, lines joined by "\n"

    // Lays out a fresh grid as the window's work grid of this report.
    void setUpWorkGrid(GridModel &grid) const;
};

// Every report, in the order the batch usage lists them.
const QList<ReportKind> &reportKinds();
// The report with that batch name; nullptr when there is none.
const ReportKind *findReportKind(const QString &batchName);
// The batch names, for usage messages: "a, b, c or d".
QString reportBatchNames();

} // namespace hof
