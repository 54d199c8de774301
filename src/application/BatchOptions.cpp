#include "application/BatchOptions.h"

#include "application/BatchOptionTable.h"
#include "reports/ReportKind.h"

namespace hof {

bool BatchOptions::requested(const QStringList &arguments)
{
    return arguments.size() > 1;
}

QString BatchOptions::helpText(const QString &program)
{
    return QStringLiteral(
               "Usage: %1 --batch REPORT [options]\n"
               "\n"
               "Runs one report of 分店產銷存日報表(預製生產) without showing any window and exits.\n"
               "Start-up reads the same configuration and connects to the same chain database\n"
               "as the program does; every message that would be shown is written to standard error.\n"
               "\n"
               "REPORT:\n")
               .arg(program) +
           BatchOptionTable::reportLines() + QStringLiteral("\nOptions:\n") +
           BatchOptionTable::helpLines(BatchOption::Section::Options) +
           QStringLiteral("\n"
                          "Unattended runs (no menu program; all three or none):\n") +
           BatchOptionTable::helpLines(BatchOption::Section::Unattended) +
           QStringLiteral(
               "\n"
               "Exit status: 0 the report was produced, 1 the report was refused or failed\n"
               "(for example 當日無資料, a database failure, the time limit), 2 a usage error.\n"
               "A report is produced whole or not at all: after any database failure no file is written.\n"
               "\n"
               "Environment: HOF_SQL_TRACE=FILE appends every statement sent to a database to FILE,\n"
               "one statement a line, with its duration in milliseconds.\n");
}

std::optional<BatchOptions> BatchOptions::parse(const QStringList &arguments, QString *error, bool *helpShown)
{
    *helpShown = false;
    BatchOptions o;
    QStringList seen;
    auto fail = [&](const QString &message) -> std::optional<BatchOptions> {
        *error = message;
        return std::nullopt;
    };

    for (int i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool inlineValue = false;
        if (name.startsWith(QLatin1String("--")) && name.contains(QLatin1Char('='))) {
            const qsizetype eq = name.indexOf(QLatin1Char('='));
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            *helpShown = true;
            *error = helpText(arguments.value(0, QStringLiteral("HOF0318")));
            return std::nullopt;
        }
        const BatchOption *option = BatchOptionTable::find(name);
        if (!option || !option->apply || (option->isFlag() && inlineValue)) {
            // A flag's value is harmless to repeat; any other is not.
            const bool flag = option && option->isFlag();
            return fail(QStringLiteral("unknown option: %1")
                            .arg(flag ? arguments[i] : BatchOptionTable::shownName(arguments[i])));
        }
        if (!option->isFlag()) {
            // An option given twice is more likely a slip than a wish.
            if (seen.contains(name))
                return fail(QStringLiteral("%1 is given more than once").arg(name));
            if (!inlineValue) {
                if (i + 1 >= arguments.size())
                    return fail(QStringLiteral("%1 needs a value").arg(name));
                value = arguments[++i];
            }
        }
        seen.append(name);
        if (const std::optional<QString> refused = option->apply(o, value))
            return fail(*refused);
    }
    if (!o.report)
        return fail(QStringLiteral("--batch REPORT is required (%1)").arg(reportBatchNames()));
    for (const BatchOptionRule &rule : BatchOptionTable::rules()) {
        if (const std::optional<QString> broken = rule.check(seen))
            return fail(*broken);
    }
    return o;
}

} // namespace hof
