#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace hof {

struct ReportKind;

// The command line of a headless batch run, as the option table
// (BatchOptionTable) declares it: HOF0318 --batch REPORT [options].
struct BatchOptions
{
    const ReportKind *report = nullptr; // one of reportKinds()
    std::optional<QString> beginText;   // as a user would type it; empty: the window's default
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
    // The CSV's character set, instead of IDPARAM.INI's CsvCharset.
    std::optional<QString> csvCharset;
    QString xlsFile;
    QString xlsxFile;
    QString pdfFile;
    // The chain connection for this run: the text itself, a file holding
    // it (owner-only), or the name of an environment variable holding it.
    std::optional<QString> connect;
    QString connectFile;
    QString connectEnv;
    // Seconds the whole run may take; 0: no limit.
    int timeoutSeconds = 0;
    // An unattended run's own identity: user, group and menu database,
    // instead of the menu program's hand-over values.
    QString user;
    QString group;
    std::optional<QString> menuConnect;
    QString menuConnectFile;
    // The suite's application id, instead of the settings store's or the
    // identity file's.
    QString apid;
    // Progress lines on standard error even when it is no terminal.
    bool verbose = false;

    bool unattendedRights() const { return !user.isEmpty(); }

    // Exit statuses of a batch run.
    static constexpr int kProduced = 0;
    static constexpr int kRefused = 1;
    static constexpr int kUsage = 2;

    // The window is started only by the program name alone; any argument
    // at all makes the command a batch command (or a usage error), so a
    // mistyped batch command never opens a window by accident.
    static bool requested(const QStringList &arguments);
    // Parses the arguments (arguments[0] is the program). On a usage error
    // returns nothing and puts the message into *error; --help puts the help
    // text there and sets *helpShown.
    static std::optional<BatchOptions> parse(const QStringList &arguments, QString *error, bool *helpShown);
    static QString helpText(const QString &program);
};

} // namespace hof
