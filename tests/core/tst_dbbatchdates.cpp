// Test labels: db
// Batch dates typed in the display form of every calendar code, for every
// report (the dates left out: tst_dbbatchdefaultdates).
#include "BatchInstallation.h"
#include "DateCodeRows.h"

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
    // calendar code, and every report queries the day they name.
    void datesInTheDisplayFormOfEveryCode_data() { addDateCodeRows(); }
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
        const Run r = run(QStringList{QStringLiteral("--batch"), report.first(), QStringLiteral("--begin"),
                                      begin, QStringLiteral("--end"), end} +
                              rest,
                          trace);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString traced = readText(trace);
        QVERIFY2(traced.contains(QStringLiteral("'2026/12/11 00:00:00'")), qPrintable(traced.left(400)));
        if (!singleDay)
            QVERIFY2(traced.contains(QStringLiteral("'2026/12/09 00:00:00'")), qPrintable(traced.left(400)));
    }
};

QTEST_GUILESS_MAIN(tst_DbBatchDates)
#include "tst_dbbatchdates.moc"
