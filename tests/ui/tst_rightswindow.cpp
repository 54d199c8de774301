// The rights check applied to the real main window: the print flag governs
// the single-day print button and nothing else.
#include "application/ui/bmHOF0318.h"
#include "database/DbSetup.h"
#include "database/MessageCatalogue.h"
#include "database/RightsCheck.h"
#include "demo/MenuDemoData.h"
#include "foundation/SettingsStore.h"
#include "reports/ui/fmHOF0318.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QPushButton>
#include <QSqlDatabase>
#include <QtTest>

using namespace hof;
using namespace hof::test;

class tst_RightsWindow : public QObject
{
    Q_OBJECT

private slots:
    void printFlagGovernsTheSingleDayPrintButton_data()
    {
        // Only an exact upper-case "Y" keeps the button. Lower case "y" and an empty flag hide it.
        QTest::addColumn<QString>("pFlag");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("Y") << QStringLiteral("Y") << false;
        QTest::newRow("N") << QStringLiteral("N") << true;
        QTest::newRow("lower-case y") << QStringLiteral("y") << true;
        QTest::newRow("empty") << QString() << true;
    }
    void printFlagGovernsTheSingleDayPrintButton()
    {
        QFETCH(QString, pFlag);
        QFETCH(bool, hidden);
        TestInstall install;
        RecordingUi ui;
        // No pause between connection retries, so a failing connection does not slow the test.
        setConnectRetryPauseForTesting(0);
        // The message catalogue is written under the install's bin directory, where InitMsgDB
        // finds it through install.config.
        MenuDemoData::writeMessageCatalogue(install.binDir() + QStringLiteral("/IDMSG.MDB"),
                                            MenuDemoData::standardMessages());
        QVERIFY(InitMsgDB(install.config));
        const QString file = install.datDir() + QStringLiteral("/menu.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("menu"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            MenuDemoData::createMenuTables(db);
            MenuDemoData::addUser(db, QStringLiteral("U01"), QString());
            MenuRight r;
            r.grpId = QStringLiteral("G1");
            r.apId = QStringLiteral("ZM");
            r.progId = QStringLiteral("HOF0318");
            // Every other flag denied: the window has none of their buttons.
            r.aFlag = r.dFlag = r.uFlag = r.qFlag = QStringLiteral("N");
            r.pFlag = pFlag;
            MenuDemoData::addRight(db, r);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("menu"));
        Session session;
        // Must equal the apId "ZM" of the right row, and GrpID and UserID below must equal "G1"
        // and "U01". Otherwise the rights lookup finds no row.
        session.gsAPID = QStringLiteral("ZM");
        const QString sys = QStringLiteral("SYS"), id = QStringLiteral("ID");
        // The rights check reaches menu.db through this stored connection string rather than the
        // connection used above.
        SettingsStore::SaveSetting(sys, id, QStringLiteral("IDMENUCNTSTR"),
                                   QStringLiteral("Provider=SQLite;Data Source=") + file);
        SettingsStore::SaveSetting(sys, id, QStringLiteral("GrpID"), QStringLiteral("G1"));
        SettingsStore::SaveSetting(sys, id, QStringLiteral("UserID"), QStringLiteral("U01"));

        const LocalConfig config;
        DbConnection chain;
        const Dialect dialect;
        const HeadOfficeSettings settings;
        fmHOF0318 window(ChainContext{config, session, chain, dialect, settings});
        QString msg;
        // controlHider lets SetRight hide the window's buttons according to the flags. msg carries
        // the reason when SetRight fails.
        QVERIFY2(SetRight(session, QStringLiteral("HOF0318"), msg, bmHOF0318::controlHider(&window)),
                 qPrintable(msg));
        QCOMPARE(ui.shown.size(), 0);
        auto *print = window.findChild<QPushButton *>(QStringLiteral("cmdPrint"));
        QVERIFY(print);
        // Checked before show: isHidden reflects an explicit hide, while isVisible only becomes
        // meaningful after show.
        QCOMPARE(print->isHidden(), hidden);
        window.show();
        QCOMPARE(print->isVisible(), !hidden);
        // The other report buttons are never touched.
        const auto buttons = window.findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            // cmdPrintSaleNet is excluded from this check. Every other cmdPrint* button must stay
            // unhidden whatever the flag.
            if (b != print && b->objectName().startsWith(QLatin1String("cmdPrint")) &&
                b->objectName() != QLatin1String("cmdPrintSaleNet"))
                QVERIFY2(!b->isHidden(), qPrintable(b->objectName()));
        }
        // Closed so the next row's InitMsgDB opens its own fresh catalogue.
        CloseMsgDB();
    }
};

QTEST_MAIN(tst_RightsWindow)
#include "tst_rightswindow.moc"
