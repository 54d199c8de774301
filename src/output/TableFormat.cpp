/*
 * Parses the first row of a table format into column specs, running total width and column edges.
 */
#include "output/TableFormat.h"

#include <QStringList>

namespace hof {

TableFormat TableFormat::parse(const QString &text, QChar colSep, QChar rowSep)
{
    TableFormat fmt;
    QString body = text;
    // Trailing row separators go first, so a format ending in one keeps its first row whole.
    while (!body.isEmpty() && body.endsWith(rowSep))
        body.chop(1);
    const qsizetype rs = body.indexOf(rowSep);
    if (rs >= 0)
        body.truncate(rs);
    const QStringList specs = body.split(colSep);
    fmt.edges.push_back(0);
    for (const QString &raw : specs) {
        Column spec;
        QString s = raw.trimmed();
        // Every leading non-digit is skipped and the last of <, > or ^ among them wins: "^x>900"
        // gives align '>' and width 900.
        while (!s.isEmpty() && !s.at(0).isDigit()) {
            const QChar c = s.at(0);
            if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('^'))
                spec.align = char(c.unicode());
            s.remove(0, 1);
        }
        bool ok = false;
        const int width = s.toInt(&ok);
        spec.width = ok && width > 0 ? width : 1440;
        fmt.cols.push_back(spec);
        fmt.width += spec.width;
        fmt.edges.push_back(fmt.width);
    }
    return fmt;
}

} // namespace hof
