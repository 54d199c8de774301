/*
 * Tests DispElaMsg, which shows a message on a StatusTarget in a fixed order: set the caption,
 * flood the bar to 100, pump events, beep, then flood back to 0. The flash lasts about 200 ms only
 * when the target is watched. JournalUi and JournalPanel append every call to one shared journal,
 * and the panel stamps the stopwatch when the flood goes on and off, so order and duration are
 * checked together. init resets this shared state before each test function. Other cases show that
 * a failure thrown by the panel ends the routine through a reported error, and that StderrStatus
 * writes its captions as lines to the file it was given.
 */
#include "foundation/Failure.h"
#include "foundation/StatusMessage.h"
#include "foundation/StderrStatus.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cstdio>

using namespace hof;
using namespace hof::test;

namespace {

// One journal for the panel and the screen service, so the order of
// caption, flood, event pump and beeps can be compared as one sequence.
QStringList journal;
// Started in init, so the flood times are milliseconds since the test began.
QElapsedTimer stopwatch;
// -1 means the flood has not been switched on (or off) in this test yet.
qint64 floodOnAt = -1;
qint64 floodOffAt = -1;

class JournalUi : public RecordingUi
{
public:
    // Calls the RecordingUi version first so its beep counter still counts, then logs to the
    // journal.
    void beep() override
    {
        RecordingUi::beep();
        journal << QStringLiteral("beep");
    }
    void processEvents() override
    {
        RecordingUi::processEvents();
        journal << QStringLiteral("events");
    }
};

class JournalPanel : public StatusTarget
{
public:
    void setCaption(const QString &caption) override
    {
        m_caption = caption;
        journal << QStringLiteral("caption:") + caption;
    }
    QString caption() const override { return m_caption; }
    // When failOnFlood is set it throws before changing flood, the time stamps or the journal, so
    // a failed call leaves no flood entry.
    void setFloodPercent(int percent) override
    {
        if (failOnFlood)
            throw Failure(91, QStringLiteral("Object variable not set"));
        flood = percent;
        (percent ? floodOnAt : floodOffAt) = stopwatch.elapsed();
        journal << QStringLiteral("flood:") + QString::number(percent);
    }
    // The result of watched decides whether DispElaMsg holds the flash for the 200 ms pause.
    bool watched() const override { return isWatched; }
    int flood = 0;
    bool failOnFlood = false;
    bool isWatched = true;

private:
    QString m_caption;
};

} // namespace

