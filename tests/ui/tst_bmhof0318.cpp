// The window program's entry procedure as a user starts it: a BIN/DAT/LOG
// installation with its configuration, catalogue, menu database and chain
// database, the hand-over values of the menu program, and the recording UI
// service in place of message boxes.
#include "application/Program.h"
#include "application/ui/bmHOF0318.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/MessageCatalogue.h"
#include "demo/DemoChain.h"
#include "demo/MenuDemoData.h"
#include "foundation/Clock.h"
#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/SettingsStore.h"
#include "foundation/Twips.h"
#include "foundation/ui/WindowHelpers.h"
#include "reports/ui/fmHOF0318.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

QString messageText(const char *id)
{
    for (const auto &m : MenuDemoData::standardMessages()) {
        if (m.first == QLatin1String(id))
            return m.second.toString();
    }
    return QString();
}

// What the program looked like when the main window's load step let window
// events run for the first time: by then every earlier step has run.
class StepProbe : public RecordingUi
{
public:
    const Program *program = nullptr; // the program under test, for its head-office settings
    struct Seen
    {
        bool chainOpen = false;
        QString stopText;
        QString userId;
        QString currentFolder;
        QString yesterday;
        bool windowVisible = false;
        bool printButtonHidden = false;
    };
    QList<Seen> seen;

    // The program ends here and now, as it does with the real service; the
    // entry procedure then returns from its event loop.
    void exitProgram(int status) override
    {
        RecordingUi::exitProgram(status);
        QCoreApplication::exit(status);
    }

    void processEvents() override
    {
        RecordingUi::processEvents();
        fmHOF0318 *w = bmHOF0318::mainWindow();
        if (!w || !seen.isEmpty())
            return;
        Seen s;
        s.chainOpen = program && program->gCnn.isOpen();
        s.stopText = LocalMsg(QStringLiteral("ProgStopRun"));
        s.userId = program ? program->session.gsUserID : QString();
        s.currentFolder = QDir::currentPath();
        s.yesterday = program ? program->settings.gsYesterday : QString();
        s.windowVisible = w->isVisible();
        s.printButtonHidden = w->cmdPrint()->isHidden();
        seen.append(s);
    }
};

} // namespace

class tst_bmHOF0318 : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<Program> m_program;

    // The program as main makes it (init makes a fresh one), placed in the
    // test installation.
    int runMain(UiService *ui)
    {
        m_program->config = m_install->config;
        UseLocalConfig(&m_program->config);
        return bmHOF0318::Main(*qApp, *m_program, ui);
    }

    QString menuFile() const { return m_install->datDir() + QStringLiteral("/menu.db"); }

    // The menu program's hand-over; the rights check clears it after reading.
    void handOver(const QString &group, const QString &chain) const
    {
        const QString sys = QStringLiteral("SYS"), id = QStringLiteral("ID");
        QVERIFY(SettingsStore::SaveSetting(sys, id, QStringLiteral("APID"), QStringLiteral("ZM")));
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"),
                                           QStringLiteral("ZM"), chain));
        QVERIFY(SettingsStore::SaveSetting(sys, id, QStringLiteral("IDMENUCNTSTR"),
                                           QStringLiteral("Provider=SQLite;Data Source=") + menuFile()));
        QVERIFY(SettingsStore::SaveSetting(sys, id, QStringLiteral("GrpID"), group));
        QVERIFY(SettingsStore::SaveSetting(sys, id, QStringLiteral("UserID"), QStringLiteral("T01")));
    }

    QString chainConnection() const
    {
        return QStringLiteral("Provider=SQLite;Data Source=") + m_install->datDir() +
               QStringLiteral("/chain.db");
    }

