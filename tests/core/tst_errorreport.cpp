/*
 * Checks the error reporters against a recording UI and a test install. ReportError and
 * ReportErrorAsk append a timestamped record to the error log and show the same text in a box.
 * LogError only appends. WriteLog appends timestamped lines to a log file. Each test makes a
 * TestInstall for the log paths and a RecordingUi that captures boxes, beeps and busy-cursor
 * changes, while init pins the clock so every timestamp is known. The reporters are called inside
 * catch blocks so they can pick up the exception being handled. Later tests cover a missing log
 * folder, a read-only log, escaped control characters, FailureScope counting and Wait.
 */
#include "foundation/Clock.h"
#include "foundation/ErrorReport.h"
#include "foundation/FailureScope.h"
#include "foundation/TextCodec.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <unistd.h>

using namespace hof;
using namespace hof::test;

class tst_ErrorReport : public QObject
{
    Q_OBJECT
private slots:
    // Every timestamp the reporters write comes from this fixed time, so the expected texts can
    // spell it out: 00/01/31, 14:05:09 in error records and 2000-01-31 14:05:09 in log lines.
    void init() { setClockForTesting(QDateTime(QDate(2000, 1, 31), QTime(14, 5, 9))); }
    // Passes an invalid QDateTime after each test so the pinned time is cleared before the next
    // one.
    void cleanup() { setClockForTesting(QDateTime()); }

