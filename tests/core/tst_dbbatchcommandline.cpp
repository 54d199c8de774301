// Test labels: db
// The command line of the program as a user or a scheduler types it: usage
// errors and help, mistyped commands, output names, and the window started
// without a display or a second time.
#include "BatchInstallation.h"
#include "ContainsCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace hof;
using namespace hof::test;

// Each test starts the program as a child process through run(), runAs() or QProcess and judges it
// only by exit status, stdout, stderr and files left behind; every usage error below is expected
// to end with status 2.
class tst_DbBatchCommandLine : public QObject, public BatchInstallation
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test function, so the installation that setUp()
    // prepares is shared by every test in this class.
    void initTestCase() { setUp(); }

    // Each row pairs an argument list with a fragment that must appear in stderr; the rows go from
    // a missing report value, through bad option values, to ids that the selection lists do not
    // hold.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // --batch is the last word, so nothing follows it to be taken as its value.
        QTest::newRow("no report") << QStringList{QStringLiteral("--batch")}
                                   << QStringLiteral("--batch needs a value");
        QTest::newRow("unknown report") << QStringList{QStringLiteral("--batch"), QStringLiteral("weekly")}
                                        << QStringLiteral("unknown report: weekly");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                           QStringLiteral("--colour")}
            << QStringLiteral("unknown option: --colour");
        // --basis accepts only the two words named in the message; any other value is refused as a
        // usage error, not reported at run time.
        QTest::newRow("bad basis") << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                                                  QStringLiteral("--basis"), QStringLiteral("weight")}
                                   << QStringLiteral("--basis takes amount or quantity");
        // S001 comes first and passes, so the refusal must name NOPE itself; this shows the ids
        // are checked one by one, not only as a whole list.
        QTest::newRow("store not in list")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                           QStringLiteral("--stores"), QStringLiteral("S001,NOPE")}
            << QStringLiteral("store NOPE is not in the list");
        // Category ids are checked against their list for store-period too, after --stores all has
        // been accepted.
        QTest::newRow("category not in list")
            << QStringList{QStringLiteral("--batch"),  QStringLiteral("store-period"),
                           QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"),  QStringLiteral("999")}
            << QStringLiteral("category 999 is not in the list");
    }

    // contains() matches a fragment, so the program may add text around the message; on failure
    // the whole stderr is printed to show what was said instead.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // --help is not an error: it exits 0 and writes to stdout, not stderr, and a word missing from
    // the text is named in the failure.
    void help()
    {
        const Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        // Besides the options, the text must name the HOF_SQL_TRACE variable and an Exit status
        // section.
        for (const char *word :
             {"--batch REPORT", "single-day", "store-period", "--begin", "--end", "--stores", "--types",
              "--basis", "--csv", "--pdf", "--connect", "HOF_SQL_TRACE", "Exit status"})
            QVERIFY2(r.out.contains(QString::fromLatin1(word)), word);
    }

    // Each row is a slip a person or a scheduler script could make; each must end as a usage error
    // with the --help hint rather than start the window.
    void mistypedCommandsAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // A shared tail, so the single-dash and capital-B rows differ from a valid command only in
        // their first word.
        const QStringList day{QStringLiteral("single-day"), QStringLiteral("--stores"),
                              QStringLiteral("all")};
        // Option names are matched exactly: one dash or a capital letter makes an unknown option,
        // not another spelling of --batch.
        QTest::newRow("single dash") << (QStringList{QStringLiteral("-batch")} + day)
                                     << QStringLiteral("unknown option: -batch");
        QTest::newRow("capital B") << (QStringList{QStringLiteral("--Batch")} + day)
                                   << QStringLiteral("unknown option: --Batch");
        // Batch options given without --batch are refused with the missing option named, instead
        // of being ignored.
        QTest::newRow("options without --batch")
            << QStringList{QStringLiteral("--end"), QStringLiteral("2026/12/11"), QStringLiteral("--stores"),
                           QStringLiteral("all")}
            << QStringLiteral("--batch REPORT is required");
        // A report name with no --batch in front of it is treated as an unknown option, not as the
        // report.
        QTest::newRow("a bare word") << QStringList{QStringLiteral("single-day")}
                                     << QStringLiteral("unknown option: single-day");
        // A repeated option is refused even though both values are well-formed dates; the later
        // value does not silently win.
        QTest::newRow("option twice") << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                                                     QStringLiteral("--end"),   QStringLiteral("2026/12/10"),
                                                     QStringLiteral("--end"),   QStringLiteral("2026/12/11")}
                                      << QStringLiteral("--end is given more than once");
        // A zero --timeout is refused as a usage error.
        QTest::newRow("zero timeout") << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                                                     QStringLiteral("--timeout"), QStringLiteral("0")}
                                      << QStringLiteral("--timeout takes a whole number of seconds");
        // --connect and --connect-env are two sources for the connection string; naming both is
        // refused instead of one being picked.
        QTest::newRow("two connection sources")
            << QStringList{QStringLiteral("--batch"),       QStringLiteral("single-day"),
                           QStringLiteral("--connect"),     QStringLiteral("x=1"),
                           QStringLiteral("--connect-env"), QStringLiteral("HOFC")}
            << QStringLiteral("exclude each other");
        // The expected text ends in a newline, so the message may hold only the option name up to
        // the '=' and nothing of the value after it; the Sec9ret check below backs this up.
        QTest::newRow("misspelled connect with a password")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                           QStringLiteral("--conect=Provider=SQLite;Password=Sec9ret")}
            << QStringLiteral("unknown option: --conect\n");
        // --user given alone is refused; the message says it must come together with other
        // options.
        QTest::newRow("user without group and menu")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--user"),
                           QStringLiteral("T01")}
            << QStringLiteral("go together");
    }

    void mistypedCommandsAreUsageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // A window started by mistake would never end on this platform.
        const Run r = runAs(args, {}, 30000);
        // Every row is also checked for the hint to try --help, and no row's stderr may repeat the
        // password carried in the misspelled-connect row.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        HOF_VERIFY_CONTAINS(r.err, QStringLiteral("Try --help."));
        HOF_VERIFY_LACKS(r.err, QStringLiteral("Sec9ret"));
    }

    // Each row is shell text put after the batch arguments, so empty names and names that are not
    // UTF-8 reach the program as a shell passes them.
    void usageErrorsForOutputNames_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        // Through the shell, which can pass bytes that are not UTF-8.
        QTest::newRow("--csv empty") << QStringLiteral("--csv ''")
                                     << QStringLiteral("--csv needs a file name");
        QTest::newRow("--xls empty") << QStringLiteral("--xls ''")
                                     << QStringLiteral("--xls needs a file name");
        // The joined form with nothing after the '=' must be refused just like a separate empty
        // argument.
        QTest::newRow("--pdf= empty")
            << QStringLiteral("--pdf=") << QStringLiteral("--pdf needs a file name");
        // printf turns the octal escape \377 into the single byte 0xFF, which cannot start any
        // UTF-8 sequence; the row expects a refusal and an empty folder, not a file under a
        // mangled name.
        QTest::newRow("name not UTF-8") << QStringLiteral("--csv \"$(printf 'day\\377.csv')\"")
                                        << QStringLiteral("cannot be written in the locale's character set");
    }

    void usageErrorsForOutputNames()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        // A fresh folder for this run, passed to run() through m_workDir and cleared right after,
        // so the later tests in this class run without it.
        const QString folder = root() + QStringLiteral("/names");
        QVERIFY(QDir().mkpath(folder));
        m_workDir = folder;
        // /bin/sh runs exec "$0" "$@" followed by the row's words, with $0 set to program() and $@
        // to the batch arguments; for the --csv empty row the program receives --batch single-day
        // --stores all --types all --csv and one empty argument.
        const Run r =
            run({QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" ") + script, program(),
                 QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--stores"),
                 QStringLiteral("all"), QStringLiteral("--types"), QStringLiteral("all")},
                QString(), QStringLiteral("/bin/sh"));
        m_workDir.clear();
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Hidden entries are listed too, so a leftover temporary file fails the test just as a
        // report written under an empty or mangled name would.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // The refused store id is echoed back; an OSC title sequence inside it must reach the terminal
    // as visible hex escapes, never as raw ESC and BEL bytes.
    void controlCharactersAreShownEscaped()
    {
        // An escape sequence in a store id is echoed in the refusal.
        const Run store = run({QStringLiteral("--batch"), QStringLiteral("single-day"),
                               QStringLiteral("--stores"), QStringLiteral("S\x1b]0;x\x07")});
        QCOMPARE(store.exitCode, 2);
        HOF_VERIFY_LACKS(store.err, QLatin1Char('\x1b'));
        HOF_VERIFY_LACKS(store.err, QLatin1Char('\x07'));
        // The expected form writes ESC as \x1B with capitals and BEL as \x07, and keeps the
        // printable ]0;x between them as it was.
        QVERIFY2(store.err.contains(QStringLiteral("S\\x1B]0;x\\x07")), qPrintable(store.err));
    }

    // After handOver() the first run must get past the connection; a second run with the same
    // arguments and no new hand-over must end with status 1 and the connection message.
    void secondStartWithoutHandOverIsRefused()
    {
        handOver();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_HOME points Qt's per-user configuration lookups at root()/config instead of
        // the user's own folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        // HOF_DEVENV is removed so this run does not inherit it from the test's own environment.
        env.remove(QStringLiteral("HOF_DEVENV"));
        p.setProcessEnvironment(env);
        const QStringList args{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                               QStringLiteral("--end"),    QStringLiteral("2001/01/01"),
                               QStringLiteral("--stores"), QStringLiteral("all")};
        p.start(program(), args);
        // waitForFinished() returns false if the process has not ended within 120 s, which fails
        // the test instead of letting it hang.
        QVERIFY(p.waitForFinished(120000));
        // The first run must not print the message that the second run is expected to print.
        HOF_VERIFY_LACKS(QString::fromUtf8(p.readAllStandardError()),
                         QStringLiteral("無法連線主選單資料庫!"));
        // The values were taken by the first start.
        p.start(program(), args);
        QVERIFY(p.waitForFinished(120000));
        // Status 1, not the usage status 2: the command line is valid, and the start is refused at
        // run time.
        QCOMPARE(p.exitCode(), 1);
        HOF_VERIFY_CONTAINS(QString::fromUtf8(p.readAllStandardError()),
                            QStringLiteral("無法連線主選單資料庫!"));
    }

    void windowWithoutDisplayEndsWithOneLine()
    {
        // With no arguments the program starts its window; with no display it cannot open one, so
        // the run must end with status 2 and one stderr line that points to --batch.
        const Run r = runAs(
            {},
            [](QProcessEnvironment &env) {
                // Removing all three variables leaves Qt with no platform named and no X11 or
                // Wayland server to reach.
                env.remove(QStringLiteral("QT_QPA_PLATFORM"));
                env.remove(QStringLiteral("DISPLAY"));
                env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            },
            30000);
        QCOMPARE(r.exitCode, 2);
        // trimmed() drops the trailing newline, so zero remaining newlines means the error fits on
        // one line with nothing printed after it.
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY2(r.err.contains(QStringLiteral("--batch")), qPrintable(r.err));

        // A display that is named but does not answer: no core dump either.
        const Run named = runAs(
            {},
            [](QProcessEnvironment &env) {
                env.remove(QStringLiteral("QT_QPA_PLATFORM"));
                // A named display that no server is expected to answer, so the failure comes from
                // the connection attempt, not from a missing name.
                env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
                env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            },
            30000);
        QCOMPARE(named.exitCode, 2);
        // The program's own message must appear here, still on one line and still with status 2,
        // instead of a crash.
        QVERIFY2(named.err.contains(QStringLiteral("無法開啟視窗")), qPrintable(named.err));
        QCOMPARE(named.err.trimmed().count(QLatin1Char('\n')), 0);
    }

    void secondWindowInstanceEndsSilently()
    {
        // A copy under a name of its own: a HOF0318 the user happens to run
        // on this machine holds the HOF0318 lock and must not disturb this.
        const QString id = QStringLiteral("HOFSI%1").arg(QCoreApplication::applicationPid());
        // The process id gives the copy a name unique to this test run; QFile::copy() returns
        // false if the file already exists.
        const QString exe = root() + QStringLiteral("/BIN/") + id;
        QVERIFY(QFile::copy(program(), exe));
        // The run log is named after the copy's id, so only this copy's entries are measured.
        const QString runLog = root() + QStringLiteral("/LOG/") + id + QStringLiteral(".LOG");
        addRight(QStringLiteral("G1"), id, QStringLiteral("Y"), QStringLiteral("Y"));
        handOver();
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        // offscreen lets the first copy open its window without any display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted());
        // Give the first copy time to take its lock and open its window.
        QTest::qWait(1500);
        QCOMPARE(first.state(), QProcess::Running);
        // QFileInfo::size() is 0 for a file that does not exist yet, so a log the first copy has
        // not created still gives a valid baseline.
        const qint64 logBefore = QFileInfo(runLog).size();

        // With no arguments the second copy also tries to start its window, under the same name
        // and so against the same lock.
        const Run second = run({}, QString(), exe);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.out, QString());
        // Lines printed by Qt's QStandardPaths are stripped first; any other stderr text fails the
        // test.
        QCOMPARE(second.err.trimmed()
                     .remove(QRegularExpression(QStringLiteral("QStandardPaths:[^\n]*")))
                     .trimmed(),
                 QString());
        // An unchanged size shows the second copy added nothing to the run log.
        QCOMPARE(QFileInfo(runLog).size(), logBefore);
        QCOMPARE(first.state(), QProcess::Running);
        // kill() ends the first copy, which would otherwise stay open in its window after the
        // test, and waitForFinished() collects it.
        first.kill();
        first.waitForFinished();
    }
};

// The test itself needs no GUI; every window is opened by a child process.
QTEST_GUILESS_MAIN(tst_DbBatchCommandLine)
#include "tst_dbbatchcommandline.moc"
