#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hof {

struct BatchOptions;

// The options whose values are secrets (connection strings, which may hold
// a password): blanked in the process list before any library starts, and
// never repeated in a message. Plain C storage: the blanking runs before
// any constructor.
inline constexpr const char *kSecretOptions[] = {"--connect", "--menu-connect"};

// One option of the batch command line: parsing, --help and (through
// --help) the manual page's check all read this.
struct BatchOption
{
    enum class Section { Options, Unattended };

    QString name;      // "--csv"
    QString valueName; // "FILE"; empty for a flag
    QString help;      // the help column, lines joined by "\n"
    Section section;
    // Takes the value (the flag's is empty) into the options; a usage
    // message when the value is refused.
    std::optional<QString> (*apply)(BatchOptions &options, const QString &value);

    bool isFlag() const { return valueName.isEmpty(); }
};

// Options that exclude each other, or go together (each member one option
// or alternatives of one: "--menu-connect (or --menu-connect-file)").
struct BatchOptionRule
{
    enum class Kind { Exclusive, Together };

    Kind kind;
    QList<QStringList> members;

    // The usage message when the given options break the rule; nothing
    // when they keep it.
    std::optional<QString> check(const QStringList &given) const;
};

// The batch command line, declared once.
class BatchOptionTable
{
public:
    static const QList<BatchOption> &options();
    static const QList<BatchOptionRule> &rules();
    // The option of that name (without any "=value"); nullptr when none.
    static const BatchOption *find(const QString &name);
    // How an argument is named in a message: a value typed after "=" is
    // never repeated, as it may be a mistyped secret.
    static QString shownName(const QString &argument);
    // The options part of --help: every option, a line of name and value
    // name and its help, by section.
    static QString helpLines(BatchOption::Section section);
    // The REPORT part of --help: every report's batch name, caption and help.
    static QString reportLines();
};

} // namespace hof