class tst_StatusMessage : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function, so journals and time stamps never carry over
    // between tests.
    void init()
    {
        journal.clear();
        floodOnAt = floodOffAt = -1;
        stopwatch.start();
    }

    void sequence_data()
    {
        QTest::addColumn<QVariant>("msg");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("caption");
        QTest::newRow("default two beeps")
            << QVariant(QStringLiteral("日期格式錯誤")) << 2 << QStringLiteral("日期格式錯誤");
        QTest::newRow("no beeps") << QVariant(QStringLiteral("列印中....")) << 0
                                  << QStringLiteral("列印中....");
        // With -3 the expected-beep loop adds nothing, and the ui count must be 0, as qMax(-3, 0)
        // gives.
        QTest::newRow("negative beeps") << QVariant(QStringLiteral("x")) << -3 << QStringLiteral("x");
        QTest::newRow("three beeps") << QVariant(QStringLiteral("x")) << 3 << QStringLiteral("x");
        // A non-text QVariant is shown through its text form, so 42 becomes "42".
        QTest::newRow("number shown as text") << QVariant(42) << 1 << QStringLiteral("42");
        // A null QVariant sets the caption to an empty string.
        QTest::newRow("null clears") << QVariant() << 0 << QString();
    }

    void sequence()
    {
        QFETCH(QVariant, msg);
        QFETCH(int, beeps);
        QFETCH(QString, caption);

        JournalUi ui;
        JournalPanel panel;
        // Rows asking for 2 beeps leave out the third argument, so the default is the one being
        // tested.
        if (beeps == 2)
            DispElaMsg(panel, msg); // the default every caller relies on
        else
            DispElaMsg(panel, msg, beeps);

        // The expected order is caption, flood on, event pump, then one entry per beep, then flood
        // off.
        QStringList expected{QStringLiteral("caption:") + caption, QStringLiteral("flood:100"),
                             QStringLiteral("events")};
        for (int i = 0; i < beeps; ++i)
            expected << QStringLiteral("beep");
        expected << QStringLiteral("flood:0");
        QCOMPARE(journal, expected);
        QCOMPARE(ui.beeps, qMax(beeps, 0));
        QCOMPARE(panel.caption(), caption);
        QCOMPARE(panel.flood, 0);
        // The flash lasts the 200 ms pause.
        QVERIFY2(floodOffAt - floodOnAt >= 195, qPrintable(QString::number(floodOffAt - floodOnAt)));
        // Nothing was shown through the ui, so no error was reported.
        QVERIFY(ui.shown.isEmpty());
    }

    // A bar nobody watches (a batch run's) gets the same caption, flash,
    // event pump and beeps, without holding the flash for the eye.
    void unwatchedBarSkipsThePause()
    {
        JournalUi ui;
        JournalPanel panel;
        panel.isWatched = false;
        DispElaMsg(panel, QStringLiteral("資料整理中, 請稍等..."));
        QCOMPARE(journal,
                 (QStringList{QStringLiteral("caption:資料整理中, 請稍等..."), QStringLiteral("flood:100"),
                              QStringLiteral("events"), QStringLiteral("beep"), QStringLiteral("beep"),
                              QStringLiteral("flood:0")}));
        // Unwatched, the time between flood on and flood off stays under the 195 ms that a watched
        // bar must reach.
        QVERIFY2(floodOffAt - floodOnAt < 195, qPrintable(QString::number(floodOffAt - floodOnAt)));
        // A default-built StderrStatus reports itself unwatched, so batch output never waits for
        // the pause.
        QVERIFY(!StderrStatus().watched());
    }

    void failureIsReportedAndEndsTheRoutine()
    {
        TestInstall install;
        JournalUi ui;
        JournalPanel panel;
        panel.failOnFlood = true;
        // The first setFloodPercent throws, right after the caption is set.
        DispElaMsg(panel, QStringLiteral("請輸入日期區間"));
        // The routine stops at the failing step: the one beep is ReportError's,
        // the message's own beeps and the pause never come.
        QCOMPARE(journal, (QStringList{QStringLiteral("caption:請輸入日期區間"), QStringLiteral("beep")}));
        // Exactly one message, whose text begins with the routine's name and the failure's code
        // 91, with lines separated by CR LF.
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY(
            ui.shown[0].text.startsWith(QStringLiteral("處理程序: (DispElaMsg)\r\n執行錯誤, 代碼: 91\r\n")));
        // The single beep belongs to the error report; the two default beeps of the message never
        // happen.
        QCOMPARE(ui.beeps, 1);
    }

    void stderrStatusWritesEachCaption()
    {
        // A temporary file stands in for stderr so the written text can be read back.
        std::FILE *f = std::tmpfile();
        QVERIFY(f);
        StderrStatus status(f);
        // Zero beeps; the caption set here is the first line expected in the file.
        DispElaMsg(status, QStringLiteral("資料整理中, 請稍等..."), 0);
        // Setting an empty caption writes no line, since the expected text holds only two lines.
        status.setCaption(QString());
        status.setCaption(QStringLiteral("列印中...."));
        QCOMPARE(status.caption(), QStringLiteral("列印中...."));
        // Rewinds to read the file from the start after the writes.
        std::rewind(f);
        char buf[256] = {};
        // Reads at most 255 bytes so the zeroed buffer always ends in a terminator; the length n
        // is passed on anyway.
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        QCOMPARE(QString::fromLocal8Bit(buf, qsizetype(n)),
                 QStringLiteral("資料整理中, 請稍等...\n列印中....\n"));
    }
};

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_StatusMessage)
#include "tst_statusmessage.moc"
