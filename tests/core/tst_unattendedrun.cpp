// Batch runs of the real program without the suite's menu program, as cron
// starts them: who the run is (identity file, hand-over, options), the
// application id and where it comes from, and what a run says on standard
// error when it succeeds and when it does not.
#include "demo/MenuDemoData.h"

#include "ProgramCopy.h"
#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

// Gets the expected stderr text from the catalogue by message id, so the tests follow the
// catalogue's wording.
QString catalogueText(const char *id)
{
    return MenuDemoData::standardMessage(QString::fromLatin1(id));
}

// Arguments shared by every run: a single-day batch over all stores and all types. Rows append
// their own options after these.
const QStringList kDayReport = {QStringLiteral("--batch"),  QStringLiteral("single-day"),
                                QStringLiteral("--stores"), QStringLiteral("all"),
                                QStringLiteral("--types"),  QStringLiteral("all")};

} // namespace

class tst_UnattendedRun : public QObject
{
    Q_OBJECT

    // A locale whose character set lacks every Chinese character, compiled
    // for the runs that need one (LOCPATH); empty when it cannot be made.
    QTemporaryDir m_locales;
    // Holds the locale name only when localedef produced it; the row that needs it is skipped
    // while it is empty.
    QString m_latin1;

private slots:
    // QtTest runs this once, before any test function.
    void initTestCase()
    {
        QProcess localedef;
        // Compiles the en_US source with the ISO-8859-1 character set into the temporary
        // directory, for use through LOCPATH.
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
                         QStringLiteral("ISO-8859-1"),
                         m_locales.path() + QStringLiteral("/en_US.ISO-8859-1")});
        // Waits up to 60 s. Success is judged by whether the compiled locale exists, not by the
        // exit code.
        if (localedef.waitForFinished(60000) &&
            QFileInfo::exists(m_locales.path() + QStringLiteral("/en_US.ISO-8859-1")))
            m_latin1 = QStringLiteral("en_US.ISO-8859-1");
    }

    // Each row is one installation: an identity file (empty: none), the
    // store's application id, a waiting hand-over for group (empty: none),
    // options, and what the run must end with.
    void whoRuns_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<bool>("othersRead");
        QTest::addColumn<QString>("storedApid");
        QTest::addColumn<QString>("handOverGroup");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // The said column is a substring that stderr must contain; an empty value means stderr
        // must be empty.
        QTest::addColumn<QString>("said"); // in stderr; empty: stderr empty

        // @MENU@ is replaced in whoRuns by the copy's menu connection string.
        const QString menu = QStringLiteral("MenuConnect=@MENU@\n");
        const QString t01 = QStringLiteral("User=T01\nGroup=G1\n");
        QTest::newRow("identity file") << t01 + QStringLiteral("Application=ZM\n") + menu << false
                                       << QString() << QString() << QStringList() << 0 << QString();
        // MenuConnectFile names the menu.connect file that whoRuns writes next to the program.
        QTest::newRow("identity file, menu connection in a file of its own")
            << t01 + QStringLiteral("Application=ZM\nMenuConnectFile=menu.connect\n") << false << QString()
            << QString() << QStringList() << 0 << QString();
        // The identity has no Application, so the id must come from the store's SYS, ID, APID
        // value.
        QTest::newRow("identity file, application id from the store")
            << t01 + menu << false << QStringLiteral("ZM") << QString() << QStringList() << 0 << QString();
        // --apid supplies the id on the command line when the identity has none.
        QTest::newRow("--apid over an identity without one")
            << t01 + menu << false << QString() << QString()
            << QStringList{QStringLiteral("--apid"), QStringLiteral("ZM")} << 0 << QString();
        // The identity names a user the menu database does not know: only
        // the hand-over's user can pass.
        QTest::newRow("a waiting hand-over wins")
            << QStringLiteral("User=NOBODY\nGroup=G9\nApplication=ZM\n") + menu << false << QString()
            << QStringLiteral("G1") << QStringList() << 0 << QString();
        // The identity on its own would pass, as the first row shows, but the waiting hand-over
        // for group GX is used instead and refused.
        QTest::newRow("a waiting hand-over wins, also to refuse")
            << t01 + QStringLiteral("Application=ZM\n") + menu << false << QString() << QStringLiteral("GX")
            << QStringList() << 1 << catalogueText("ErrorNoRightRec");
        // No Application, no stored id and no --apid, so the run must stop at exit code 1.
        QTest::newRow("no application id beside an identity")
            << t01 + menu << false << QString() << QString() << QStringList() << 1
            << QStringLiteral("未設定應用系統代號 (APID)!");
        // No identity file at all; user, group and connections come from options, and the message
        // starts listing the searched places with --apid.
        QTest::newRow("no application id, identity on the command line")
            << QString() << false << QString() << QString()
            << QStringList{QStringLiteral("--user"),
                           QStringLiteral("T01"),
                           QStringLiteral("--group"),
                           QStringLiteral("G1"),
                           QStringLiteral("--menu-connect-file"),
                           QStringLiteral("@MENUFILE@"),
                           QStringLiteral("--connect-file"),
                           QStringLiteral("@CHAINFILE@")}
            << 1 << QStringLiteral("已找過: 選項 --apid, ");
        // othersRead turns on the group-read and other-read bits of the identity file, which must
        // make the run fail.
        QTest::newRow("identity file others can read")
            << t01 + QStringLiteral("Application=ZM\n") + menu << true << QString() << QString()
            << QStringList() << 1 << QStringLiteral("其他使用者可以讀取此檔案");
        // The identity gives the menu connection both inline and as a file, which must be refused.
        QTest::newRow("both MenuConnect and MenuConnectFile")
            << t01 + QStringLiteral("Application=ZM\nMenuConnectFile=menu.connect\n") + menu << false
            << QString() << QString() << QStringList() << 1
            << QStringLiteral("MenuConnect 與 MenuConnectFile 只能有一個");
    }

    void whoRuns()
    {
        QFETCH(QString, identity);
        QFETCH(bool, othersRead);
        QFETCH(QString, storedApid);
        QFETCH(QString, handOverGroup);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        ProgramCopy copy;
        QVERIFY(copy.valid());
        // The files written here supply the paths that replace @MENUFILE@ and @CHAINFILE@ in the
        // command-line row.
        const QString menuFile = copy.writeFile(QStringLiteral("menu.connect"), copy.menuConnection());
        const QString chainFile = copy.writeFile(QStringLiteral("chain.connect"), copy.chainConnection());
        copy.writeFile(QStringLiteral("home/.config/hof-suite/menu.connect"), copy.menuConnection());
        // The store value is set only for rows that name one.
        if (!storedApid.isEmpty())
            copy.setSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"), storedApid);
        if (!handOverGroup.isEmpty())
            copy.handOver(handOverGroup);
        if (!identity.isEmpty()) {
            identity.replace(QStringLiteral("@MENU@"), copy.menuConnection());
            // With othersRead the file is readable by group and others; otherwise only the owner
            // may read and write it.
            copy.writeIdentity(identity, othersRead ? QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                    : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // The identity file's bytes are captured before the run, to compare after it.
        const QByteArray identityBefore = TestInstall::readFile(copy.identityFile());
        args.replaceInStrings(QStringLiteral("@MENUFILE@"), menuFile);
        args.replaceInStrings(QStringLiteral("@CHAINFILE@"), chainFile);
        // HOF_SQL_TRACE points the run at trace.sql, which is read afterwards to see which
        // statements were sent.
        const QString trace = copy.root() + QStringLiteral("/trace.sql");
        const QString pdf = copy.root() + QStringLiteral("/day.pdf");
        QProcessEnvironment env = copy.environment();
        env.insert(QStringLiteral("HOF_SQL_TRACE"), trace);

        // The shared day-report arguments come first, then the row's options, then the PDF target.
        const ProgramCopy::Run r =
            copy.run(kDayReport + args + QStringList{QStringLiteral("--pdf"), pdf}, env);
        const QString statements = QString::fromUtf8(TestInstall::readFile(trace));
        // On failure the message shows both the exit code and the whole stderr.
        QVERIFY2(r.exitCode == exitCode,
                 qPrintable(QStringLiteral("exit %1, stderr: %2").arg(r.exitCode).arg(r.err)));
        if (said.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(QStringLiteral("stderr: ") + r.err));
        else
            QVERIFY2(r.err.contains(said), qPrintable(QStringLiteral("stderr: ") + r.err));
        // A PDF must exist exactly when the run succeeded.
        QCOMPARE(QFileInfo::exists(pdf), exitCode == 0);

        // The identity file is only read; a hand-over is taken and cleared.
        QCOMPARE(TestInstall::readFile(copy.identityFile()), identityBefore);
        // After a hand-over, both its user and its menu connection must be empty in the store.
        if (!handOverGroup.isEmpty()) {
            QCOMPARE(copy.setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID")),
                     QString());
            QCOMPARE(
                copy.setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR")),
                QString());
        }
        // Without an application id the rights are not even looked up.
        if (said.startsWith(QStringLiteral("未設定應用系統代號")) ||
            said.startsWith(QStringLiteral("已找過")))
            QVERIFY2(!statements.contains(QStringLiteral("ID_Right")), qPrintable(statements));
    }

    // The message names every place an application id may come from.
    void missingApplicationIdNamesItsPlaces()
    {
        // The identity carries user, group and menu connection but no Application, and neither the
        // store nor the options give an id.
        ProgramCopy copy;
        QVERIFY(copy.valid());
        copy.writeIdentity(QStringLiteral("User=T01\nGroup=G1\nMenuConnect=") + copy.menuConnection());
        const ProgramCopy::Run r = copy.run(kDayReport);
        QCOMPARE(r.exitCode, 1);
        // Each place that is searched must appear in the message: the option, the store file with
        // its section and key, and the identity file with its key.
        for (const QString &place :
             {QStringLiteral("--apid"), copy.configDir() + QStringLiteral("/SYS.ini"),
              QStringLiteral("[ID] APID"), copy.identityFile(), QStringLiteral("[identity] Application")})
            QVERIFY2(r.err.contains(place), qPrintable(place + QStringLiteral(" not in: ") + r.err));
        // The run stops before checking rights, so the no-rights message must not appear.
        QVERIFY2(!r.err.contains(catalogueText("ErrorNoRightRec")), qPrintable(r.err));
    }

    // A run that succeeds says nothing (cron mails nothing), however bare its
    // environment: no progress lines, no Qt warning about XDG_RUNTIME_DIR.
    // --verbose brings the progress back; a failure and a warning are always
    // said.
    void stderrOnlyWhenThereIsNews_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("exitCode");
        // said lists substrings that stderr must contain; an empty list means stderr must be
        // empty.
        QTest::addColumn<QStringList>("said"); // empty: stderr must be empty

        // A plain success writing a CSV under a UTF-8 locale must leave stderr empty.
        QTest::newRow("success") << QStringList{QStringLiteral("--csv"), QStringLiteral("day.csv")}
                                 << QStringLiteral("C.UTF-8") << 0 << QStringList();
        QTest::newRow("success, --verbose")
            << QStringList{QStringLiteral("--verbose")} << QStringLiteral("C.UTF-8") << 0
            << QStringList{QStringLiteral("資料整理中, 請稍等..."), QStringLiteral("列印中....")};
        // "latin1" stands for the compiled ISO-8859-1 locale. Characters it lacks are written as
        // "?" in the CSV, and the run says so on stderr while still exiting 0.
        QTest::newRow("characters replaced in the CSV")
            << QStringList{QStringLiteral("--csv"), QStringLiteral("day.csv")} << QStringLiteral("latin1")
            << 0 << QStringList{QStringLiteral("\"?\"")};
        // An end date with no data makes the run exit 1 with the no-data message.
        QTest::newRow("no data for the day")
            << QStringList{QStringLiteral("--end"), QStringLiteral("2001/01/01")} << QStringLiteral("C.UTF-8")
            << 1 << QStringList{QStringLiteral("當日無資料")};
        // kDayReport already passes --stores, so repeating it is a usage error with exit code 2.
        QTest::newRow("usage error") << QStringList{QStringLiteral("--stores")} << QStringLiteral("C.UTF-8")
                                     << 2 << QStringList{QStringLiteral("--stores is given more than once")};
    }

    void stderrOnlyWhenThereIsNews()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, locale);
        QFETCH(int, exitCode);
        QFETCH(QStringList, said);

        ProgramCopy copy;
        QVERIFY(copy.valid());
        copy.writeIdentity(QStringLiteral("User=T01\nGroup=G1\nApplication=ZM\nMenuConnect=") +
                           copy.menuConnection());
        QProcessEnvironment env = copy.environment();
        // The latin1 row needs the compiled locale, so LOCPATH points at the temporary directory
        // and the real locale name is used.
        if (locale == QLatin1String("latin1")) {
            if (m_latin1.isEmpty())
                QSKIP("cannot compile en_US.ISO-8859-1 (localedef and the locales package are needed)");
            env.insert(QStringLiteral("LOCPATH"), m_locales.path());
            locale = m_latin1;
        }
        env.insert(QStringLiteral("LC_ALL"), locale);
        // The copy's environment must lack XDG_RUNTIME_DIR, so a successful run proves Qt's
        // warning about it is not printed.
        QVERIFY(!env.contains(QStringLiteral("XDG_RUNTIME_DIR")));
        const ProgramCopy::Run r = copy.run(kDayReport + args, env);
        QVERIFY2(r.exitCode == exitCode,
                 qPrintable(QStringLiteral("exit %1, stderr: %2").arg(r.exitCode).arg(r.err)));
        if (said.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(QStringLiteral("stderr: ") + r.err));
        // Every listed text must appear; this check also runs for rows with exit code 0, such as
        // --verbose.
        for (const QString &text : said)
            QVERIFY2(r.err.contains(text), qPrintable(text + QStringLiteral(" not in stderr: ") + r.err));
        // Qt's own notes come with --verbose only.
        if (!args.contains(QStringLiteral("--verbose")))
            QVERIFY2(!r.err.contains(QStringLiteral("QStandardPaths")), qPrintable(r.err));
    }
};

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_UnattendedRun)
#include "tst_unattendedrun.moc"