private slots:
    void initTestCase()
    {
        setConnectRetryPauseForTesting(0);
        qunsetenv("HOF_DEVENV");
    }

    void init()
    {
        m_program = std::make_unique<Program>();
        m_install = std::make_unique<TestInstall>();
        // A program id of its own: a HOF0318 the user runs on this machine
        // holds the HOF0318 lock.
        m_install->config.gsExeName = QStringLiteral("HOFMAIN%1").arg(QCoreApplication::applicationPid());
        // The configured catalogue name and user id show which steps ran
        // before which.
        m_install->writeIni(QStringLiteral("[PARAM]\nCustName=測試餐飲\nIDMSG=CAT.MDB\nDefUserID=INIUSER\n"));
        MenuDemoData::writeMessageCatalogue(m_install->binDir() + QStringLiteral("/CAT.MDB"),
                                            MenuDemoData::standardMessages());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(m_install->datDir() + QStringLiteral("/chain.db"));
            QVERIFY(db.open());
            DemoChainOptions o;
            o.stores = 4;
            o.items = 20;
            o.days = 2;
            DemoChain(o).generate(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("menu"));
            db.setDatabaseName(menuFile());
            QVERIFY(db.open());
            MenuDemoData::createMenuTables(db);
            MenuDemoData::addUser(db, QStringLiteral("T01"), QString());
            // G1 may run but not print; GN may not run.
            MenuRight r;
            r.grpId = QStringLiteral("G1");
            r.apId = QStringLiteral("ZM");
            r.progId = m_install->config.gsExeName.toUpper();
            r.pFlag = QStringLiteral("N");
            MenuDemoData::addRight(db, r);
            r.grpId = QStringLiteral("GN");
            r.rFlag = QStringLiteral("N");
            MenuDemoData::addRight(db, r);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("menu"));
    }

    void cleanup()
    {
        delete bmHOF0318::mainWindow();
        CloseMsgDB();
        if (m_program)
            m_program->gCnn.close();
        m_install.reset(); // the error reporter's configuration is its earlier one again
        m_program.reset();
    }

    // Every step in its place: the configuration before the catalogue (its
    // name comes from there), the catalogue, the connection and the
    // head-office settings before the window loads, the rights check between
    // creating the window and loading it, the placement after the load.
    void allStepsInOrder()
    {
        StepProbe ui;
        ui.program = m_program.get();
        handOver(QStringLiteral("G1"), chainConnection());
        struct
        {
            bool ran = false;
            QPoint pos;
            QPoint expectedPos;
            QString status;
            QString header;
            QString dateE;
        } running;
        // Looks at the window once the entry procedure has handed over to the
        // event loop, then closes it as a user would, answering yes to the
        // question. Should that never happen, the loop still ends.
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        connect(&poll, &QTimer::timeout, qApp, [&running, &waited] {
            fmHOF0318 *w = bmHOF0318::mainWindow();
            if (waited.elapsed() > 30000) {
                QCoreApplication::exit(99);
                return;
            }
            if (!w || QThread::currentThread()->loopLevel() == 0 || running.ran)
                return;
            running.ran = true;
            running.pos = w->pos();
            running.expectedPos =
                FormToBottomRightPos(QGuiApplication::primaryScreen()->availableGeometry(),
                                     w->frameGeometry().size(), Twips::toPixels(kScreenBottomStripTwips));
            running.status = w->lblStatus()->text();
            running.header = w->lblHead(2)->text();
            running.dateE = w->txtDateE()->text();
            w->close();
        });
        poll.start(20);

        const int status = runMain(&ui);

        QCOMPARE(status, 0);
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown[0].text, QStringLiteral("確定要離開嗎?"));
        QCOMPARE(ui.exitRequests, 1);
        QCOMPARE(ui.seen.size(), 1);
        const StepProbe::Seen &s = ui.seen.first();
        QCOMPARE(s.currentFolder, QDir(m_install->binDir()).canonicalPath());
        QCOMPARE(s.stopText, messageText("ProgStopRun"));
        QVERIFY(s.chainOpen);
        QCOMPARE(s.yesterday, DBDateDisp(DateStyle::of(m_program->config), currentDate().addDays(-1)));
        QCOMPARE(s.userId, QStringLiteral("T01"));
        QVERIFY(s.printButtonHidden);
        QVERIFY(s.windowVisible);

        QVERIFY(running.ran);
        QCOMPARE(running.status, QStringLiteral("T01"));
        QCOMPARE(running.header, QStringLiteral("營業日:") + s.yesterday);
        QCOMPARE(running.dateE, DateFieldText(DateStyle::of(m_program->config), currentDate().addDays(-1)));
        QCOMPARE(running.pos, running.expectedPos);
    }

    // A refused user sees one box, the reason and the stop text, and the
    // program ends without ever showing or loading its window.
    void refusedStartEndsBeforeTheWindowShows()
    {
        StepProbe ui;
        handOver(QStringLiteral("GN"), chainConnection());
        const int status = runMain(&ui);
        QCOMPARE(status, 1);
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown[0].icon, MsgIcon::Critical);
        QCOMPARE(ui.shown[0].title, m_install->config.gsExeName);
        QCOMPARE(ui.shown[0].text,
                 messageText("ErrorNoRunRight") + QStringLiteral("\r\n") + messageText("ProgStopRun"));
        QCOMPARE(ui.exitRequests, 1);
        QCOMPARE(ui.exitStatus, 1);
        QVERIFY(ui.seen.isEmpty()); // the load step never ran
        fmHOF0318 *w = bmHOF0318::mainWindow();
        QVERIFY(w);
        QVERIFY(!w->isVisible());
    }

    // When the connection cannot be made, its own box is the only one and
    // the program ends before any window exists.
    void connectionFailureEndsTheProgram_data()
    {
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("message");
        QTest::newRow("no connection string")
            << QString() << QStringLiteral("未設定連線字串!\r\n請系統管理人員檢查主選單系統設定");
        QTest::newRow("unreachable database")
            << QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u")
            << QStringLiteral("連線失敗!\r\n");
    }
    void connectionFailureEndsTheProgram()
    {
        QFETCH(QString, chain);
        QFETCH(QString, message);
        StepProbe ui;
        handOver(QStringLiteral("G1"), chain);
        const int status = runMain(&ui);
        QCOMPARE(status, 1);
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown[0].text.startsWith(message), qPrintable(ui.shown[0].text));
        QCOMPARE(ui.exitRequests, 1);
        QCOMPARE(ui.exitStatus, 1);
        QVERIFY(!bmHOF0318::mainWindow());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    // A missing catalogue shows its box first, before the connection's own:
    // the catalogue is opened before the connection.
    void catalogueBoxComesBeforeTheConnectionBox()
    {
        QVERIFY(QFile::remove(m_install->binDir() + QStringLiteral("/CAT.MDB")));
        StepProbe ui;
        handOver(QStringLiteral("G1"), QString());
        QCOMPARE(runMain(&ui), 1);
        QCOMPARE(ui.shown.size(), 2);
        QCOMPARE(ui.shown[0].text,
                 QStringLiteral("Error Open MSGDB:") + m_install->binDir() + QStringLiteral("/CAT.MDB"));
        QVERIFY(ui.shown[1].text.startsWith(QStringLiteral("未設定連線字串!")));
        QVERIFY(!bmHOF0318::mainWindow());
    }
};

QTEST_MAIN(tst_bmHOF0318)
#include "tst_bmhof0318.moc"
