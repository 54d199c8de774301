#include "foundation/Clock.h"
#include "foundation/Config.h"
#include "foundation/ErrorReport.h"
#include "foundation/IniFile.h"
#include "foundation/TextCodec.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hof;
using namespace hof::test;

namespace {
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

enum class LogFolder { Writable, ReadOnly, Missing };

// Starts the program's logging in a child process whose LOG folder is in the
// given state, writes one run log line and one error record, and returns the
// child's exit status (77: the read-only folder could not be made here).
// Root writes anywhere, so for root the folder becomes a read-only tmpfs in
// the child's own mount namespace; anyone else gets a folder without write
// permission.
int logInChild(const TestInstall &install, LogFolder state)
{
    const QByteArray logDir = QFile::encodeName(install.logDir());
    if (state == LogFolder::Missing)
        QDir(install.logDir()).removeRecursively();
    if (state == LogFolder::ReadOnly && geteuid() != 0)
        ::chmod(logDir.constData(), 0555);
    const pid_t pid = fork();
    if (pid == 0) {
        if (state == LogFolder::ReadOnly && geteuid() == 0) {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", logDir.constData(), "tmpfs", MS_RDONLY, "size=16k") != 0)
                _exit(77);
        }
        LocalConfig config = install.config;
        InitGlobal(config);
        UseLocalConfig(&config);
        WriteLog(QStringLiteral("started"));
        LogError(QStringLiteral("InitGlobal"), Failure(53, QStringLiteral("File not found")));
        _exit(0);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    ::chmod(logDir.constData(), 0755);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

class tst_Config : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutConfigurationFile()
    {
        TestInstall install;
        RecordingUi ui;
        InitGlobal(install.config, QStringLiteral("IDPARAM.INI"));
        QCOMPARE(install.config.gsIniFile, install.binDir() + QStringLiteral("/../DAT/IDPARAM.INI"));
        QCOMPARE(install.config.gsLogFile, install.binDir() + QStringLiteral("/../LOG/HOF0318.LOG"));
        QCOMPARE(install.config.gsErrFile, install.binDir() + QStringLiteral("/../LOG/HOF0318.ERR"));
        QCOMPARE(install.config.gsCalendar, QStringLiteral("YYYY/MM/DD"));
        QCOMPARE(install.config.gsDateSep, QStringLiteral("/"));
        QCOMPARE(install.config.gsAmtFmt, QStringLiteral("#,##0"));
        QCOMPARE(install.config.gsCustName, QString());
        QCOMPARE(install.config.gsLogoFile, QString());
        QCOMPARE(install.config.gsPrintCheckLogo, QString());
        QCOMPARE(install.config.gsUserID, LogonName().left(20));
        QCOMPARE(QDir::currentPath(), QDir(install.binDir()).canonicalPath());
        QVERIFY(ui.shown.isEmpty());
    }

    void valuesAndDerivations()
    {
        TestInstall install;
        RecordingUi ui;
        const QString longUser = QString(25, QLatin1Char('u'));
        install.writeIni(QStringLiteral("[Other]\nCustName=wrong\n"
                                        "[param]\n"
                                        "custname = 好吃餐廳 \n"
                                        "CorpName=\"好吃股份有限公司\"\n"
                                        "Calendar=\n"
                                        "DateSep=-\n"
                                        "LogoFile=logo.bmp\n"
                                        "PrintCheckLogo=logo.bmp\n"
                                        "DefUserID=") +
                         longUser +
                         QStringLiteral("\n"
                                        "AmtFmt=#,##0.00\n"));
        InitGlobal(install.config);
        QCOMPARE(install.config.gsCustName, QStringLiteral("好吃餐廳"));
        QCOMPARE(install.config.gsCorpName, QStringLiteral("好吃股份有限公司"));
        QCOMPARE(install.config.gsCalendar, QStringLiteral("YYYY/MM/DD")); // empty value: default
        QCOMPARE(install.config.gsDateSep, QStringLiteral("-"));
        QCOMPARE(install.config.gsLogoFile, QStringLiteral("logo.bmp"));
        QCOMPARE(install.config.gsPrintCheckLogo, install.binDir() + QStringLiteral("/../DAT/logo.bmp"));
        QCOMPARE(install.config.gsUserID, longUser); // a configured id is used whole
        QCOMPARE(install.config.gsAmtFmt, QStringLiteral("#,##0.00"));
    }

    void folderArgumentPutsEverythingThere()
    {
        TestInstall install;
        InitGlobal(install.config, QStringLiteral("X.INI"), install.root());
        QCOMPARE(install.config.gsIniFile, install.root() + QStringLiteral("/X.INI"));
        QCOMPARE(install.config.gsLogFile, install.root() + QStringLiteral("/HOF0318.LOG"));
        QCOMPARE(install.config.gsErrFile, install.root() + QStringLiteral("/HOF0318.ERR"));
    }

    void iniValueIsCutAt255Characters()
    {
        const QString text = QStringLiteral("[PARAM]\nCustName=") + QString(300, QLatin1Char('x'));
        QCOMPARE(IniFile::valueFromText(text, QStringLiteral("PARAM"), QStringLiteral("CustName")).size(),
                 255);
        const QString chinese = QStringLiteral("[PARAM]\nCustName=") + QString(300, QChar(0x5E97));
        QCOMPARE(IniFile::valueFromText(chinese, QStringLiteral("PARAM"), QStringLiteral("CUSTNAME")),
                 QString(255, QChar(0x5E97)));
    }

    void iniLookups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString ini = QStringLiteral("; comment\r\n[PARAM]\r\nA=1\r\nB = two words \r\n;C=3\r\n"
                                           "[EMPTY]\r\n[Next]\r\nA=9\r\n");
        QTest::newRow("plain") << ini << "PARAM"
                               << "A"
                               << "1";
        QTest::newRow("section case") << ini << "param"
                                      << "a"
                                      << "1";
        QTest::newRow("blanks trimmed") << ini << "PARAM"
                                        << "B"
                                        << "two words";
        QTest::newRow("commented key") << ini << "PARAM"
                                       << "C"
                                       << "";
        QTest::newRow("missing key") << ini << "PARAM"
                                     << "Z"
                                     << "";
        QTest::newRow("missing section") << ini << "NONE"
                                         << "A"
                                         << "";
        QTest::newRow("later section") << ini << "Next"
                                       << "A"
                                       << "9";
    }
    void iniLookups()
    {
        QFETCH(QString, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(IniFile::valueFromText(text, section, key), expected);
    }

    void big5FileIsRead()
    {
        TestInstall install;
        writeBytes(install.iniPath(), QByteArray("[PARAM]\r\nCustName=") +
                                          TextCodec::toBig5(QStringLiteral("台北總店")) + QByteArray("\r\n"));
        QCOMPARE(ReadIni(install.iniPath(), QStringLiteral("PARAM"), QStringLiteral("CustName")),
                 QStringLiteral("台北總店"));
        QCOMPARE(ReadIni(install.root() + QStringLiteral("/missing.ini"), QStringLiteral("PARAM"),
                         QStringLiteral("CustName")),
                 QString());
    }

    void logTrimmingAtTheBoundary()
    {
        TestInstall install;
        writeBytes(install.config.gsLogFile, QByteArray(kLogTrimSize, 'x'));     // exactly 1,024,000: stays
        writeBytes(install.config.gsErrFile, QByteArray(kLogTrimSize + 1, 'x')); // one byte more: deleted
        InitGlobal(install.config);
        QCOMPARE(QFileInfo(install.config.gsLogFile).size(), kLogTrimSize);
        QVERIFY(!QFile::exists(install.config.gsErrFile));
    }

    // An installation whose LOG folder the user cannot write logs into the
    // user's state folder instead, under the same names, with the same
    // formats and the same trimming; any other installation never touches it.
    void logFolderFallback_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("xdgState"); // relative to the test root; "-" unset
        QTest::addColumn<QString>("expected"); // folder that gets the logs; empty: none
        QTest::newRow("writable LOG") << int(LogFolder::Writable) << "state"
                                      << "LOG";
        QTest::newRow("missing LOG") << int(LogFolder::Missing) << "state"
                                     << "";
        QTest::newRow("read-only LOG") << int(LogFolder::ReadOnly) << "state"
                                       << "state/hof-suite/LOG";
        QTest::newRow("read-only LOG, no XDG_STATE_HOME") << int(LogFolder::ReadOnly) << "-"
                                                          << "home/.local/state/hof-suite/LOG";
        QTest::newRow("read-only LOG, relative XDG_STATE_HOME")
            << int(LogFolder::ReadOnly) << "relative/state"
            << "home/.local/state/hof-suite/LOG";
    }
    void logFolderFallback()
    {
        QFETCH(int, state);
        QFETCH(QString, xdgState);
        QFETCH(QString, expected);
        TestInstall install;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldState = qgetenv("XDG_STATE_HOME");
        qputenv("HOME", QFile::encodeName(install.root() + QStringLiteral("/home")));
        if (xdgState == QLatin1String("-"))
            qunsetenv("XDG_STATE_HOME");
        else if (xdgState.startsWith(QLatin1String("relative")))
            qputenv("XDG_STATE_HOME", QFile::encodeName(xdgState));
        else
            qputenv("XDG_STATE_HOME", QFile::encodeName(install.root() + QLatin1Char('/') + xdgState));
        setClockForTesting(QDateTime(QDate(2000, 1, 31), QTime(14, 5, 9)));

        // Logs left in the user's state folder by earlier runs: an oversized
        // error log and a small run log.
        const QString stateLogs = install.root() + QStringLiteral("/state/hof-suite/LOG");
        QDir().mkpath(stateLogs);
        writeBytes(stateLogs + QStringLiteral("/HOF0318.LOG"), "earlier\r\n");
        writeBytes(stateLogs + QStringLiteral("/HOF0318.ERR"), QByteArray(kLogTrimSize + 1, 'x'));

        const int status = logInChild(install, LogFolder(state));
        setClockForTesting(QDateTime());
        qputenv("HOME", oldHome);
        if (oldState.isEmpty())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", oldState);
        if (status == 77)
            QSKIP("no private mount namespace here: cannot make a read-only LOG folder for root");
        QCOMPARE(status, 0);

        const QByteArray line = "2000-01-31 14:05:09 => started\r\n";
        const QByteArray record =
            QStringLiteral("**記錄時間 - 00/01/31, 14:05:09 \r\n處理程序: (InitGlobal)\r\n"
                           "執行錯誤, 代碼: 53\r\n訊息: \r\n     File not found\r\n\r\n")
                .toUtf8();
        const QString logs = expected.isEmpty() ? QString() : install.root() + QLatin1Char('/') + expected;
        if (expected == QLatin1String("LOG")) {
            QCOMPARE(TestInstall::readFile(install.logDir() + QStringLiteral("/HOF0318.LOG")), line);
            QCOMPARE(TestInstall::readFile(install.logDir() + QStringLiteral("/HOF0318.ERR")), record);
        }
        const QByteArray stateLog = TestInstall::readFile(stateLogs + QStringLiteral("/HOF0318.LOG"));
        const QByteArray stateErr = TestInstall::readFile(stateLogs + QStringLiteral("/HOF0318.ERR"));
        if (logs == stateLogs) {
            QCOMPARE(stateLog, QByteArray("earlier\r\n") + line); // appended
            QCOMPARE(stateErr, record);                           // trimmed, then written
        } else {
            QCOMPARE(stateLog, QByteArray("earlier\r\n"));
            QCOMPARE(stateErr.size(), kLogTrimSize + 1);
        }
        // A state folder the program made itself is the user's alone.
        const QString made = install.root() + QStringLiteral("/home/.local/state/hof-suite");
        if (logs.startsWith(made)) {
            QCOMPARE(TestInstall::readFile(logs + QStringLiteral("/HOF0318.LOG")), line);
            QCOMPARE(TestInstall::readFile(logs + QStringLiteral("/HOF0318.ERR")), record);
            QCOMPARE(QFileInfo(made).permissions() & 0x0077, QFile::Permissions());
        } else
            QVERIFY(!QFileInfo::exists(made));
    }

    void chkFileExist()
    {
        TestInstall install;
        QVERIFY(!ChkFileExist(install.binDir()));
        QVERIFY(ChkFileExist(QCoreApplication::applicationFilePath()));
        QVERIFY(!ChkFileExist(QString()));
        QVERIFY(!ChkFileExist(install.root() + QStringLiteral("/nothing")));
    }
};

QTEST_GUILESS_MAIN(tst_Config)
#include "tst_config.moc"
