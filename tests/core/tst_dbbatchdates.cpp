// Test labels: db
// Batch dates typed in the display form of every calendar code, for every
// report.
#include "BatchInstallation.h"

#include <QFile>
#include <QScopeGuard>
#include <QtTest>

using namespace hof;
using namespace hof::test;

class tst_DbBatchDates : public QObject, public BatchInstallation
{
    Q_OBJECT

private slots:
    void initTestCase() { setUp(); }

    // Dates are given as the window shows them under the installation's
    // calendar code, and every report queries the day they name. Left out,
    // both dates are yesterday in that form, which must be accepted too.
    void datesInTheDisplayFormOfEveryCode_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("begin"); // 2026/12/09
        QTest::addColumn<QString>("end");   // 2026/12/11
        QTest::addColumn<QStringList>("report");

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
                QTest::addRow("%s sep %s %s", c.code, c.sep, qPrintable(report.first()))
                    << QStringLiteral("Calendar=%1\r\nDateSep=%2\r\n")
                           .arg(QLatin1String(c.code), QLatin1String(c.sep))
                    << QString::fromLatin1(c.begin) << QString::fromLatin1(c.end) << report;
            }
        }
    }

    void datesInTheDisplayFormOfEveryCode()
    {
        QFETCH(QString, calendar);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QStringList, report);
        writeIni(calendar);
        const auto restore = qScopeGuard([this] { writeIni(); });
        const QString trace = root() + QStringLiteral("/dates-trace.txt");
        const QStringList selection{QStringLiteral("--stores"), QStringLiteral("all"),
                                    QStringLiteral("--types"), QStringLiteral("all")};
        const QStringList rest = selection + report.mid(1);
        const bool singleDay = report.first() == QLatin1String("single-day");

        QFile::remove(trace);
        Run r = run(QStringList{QStringLiteral("--batch"), report.first(), QStringLiteral("--begin"), begin,
                                QStringLiteral("--end"), end} +
                        rest,
                    trace);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QString traced = readText(trace);
        QVERIFY2(traced.contains(QStringLiteral("'2026/12/11 00:00:00'")), qPrintable(traced.left(400)));
        if (!singleDay)
            QVERIFY2(traced.contains(QStringLiteral("'2026/12/09 00:00:00'")), qPrintable(traced.left(400)));

        // The default dates: there are no figures for them, but the day is
        // asked for.
        QFile::remove(trace);
        r = run(QStringList{QStringLiteral("--batch"), report.first()} + rest, trace);
        for (const char *refusal : {"請指定查詢日期", "日期區間的格式錯誤", "日期格式錯誤"})
            QVERIFY2(!r.err.contains(QString::fromUtf8(refusal)), qPrintable(r.err));
        traced = readText(trace);
        const QString yesterday = QLatin1Char('\'') +
                                  QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy/MM/dd")) +
                                  QStringLiteral(" 00:00:00'");
        QVERIFY2(traced.contains(yesterday), qPrintable(r.err + traced.left(400)));
    }
};

QTEST_GUILESS_MAIN(tst_DbBatchDates)
#include "tst_dbbatchdates.moc"
