#pragma once

#include <QStringList>
#include <optional>

namespace hof {

struct BatchOptions;
class Program;
struct LocalConfig;
struct ReportRequest;
struct RightsIdentity;
class RunDeadline;
class GridModel;

// A report without any window: the program's own start-up, the main window's
// lists loaded the same way, the selection taken from the command line, the
// same builder, then the export list as CSV and the document as PDF. Every
// message that would be shown goes to standard error.
class BatchRun
{
public:
    // Returns the exit status (BatchOptions::kProduced, kRefused, kUsage).
    static int run(Program &program, const QStringList &arguments);

    // The request as the window would fill it from its controls: the lists
    // as loaded, the rows named by the options marked (the material list
    // only for a report that reads it). On an id that is not in a list
    // returns false with the message in *error.
    static bool fillRequest(const LocalConfig &config, const BatchOptions &options, GridModel &fgStore,
                            GridModel &fgType, GridModel *fgMat, ReportRequest &request, QString *error);

private:
    // Start-up, rights, build and files, once the command line is read.
    static int produce(Program &program, const BatchOptions &options, const std::optional<QString> &connect,
                       const std::optional<RightsIdentity> &identity, const RunDeadline &deadline);
};

} // namespace hof