    void reportErrorWritesRecordAndShowsBox()
    {
        TestInstall install;
        RecordingUi ui;
        // The busy cursor is turned on first so the last check can see that ReportError turned it
        // off.
        ui.setBusyCursor(true);
        try {
            throw Failure(53, QStringLiteral("File not found"));
        } catch (...) {
            // Called with no failure argument inside the catch, so it takes the Failure being
            // handled: number 53 and its message.
            ReportError(QStringLiteral("InitGlobal"));
        }
        const QByteArray expectedText = QStringLiteral("處理程序: (InitGlobal)\r\n"
                                                       "執行錯誤, 代碼: 53\r\n"
                                                       "訊息: \r\n"
                                                       "     File not found\r\n"
                                                       "\r\n")
                                            .toUtf8();
        // The file record is the shown text with a timestamp header in front; the box gets the
        // same text without the header.
        const QByteArray expectedRecord =
            QStringLiteral("**記錄時間 - 00/01/31, 14:05:09 \r\n").toUtf8() + expectedText;
        QCOMPARE(TestInstall::readFile(install.config.gsErrFile), expectedRecord);
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown[0].text.toUtf8(), expectedText);
        QCOMPARE(ui.shown[0].icon, MsgIcon::Exclamation);
        QCOMPARE(ui.shown[0].buttons, MsgButtons::Ok);
        QCOMPARE(ui.shown[0].title, QStringLiteral("HOF0318"));
        // One beep for the one reported error.
        QCOMPARE(ui.beeps, 1);
        QVERIFY(!ui.busyCursor());
    }

    void recordsAreAppended()
    {
        TestInstall install;
        RecordingUi ui;
        // The same failure is logged twice, so the file must hold two headers: records are
        // appended, never overwritten.
        for (int i = 0; i < 2; ++i) {
            try {
                throw Failure(-2147217865, QStringLiteral("Invalid object name 'X'."));
            } catch (...) {
                LogError(QStringLiteral("getParamValue"));
            }
        }
        const QString log = QString::fromUtf8(TestInstall::readFile(install.config.gsErrFile));
        QCOMPARE(log.count(QStringLiteral("**記錄時間 - ")), 2);
        HOF_VERIFY_CONTAINS(log, QStringLiteral("執行錯誤, 代碼: -2147217865\r\n"));
        // LogError shows nothing, never beeps and leaves the pointer alone.
        QVERIFY(ui.shown.isEmpty());
        QCOMPARE(ui.beeps, 0);
        QVERIFY(ui.busyChanges.isEmpty());
    }

    void otherExceptionsAreFailuresToo()
    {
        TestInstall install;
        RecordingUi ui;
        try {
            throw std::runtime_error("boom");
        } catch (...) {
            // An exception that is not a Failure is still reported, with its what() text as the
            // message, and the asking variant answers vbOK here.
            QCOMPARE(ReportErrorAsk(QStringLiteral("X")), vbOK);
        }
        HOF_VERIFY_CONTAINS(ui.shown.value(0).text, QStringLiteral("     boom\r\n"));
    }

    void missingLogFolderStillShowsTheBox()
    {
        TestInstall install;
        // Without the log folder the record cannot be written, yet the box must still appear and
        // the folder must not be recreated.
        QVERIFY(QDir(install.logDir()).removeRecursively());
        RecordingUi ui;
        try {
            throw Failure(5, QStringLiteral("x"));
        } catch (...) {
            ReportError(QStringLiteral("Somewhere"));
        }
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY(!QFile::exists(install.config.gsErrFile));
        QVERIFY(!QDir(install.logDir()).exists()); // the program never creates its folders
    }

    void readOnlyLogIsNotAFailure()
    {
        // A root process ignores the read-only bit, so the write would succeed and the size check
        // below would fail.
        if (geteuid() == 0)
            QSKIP("root writes to read-only files");
        TestInstall install;
        QFile f(install.config.gsErrFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The empty log is made read-only; after the report it must still be empty, and the box
        // must still be shown.
        QFile::setPermissions(install.config.gsErrFile, QFile::ReadOwner);
        RecordingUi ui;
        try {
            throw Failure(5, QStringLiteral("x"));
        } catch (...) {
            ReportError(QStringLiteral("Somewhere"));
        }
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(QFileInfo(install.config.gsErrFile).size(), 0);
    }

    void writeLogLines()
    {
        TestInstall install;
        RecordingUi ui;
        // Each line is the timestamp, " => ", the text and CRLF, and Chinese text is written as
        // UTF-8.
        WriteLog(QStringLiteral("Retry count = 1"));
        WriteLog(QStringLiteral("分店"));
        QCOMPARE(TestInstall::readFile(install.config.gsLogFile),
                 QStringLiteral("2000-01-31 14:05:09 => Retry count = 1\r\n"
                                "2000-01-31 14:05:09 => 分店\r\n")
                     .toUtf8());

        const QString other = install.root() + QStringLiteral("/other.log");
        // The second argument sends the line to another file; gsLogFile must still hold only its
        // two lines.
        WriteLog(QStringLiteral("elsewhere"), other);
        QCOMPARE(TestInstall::readFile(other), QByteArray("2000-01-31 14:05:09 => elsewhere\r\n"));
        QCOMPARE(TestInstall::readFile(install.config.gsLogFile).count('\n'), 2);
    }

    void writeLogFailureGoesToTheErrorLog()
    {
        TestInstall install;
        RecordingUi ui;
        // Writing into a missing folder fails; that failure is recorded under WriteLog in the
        // error log but no box is shown.
        WriteLog(QStringLiteral("lost"), install.root() + QStringLiteral("/no/such/folder/x.log"));
        const QString err = QString::fromUtf8(TestInstall::readFile(install.config.gsErrFile));
        HOF_VERIFY_CONTAINS(err, QStringLiteral("處理程序: (WriteLog)"));
        QVERIFY(ui.shown.isEmpty());
    }

    // Names and messages from the database carry terminal escapes into the
    // logs, which people read with cat and tail.
    void logsShowControlCharactersEscaped()
    {
        TestInstall install;
        RecordingUi ui;
        // ESC and BEL must reach the file as the escapes \x1B and \x07, while the tab stays a real
        // tab.
        WriteLog(QStringLiteral("store \x1b]0;owned\x07 done\tok"));
        try {
            throw Failure(5, QStringLiteral("no such table: S\x1b[2J"));
        } catch (...) {
            LogError(QStringLiteral("LoadFG"));
        }
        const QByteArray log = TestInstall::readFile(install.config.gsLogFile);
        const QByteArray err = TestInstall::readFile(install.config.gsErrFile);
        HOF_VERIFY_LACKS(log, '\x1b');
        HOF_VERIFY_LACKS(log, '\x07');
        QVERIFY2(log.contains("store \\x1B]0;owned\\x07 done\tok\r\n"), log.constData());
        HOF_VERIFY_LACKS(err, '\x1b');
        QVERIFY2(err.contains("no such table: S\\x1B[2J\r\n"), err.constData());
    }

    // A lost log line is recorded but is no failure of the work under way;
    // a failure the reporters take is counted, in every scope open at the
    // time and in none that has closed.
    void onlyRealFailuresAreCounted()
    {
        TestInstall install;
        RecordingUi ui;
        // outer stays open through every report below; earlier is opened and closed before any
        // report is made.
        FailureScope outer;
        {
            FailureScope earlier;
        }
        WriteLog(QStringLiteral("lost"), install.root() + QStringLiteral("/no/such/folder/x.log"));
        QCOMPARE(outer.count(), 0);
        // The Failure is passed as an argument here instead of being taken from a catch.
        LogError(QStringLiteral("x"), Failure(1, QStringLiteral("y")));
        int innerCount = 0;
        {
            FailureScope inner;
            ReportError(QStringLiteral("x"), Failure(1, QStringLiteral("y")));
            innerCount = inner.count();
        }
        QCOMPARE(innerCount, 1);
        // outer counts the LogError and the ReportError, 2 in all, and the failed WriteLog adds
        // nothing.
        QCOMPARE(outer.count(), 2);
        QVERIFY(outer.failed());
    }

    void waitSleepsWholeMilliseconds()
    {
        QElapsedTimer t;
        t.start();
        // 0.05 seconds is 50 ms, so the timer must show at least 50.
        Wait(0.05);
        QVERIFY(t.elapsed() >= 50);
        t.restart();
        Wait(0.0004); // cut down to 0 ms
        // Under 20 ms leaves room for scheduling while still showing that no real sleep took
        // place.
        QVERIFY(t.elapsed() < 20);
    }

    void big5LocaleWritesBig5()
    {
        // Under a zh_TW.Big5 locale the logs are in Big5; the codec decides.
        const QByteArray big5 = TextCodec::toBig5(QStringLiteral("處理程序"));
        // The encoded bytes are compared one for one and must decode back to the same four
        // characters.
        QCOMPARE(big5, QByteArray("\xB3\x42\xB2\x7A\xB5\x7B\xA7\xC7"));
        QCOMPARE(TextCodec::fromBig5(big5), QStringLiteral("處理程序"));
    }
};

QTEST_GUILESS_MAIN(tst_ErrorReport)
#include "tst_errorreport.moc"
