// Test labels: db
// The user rights check on a menu database (SQLite file and PostgreSQL):
// hand-over values, the two lookups, every refusal, and which buttons the
// flags hide.
#include "database/DbSetup.h"
#include "database/MessageCatalogue.h"
#include "database/RightsCheck.h"
#include "demo/MenuDemoData.h"
#include "foundation/Failure.h"
#include "foundation/SettingsStore.h"
#include "foundation/TextCodec.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "TestEnv.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

// Separator the check puts between the connect failure text and the connection string, as every
// expected connect message below shows.
const QString kCrLf = QStringLiteral("\r\n");
// A null QVariant of type QString, so a column is written as SQL NULL rather than as an empty
// string; the "null" flag rows and O'Neil's password use it.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

// Expected texts come from the same demo list that Fixture writes into IDMSG.MDB, so comparisons
// follow the catalogue's contents; an id not in the list yields an empty string.
QString msgText(const QString &id)
{
    for (const auto &m : MenuDemoData::standardMessages()) {
        if (m.first == id)
            return m.second.toString();
    }
    return QString();
}

// Stores the three values the check reads under SYS/ID; tests call it again before each further
// successful SetRight, because a successful check clears them (see handOverIsTakenOnce).
void handOver(const QString &menu, const QString &grp, const QString &user)
{
    SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"),
                               menu);
    SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID"), grp);
    SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"), user);
}

// The "<missing>" default separates an absent key from one that was emptied; handOverIsTakenOnce
// expects empty strings, so the check keeps the keys with empty values.
QString stored(const char *key)
{
    return SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QString::fromLatin1(key),
                                     QStringLiteral("<missing>"));
}

} // namespace

// Each test builds its own Fixture, so no test or data row shares an open connection, catalogue or
// handed-over values with another.
class tst_DbRights : public QObject
{
    Q_OBJECT

    QString m_pgMenu; // connection string of the PostgreSQL menu database, empty without a server

    // A fresh installation with the standard catalogue open and a menu
    // database of the kind holding user U01 (group G1) and the given right
    // row for HOF0318 under application id ZM.
    struct Fixture
    {
        // Temporary installation whose config names the error log and whose bin and dat
        // directories hold the catalogue and the SQLite file.
        TestInstall install;
        // Records the message boxes the check shows; tests count them through ui.shown.
        RecordingUi ui;
        // The connection string handed over by default, in the form for the chosen backend.
        QString menu;
        // A fixed connection name, so only one Fixture may exist at a time; the destructor removes
        // it.
        QString connectionName = QStringLiteral("menu-fixture");
        // Names passed to hide, in call order, which is how the tests check which buttons the
        // flags hide.
        QStringList hidden;
        Session session; // the application id ZM; what the check learns
        // The lambda captures this, so a Fixture must not be copied or moved: the copy's hide
        // would still append to the original's list.
        HideControl hide = [this](const QString &name) { hidden.append(name); };

        Fixture(const tst_DbRights &test, const QString &kind)
        {
            // A zero pause keeps connection failures, such as the unreachable server rows, from
            // slowing the run.
            setConnectRetryPauseForTesting(0);
            // The catalogue file must exist before InitMsgDB opens it.
            MenuDemoData::writeMessageCatalogue(install.binDir() + QStringLiteral("/IDMSG.MDB"),
                                                MenuDemoData::standardMessages());
            InitMsgDB(install.config);
            // ZM matches the apId that right() writes, so a default right row is the one the check
            // finds.
            session.gsAPID = QStringLiteral("ZM");
            QSqlDatabase db;
            // The PostgreSQL branch uses m_pgMenu, which is set only when a server is reachable;
            // the data functions add postgresql rows only in that case.
            if (kind == QLatin1String("sqlite")) {
                const QString file = install.datDir() + QStringLiteral("/menu.db");
                menu = QStringLiteral("Provider=SQLite;Data Source=") + file;
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
                db.setDatabaseName(file);
            } else {
                const PgInfo pg = pgInfo();
                menu = test.m_pgMenu;
                db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
                db.setHostName(pg.host);
                db.setPort(pg.port);
                db.setUserName(pg.user);
                // The same database name initTestCase recreated and that m_pgMenu points to.
                db.setDatabaseName(QStringLiteral("hofrights"));
            }
            // Without the menu database no test can proceed, so the run is stopped rather than one
            // row failed.
            if (!db.open())
                qFatal("menu database: %s", qPrintable(db.lastError().text()));
            MenuDemoData::createMenuTables(db);
            MenuDemoData::addUser(db, QStringLiteral("U01"), QStringLiteral("pw"));
            // A user with a quote in the id and a NULL password, used by
            // programIdAndUserIdAreQuoted.
            MenuDemoData::addUser(db, QStringLiteral("O'Neil"), kNull);
            // Default hand-over: this menu database, group G1, user U01, matching right()'s
            // defaults.
            handOver(menu, QStringLiteral("G1"), QStringLiteral("U01"));
        }
        ~Fixture()
        {
            // The temporary handle from database() dies before removeDatabase runs, so no live
            // QSqlDatabase copy remains when the connection is removed.
            CloseMsgDB();
            QSqlDatabase::database(connectionName, false).close();
            QSqlDatabase::removeDatabase(connectionName);
        }
        // open=false, so asking for the handle never reopens a connection.
        QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }
        void addRight(const MenuRight &r) const { MenuDemoData::addRight(db(), r); }
        // With no arguments this is exactly the row the default hand-over and session accept;
        // flags stay unset unless a test sets them.
        static MenuRight right(const QString &grp = QStringLiteral("G1"),
                               const QString &prog = QStringLiteral("HOF0318"))
        {
            MenuRight r;
            r.grpId = grp;
            r.apId = QStringLiteral("ZM");
            r.progId = prog;
            return r;
        }
        // Reads the error log named in the installation config, decoded with the locale codec.
        QString errorLog() const
        {
            return TextCodec::fromLocale(TestInstall::readFile(install.config.gsErrFile));
        }
    };

