/*
 * Fills a data-driven test's table with one row per date code and report, 8 codes times 5 reports,
 * 40 rows. Each row carries INI lines that set Calendar and DateSep, in the form writeIni takes as
 * extra. It also carries the begin and end dates as the code should show them, and the report's
 * batch name followed by any extra arguments.
 */
#include "DateCodeRows.h"

#include <QStringList>
#include <QTest>

namespace hof::test {

void addDateCodeRows()
{
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("begin"); // 2026/12/09
    QTest::addColumn<QString>("end");   // 2026/12/11
    QTest::addColumn<QStringList>("report");

    // Every entry shows the same two dates, 2026/12/09 and 2026/12/11. The last entry repeats
    // CC/MM/DD with "-" to check that the separator setting is applied.
    const struct
    {
        const char *code, *sep, *begin, *end;
    } codes[] = {
        {"CC/MM/DD", "/", "115/12/09", "115/12/11"},
        {"CCMMDD", "/", "1151209", "1151211"},
        {"YY/MM/DD", "/", "26/12/09", "26/12/11"},
        {"YYMMDD", "/", "261209", "261211"},
        {"YYYY/MM/DD", "/", "2026/12/09", "2026/12/11"},
        {"DD.MM.YYYY", "/", "09.12.2026", "11.12.2026"},
        // No day in the code: date fields show whole dates.
        {"YYYY/MM", "/", "2026/12/09", "2026/12/11"},
        {"CC/MM/DD", "-", "115-12-09", "115-12-11"},
    };
    const QStringList reports[] = {
        {QStringLiteral("single-day")},
        {QStringLiteral("store-period")},
        {QStringLiteral("gross-profit")},
        {QStringLiteral("production-usage"), QStringLiteral("--materials"), QStringLiteral("all")},
        {QStringLiteral("distribution-usage"), QStringLiteral("--materials"), QStringLiteral("all")},
    };
    for (const auto &c : codes) {
        for (const QStringList &report : reports) {
            // Row names such as "YYMMDD sep / gross-profit" stay distinct because the repeated
            // code has a different separator.
            QTest::addRow("%s sep %s %s", c.code, c.sep, qPrintable(report.first()))
                << QStringLiteral("Calendar=%1\r\nDateSep=%2\r\n")
                       .arg(QLatin1String(c.code), QLatin1String(c.sep))
                << QString::fromLatin1(c.begin) << QString::fromLatin1(c.end) << report;
        }
    }
}

} // namespace hof::test
