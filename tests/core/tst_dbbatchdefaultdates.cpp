// Test labels: db
// Batch dates left out, under every calendar code, for every report: both
// are yesterday in the code's form, which must be accepted.
#include "BatchInstallation.h"
#include "DateCodeRows.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

using namespace hof;
using namespace hof::test;

class tst_DbBatchDefaultDates : public QObject, public BatchInstallation
{
    Q_OBJECT

private slots:
    void initTestCase() { setUp(); }

    void defaultDatesInEveryCode_data() { addDateCodeRows(); }
    void defaultDatesInEveryCode()
    {
        QFETCH(QString, calendar);
        QFETCH(QStringList, report);
        writeIni(calendar);
        const auto restore = qScopeGuard([this] { writeIni(); });
        const QString trace = root() + QStringLiteral("/dates-trace.txt");
        const QStringList selection{QStringLiteral("--stores"), QStringLiteral("all"),
                                    QStringLiteral("--types"), QStringLiteral("all")};
        const QStringList rest = selection + report.mid(1);

        // The default dates: there are no figures for them, but the day is
        // asked for.
        QFile::remove(trace);
        const Run r = run(QStringList{QStringLiteral("--batch"), report.first()} + rest, trace);
        for (const char *refusal : {"請指定查詢日期", "日期區間的格式錯誤", "日期格式錯誤"})
            QVERIFY2(!r.err.contains(QString::fromUtf8(refusal)), qPrintable(r.err));
        const QString traced = readText(trace);
        const QString yesterday = QLatin1Char('\'') +
                                  QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy/MM/dd")) +
                                  QStringLiteral(" 00:00:00'");
        QVERIFY2(traced.contains(yesterday), qPrintable(r.err + traced.left(400)));
    }
};

QTEST_GUILESS_MAIN(tst_DbBatchDefaultDates)
#include "tst_dbbatchdefaultdates.moc"