private slots:
    void initTestCase()
    {
        // Cleared so a developer's setting cannot turn every check into the shortcut tested in
        // developmentEnvironment.
        qunsetenv("HOF_DEVENV");
        const PgInfo pg = pgInfo();
        // Without a server m_pgMenu stays empty and only SQLite rows run.
        if (!pg.valid())
            return;
        QString error;
        QVERIFY2(recreatePgDatabase(pg, QStringLiteral("hofrights"), &error), qPrintable(error));
        // The Fixture connects with the same host, port and user and an empty password.
        m_pgMenu =
            QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=hofrights;User ID=%3;Password=")
                .arg(pg.host)
                .arg(pg.port)
                .arg(pg.user);
    }

    void flags_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("rFlag");
        QTest::addColumn<QVariant>("pFlag");
        QTest::addColumn<bool>("mayRun");
        QTest::addColumn<bool>("printHidden");
        const QStringList kinds = pgInfo().valid()
                                      ? QStringList{QStringLiteral("sqlite"), QStringLiteral("postgresql")}
                                      : QStringList{QStringLiteral("sqlite")};
        for (const QString &kind : kinds) {
            // Prefixes each row name with the backend and puts the backend in the first column.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QLatin1String(name))) << kind;
            };
            const QVariant y = QStringLiteral("Y"), n = QStringLiteral("N");
            // Only an exact "N" in the run flag refuses: empty, null and "n" all still run; for
            // print, anything but an exact "Y" hides cmdPrint, so "y" hides it too.
            row("run Y, print Y") << y << y << true << false;
            row("run empty") << QVariant(QString()) << y << true << false;
            row("run null") << kNull << y << true << false;
            row("run lower-case n") << QVariant(QStringLiteral("n")) << y << true << false;
            row("run N refused") << n << y << false << false;
            row("print N") << y << n << true << true;
            row("print empty") << y << QVariant(QString()) << true << true;
            row("print null") << y << kNull << true << true;
            row("print lower-case y") << y << QVariant(QStringLiteral("y")) << true << true;
        }
    }
    void flags()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, rFlag);
        QFETCH(QVariant, pFlag);
        QFETCH(bool, mayRun);
        QFETCH(bool, printHidden);
        Fixture f(*this, kind);
        MenuRight r = Fixture::right();
        r.rFlag = rFlag;
        r.pFlag = pFlag;
        // An "N" add flag always hides cmdAddnew, which is why every expected list starts with it.
        r.aFlag = QStringLiteral("N");
        f.addRight(r);
        // Seeded so the test proves the check overwrites msg, emptying it on success.
        QString msg = QStringLiteral("left over");
        QCOMPARE(SetRight(f.session, QStringLiteral("HOF0318"), msg, f.hide), mayRun);
        // Neither granting nor refusing shows a message box.
        QCOMPARE(f.ui.shown.size(), 0);
        if (!mayRun) {
            QCOMPARE(msg, msgText(QStringLiteral("ErrorNoRunRight")));
            QCOMPARE(f.hidden, QStringList());
            return;
        }
        QCOMPARE(msg, QString());
        // The stored print flag is copied as text, so "y" stays "y" and a NULL becomes an empty
        // string.
        QCOMPARE(f.session.gsPFlag, pFlag.toString());
        QCOMPARE(f.session.gsAFlag, QStringLiteral("N"));
        QCOMPARE(f.session.gsUserID, QStringLiteral("U01"));
        QCOMPARE(f.session.gsGrpID, QStringLiteral("G1"));
        // The password is taken from the ID_User row of the handed-over user.
        QCOMPARE(f.session.gsUserPWD, QStringLiteral("pw"));
        QStringList expected{QStringLiteral("cmdAddnew")};
        if (printHidden)
            expected.append(QStringLiteral("cmdPrint"));
        QCOMPARE(f.hidden, expected);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        const QStringList kinds = pgInfo().valid()
                                      ? QStringList{QStringLiteral("sqlite"), QStringLiteral("postgresql")}
                                      : QStringList{QStringLiteral("sqlite")};
        for (const QString &kind : kinds) {
            for (const char *refusal :
                 {"no user", "other group", "other application", "other program", "no right table"})
                QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QLatin1String(refusal)))
                    << kind << QString::fromLatin1(refusal);
        }
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        Fixture f(*this, kind);
        QString expected;
        if (refusal == QLatin1String("no user")) {
            f.addRight(Fixture::right());
            // U02 has no ID_User row, so the user lookup finds nothing.
            handOver(f.menu, QStringLiteral("G1"), QStringLiteral("U02"));
            expected = msgText(QStringLiteral("ErrorNoUserRec"));
        } else if (refusal == QLatin1String("other group")) {
            // The only right row is for G2 while the user is handed over in G1.
            f.addRight(Fixture::right(QStringLiteral("G2")));
            expected = msgText(QStringLiteral("ErrorNoRightRec"));
        } else if (refusal == QLatin1String("other application")) {
            MenuRight r = Fixture::right();
            // ZZ differs from the session's ZM.
            r.apId = QStringLiteral("ZZ");
            f.addRight(r);
            expected = msgText(QStringLiteral("ErrorNoRightRec"));
        } else if (refusal == QLatin1String("other program")) {
            // A right for HOF0317 while HOF0318 is asked for.
            f.addRight(Fixture::right(QStringLiteral("G1"), QStringLiteral("HOF0317")));
            expected = msgText(QStringLiteral("ErrorNoRightRec"));
        } else {
            // Dropping the table makes the right lookup statement fail instead of returning no
            // rows.
            QSqlQuery(f.db()).exec(QStringLiteral("DROP TABLE ID_Right"));
        }
        QString msg = QStringLiteral("left over");
        QVERIFY(!SetRight(f.session, QStringLiteral("HOF0318"), msg, f.hide));
        // No button is hidden on any refusal.
        QCOMPARE(f.hidden, QStringList());
        if (refusal == QLatin1String("no right table")) {
            // A failing statement is reported with the check's label.
            QCOMPARE(msg, QString());
            QCOMPARE(f.ui.shown.size(), 1);
            // Instead of filling msg, a failing statement shows one box naming the check.
            HOF_VERIFY_CONTAINS(f.ui.shown[0].text, QStringLiteral("處理程序: (SetRight)"));
            return;
        }
        QCOMPARE(msg, expected);
        QCOMPARE(f.ui.shown.size(), 0);
    }

    void unreachableMenuDatabaseShowsItsOwnBox_data()
    {
        // menu is what is handed over; shownMenu is the form expected in the message.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("shownMenu");
        // With nothing handed over the message is the catalogue text, CRLF and nothing after it.
        QTest::newRow("nothing handed over") << QString() << QString();
        // Port 1 on localhost gives an unreachable server; the password must appear as *** in what
        // is shown.
        QTest::newRow("server down, password masked")
            << QStringLiteral(
                   "Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=m;User ID=u;Password=secret")
            << QStringLiteral(
                   "Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=m;User ID=u;Password=***");
    }
    void unreachableMenuDatabaseShowsItsOwnBox()
    {
        QFETCH(QString, menu);
        QFETCH(QString, shownMenu);
        Fixture f(*this, QStringLiteral("sqlite"));
        f.addRight(Fixture::right());
        // Replaces the Fixture's working hand-over with the row's connection string.
        handOver(menu, QStringLiteral("G1"), QStringLiteral("U01"));
        QString msg;
        QVERIFY(!SetRight(f.session, QStringLiteral("HOF0318"), msg, f.hide));
        // For the masked row: the Connect_IDMENU_Fail text, CRLF, then the string with
        // Password=***; msg and the box both carry it.
        const QString text = msgText(QStringLiteral("Connect_IDMENU_Fail")) + kCrLf + shownMenu;
        QCOMPARE(msg, text);
        QCOMPARE(f.ui.shown.size(), 1);
        QCOMPARE(f.ui.shown[0].text, text);
        QCOMPARE(f.ui.shown[0].icon, MsgIcon::Critical);
        // The log must record the connect failure without the password itself.
        HOF_VERIFY_LACKS(f.errorLog(), QStringLiteral("secret"));
        HOF_VERIFY_CONTAINS(f.errorLog(), QStringLiteral("ConnectADO:"));
    }

    void handOverIsTakenOnce()
    {
        Fixture f(*this, QStringLiteral("sqlite"));
        f.addRight(Fixture::right());
        QString msg;
        QVERIFY(SetRight(f.session, QStringLiteral("HOF0318"), msg, f.hide));
        // All three hand-over values read back empty rather than "<missing>".
        QCOMPARE(stored("IDMENUCNTSTR"), QString());
        QCOMPARE(stored("GrpID"), QString());
        QCOMPARE(stored("UserID"), QString());
        // The connection string moves from the settings into the session.
        QCOMPARE(f.session.gsMenuCntStr, f.menu);

        // A second start without the menu program cannot reach the menu database.
        QVERIFY(!SetRight(f.session, QStringLiteral("HOF0318"), msg, f.hide));
        // The second call sees an empty hand-over, giving the same message as the "nothing handed
        // over" row.
        QCOMPARE(msg, msgText(QStringLiteral("Connect_IDMENU_Fail")) + kCrLf);
        QCOMPARE(f.ui.shown.size(), 1);
    }

    void programIdAndUserIdAreQuoted()
    {
        Fixture f(*this, QStringLiteral("sqlite"));
        f.addRight(Fixture::right(QStringLiteral("G'1")));
        handOver(f.menu, QStringLiteral("G'1"), QStringLiteral("O'Neil"));
        const QString trace = f.install.root() + QStringLiteral("/trace.txt");
        // The trace file gets one line per statement, the SQL text in the first tab-separated
        // field; it is unset right after the call so later tests do not trace.
        qputenv("HOF_SQL_TRACE", QFile::encodeName(trace));
        QString msg;
        // A lower-case program id; the trace shows it upper-cased to HOF0318.
        const bool ok = SetRight(f.session, QStringLiteral("hof0318"), msg, f.hide);
        qunsetenv("HOF_SQL_TRACE");
        QVERIFY2(ok, qPrintable(msg));
        // The NULL password written through kNull arrives as an empty string.
        QCOMPARE(f.session.gsUserPWD, QString()); // null password
        const QStringList lines =
            QString::fromUtf8(TestInstall::readFile(trace)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exactly two statements: the user lookup, then the right lookup.
        QCOMPARE(lines.size(), 2);
        // Single quotes are doubled inside the literal, and two blanks precede Where.
        QCOMPARE(lines[0].section(QLatin1Char('\t'), 0, 0),
                 QStringLiteral("Select * from ID_User  Where UserID = 'O''Neil'"));
        QCOMPARE(lines[1].section(QLatin1Char('\t'), 0, 0),
                 QStringLiteral(
                     "Select * from ID_Right  Where GrpID = 'G''1' And APID = 'ZM' And ProgID = 'HOF0318'"));
    }

    void statementTexts()
    {
        // The statement builders are checked directly, without a database.
        QCOMPARE(UserLookupSql(QStringLiteral("U01")),
                 QStringLiteral("Select * from ID_User  Where UserID = 'U01'"));
        QCOMPARE(RightLookupSql(QStringLiteral("G1"), QStringLiteral("ZM"), QStringLiteral("HOF0318")),
                 QStringLiteral(
                     "Select * from ID_Right  Where GrpID = 'G1' And APID = 'ZM' And ProgID = 'HOF0318'"));
        // The whole quoted program id is upper-cased, blanks trimmed by the quoting.
        QCOMPARE(RightLookupSql(QStringLiteral("g1"), QStringLiteral("zm"), QStringLiteral(" hof0318x ")),
                 QStringLiteral(
                     "Select * from ID_Right  Where GrpID = 'g1' And APID = 'zm' And ProgID = 'HOF0318X'"));
    }

    void allFlagsNHidesEveryNamedButtonInOrder()
    {
        Fixture f(*this, QStringLiteral("sqlite"));
        MenuRight r = Fixture::right();
        // All five flags N; the expected list below shows six buttons hidden, in a fixed order.
        r.aFlag = r.dFlag = r.uFlag = r.qFlag = r.pFlag = QStringLiteral("N");
        f.addRight(r);
        // A window that has only cmdPrint: the others are passed over.
        QStringList hiddenOnWindow;
        // Throws for every name but cmdPrint; SetRight is expected to pass over those failures,
        // still succeed and show no box.
        const HideControl window = [&](const QString &name) {
            if (name != QLatin1String("cmdPrint"))
                throw Failure(730, QStringLiteral("Control not found: ") + name);
            hiddenOnWindow.append(name);
        };
        QString msg;
        QVERIFY(SetRight(f.session, QStringLiteral("HOF0318"), msg, window));
        QCOMPARE(hiddenOnWindow, QStringList{QStringLiteral("cmdPrint")});
        QCOMPARE(f.ui.shown.size(), 0);

        // Handed over again because the first success cleared the values.
        handOver(f.menu, QStringLiteral("G1"), QStringLiteral("U01"));
        QVERIFY(SetRight(f.session, QStringLiteral("HOF0318"), msg, f.hide));
        QCOMPARE(f.hidden, (QStringList{QStringLiteral("cmdAddnew"), QStringLiteral("cmdQuery"),
                                        QStringLiteral("cmdBrowse"), QStringLiteral("cmdUpdate"),
                                        QStringLiteral("cmdDelete"), QStringLiteral("cmdPrint")}));
        // The delete and update flags are copied into the session as stored.
        QCOMPARE(f.session.gsDFlag, QStringLiteral("N"));
        QCOMPARE(f.session.gsUFlag, QStringLiteral("N"));

        // Without a window nothing is hidden and the check still succeeds.
        handOver(f.menu, QStringLiteral("G1"), QStringLiteral("U01"));
        // Called without a hide function.
        QVERIFY(SetRight(f.session, QStringLiteral("HOF0318"), msg));
    }

    void developmentEnvironment()
    {
        Fixture f(*this, QStringLiteral("sqlite"));
        // Set after the Fixture and unset before any check, so a failing QVERIFY cannot return
        // with it still set.
        qputenv("HOF_DEVENV", "1");
        // Emptied first, so the Y values below prove the check sets them.
        f.session.gsAFlag = f.session.gsDFlag = f.session.gsUFlag = f.session.gsPFlag = QString();
        QString msg = QStringLiteral("left over");
        const bool ok = SetRight(f.session, QStringLiteral("HOF0318"), msg, f.hide);
        qunsetenv("HOF_DEVENV");
        QVERIFY(ok);
        QCOMPARE(msg, QString());
        // No right row was added, so a lookup would refuse; success with fixed IDKIT ids and a
        // fixed connection string comes from the shortcut alone.
        QCOMPARE(f.session.gsGrpID, QStringLiteral("IDKIT"));
        QCOMPARE(f.session.gsUserID, QStringLiteral("IDKIT"));
        QCOMPARE(f.session.gsMenuCntStr,
                 QStringLiteral(
                     "PROVIDER=SQLOLEDB;DATA SOURCE=(local);INITIAL CATALOG=ZOMAMENU;USER ID=SA;Password=;"));
        for (const QString *flag :
             {&f.session.gsAFlag, &f.session.gsDFlag, &f.session.gsUFlag, &f.session.gsPFlag})
            QCOMPARE(*flag, QStringLiteral("Y"));
        QCOMPARE(f.hidden, QStringList());
        QCOMPARE(f.ui.shown.size(), 0);
        // Nothing is cleared.
        QCOMPARE(stored("IDMENUCNTSTR"), f.menu);
        QCOMPARE(stored("UserID"), QStringLiteral("U01"));
    }

    void missingCatalogueLeavesOnlyWhatTheCheckAdds()
    {
        Fixture f(*this, QStringLiteral("sqlite"));
        CloseMsgDB();
        // An empty hand-over makes the check fail on connecting.
        handOver(QString(), QStringLiteral("G1"), QStringLiteral("U01"));
        QString msg;
        QVERIFY(!SetRight(f.session, QStringLiteral("HOF0318"), msg, f.hide));
        // With the catalogue closed, the message is only the CRLF the check adds, and the log
        // names the IDMSG label.
        QCOMPARE(msg, kCrLf);
        HOF_VERIFY_CONTAINS(f.errorLog(), QStringLiteral("處理程序: (IDMSG)"));
    }
};

// Runs the test class under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(tst_DbRights)
#include "tst_dbrights.moc"
