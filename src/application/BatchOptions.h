#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace hof {

// The command line of a headless batch run:
//   HOF0318 --batch REPORT [--begin TEXT] [--end TEXT] [--stores all|ID,...]
//           [--types all|NO,...] [--basis amount|quantity] [--csv FILE]
//           [--xls FILE] [--pdf FILE] [--connect TEXT]
//           [--materials all|NO,...] [--print-select] [--print-detail]
struct BatchOptions
{
    enum class Report { SingleDay, StorePeriod, GrossProfit, ProductionUsage, DistributionUsage };

    Report report = Report::SingleDay;
    std::optional<QString> beginText; // as a user would type it; empty: the window's default
    std::optional<QString> endText;
    bool allStores = false;
    QStringList stores;
    bool allTypes = false;
    QStringList types;
    std::optional<bool> byAmount; // empty: the remembered choice
    bool allMaterials = false;    // material usage: every row of the material list marked
    QStringList materials;        // material usage: the material numbers marked
    bool printSelect = false;     // material usage: marked materials only
    bool printDetail = false;     // material usage: one line per contributing item
    QString csvFile;
    QString xlsFile;
    QString pdfFile;
    std::optional<QString> connect;

    // Exit statuses of a batch run.
    static constexpr int kProduced = 0;
    static constexpr int kRefused = 1;
    static constexpr int kUsage = 2;

    // True when the arguments ask for a batch run at all.
    static bool requested(const QStringList &arguments);
    // Parses the arguments (arguments[0] is the program). On a usage error
    // returns nothing and puts the message into *error; --help puts the help
    // text there and sets *helpShown.
    static std::optional<BatchOptions> parse(const QStringList &arguments, QString *error, bool *helpShown);
    static QString helpText(const QString &program);
};

} // namespace hof
