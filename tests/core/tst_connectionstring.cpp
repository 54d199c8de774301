#include "database/ConnectionString.h"
#include "database/DbSetup.h"
#include "foundation/Failure.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace hof;

class TestConnectionString : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void translation_data();
    void translation();
    void failures_data();
    void failures();
    void providerAndDataSource_data();
    void providerAndDataSource();
    void valuesIgnoreCaseAndLastWins();

    void jetProviderOnSqliteFile();

    void masked_data();
    void masked();
    void maskedMessage_data();
    void maskedMessage();
    void quotedPasswordStaysWhole_data();
    void quotedPasswordStaysWhole();

    void encryptRoundTrip_data();
    void encryptRoundTrip();
    void encryptKnownValues();
    void encryptCodeWithoutCharacterFails();
    void pwdKeyFromConfiguration();

private:
    QTemporaryDir m_dir;
    QString m_sqlite; // an SQLite database file
    QString m_jet;    // a file that is not SQLite
};

void TestConnectionString::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sqlite = m_dir.filePath(QStringLiteral("chain.db"));
    QFile f(m_sqlite);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray page("SQLite format 3\0", 16);
    page.append(QByteArray(84, '\0'));
    f.write(page);
    f.close();
    m_jet = m_dir.filePath(QStringLiteral("IDMSG.MDB"));
    QFile j(m_jet);
    QVERIFY(j.open(QIODevice::WriteOnly));
    j.write(QByteArray("\0\1\0\0Standard Jet DB\0", 20));
    j.close();
}

void TestConnectionString::translation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("options");

    const QString ft = QStringLiteral("QODBC");
    const QString login = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=9");

    QTest::newRow("sqlite") << QStringLiteral("Provider=SQLite;Data Source=/srv/chain.db") << "QSQLITE"
                            << "/srv/chain.db" << QString() << -1 << QString() << QString()
                            << "QSQLITE_BUSY_TIMEOUT=9000";
    QTest::newRow("sqlite quoted path with semicolon")
        << QStringLiteral("provider=sqlite; data source = \"/srv/a;b.db\" ;") << "QSQLITE"
        << "/srv/a;b.db" << QString() << -1 << QString() << QString() << "QSQLITE_BUSY_TIMEOUT=9000";

    QTest::newRow("postgres odbc driver")
        << QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=db.chain;Port=5433;"
                          "Database=chain;Uid=hq;Pwd=s3;")
        << "QPSQL"
        << "chain"
        << "db.chain" << 5433 << "hq"
        << "s3"
        << "connect_timeout=9";
    QTest::newRow("postgres provider, ado names")
        << QStringLiteral("Provider=PostgreSQL OLE DB Provider;Data Source=10.0.0.5;Initial Catalog=chain;"
                          "User ID=hq;Password=\"a;b\"")
        << "QPSQL"
        << "chain"
        << "10.0.0.5" << -1 << "hq"
        << "a;b"
        << "connect_timeout=9";
    QTest::newRow("postgres host,port and appended password wins")
        << QStringLiteral("Driver={PostgreSQL ANSI};Host=(local),6543;dbname=c;User=u;Pwd=old;Password=new;")
        << "QPSQL"
        << "c"
        << "127.0.0.1" << 6543 << "u"
        << "new"
        << "connect_timeout=9";

    QTest::newRow("sql server")
        << QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Initial Catalog=Chain;"
                          "Data Source=10.1.1.2,1500;Password=pw")
        << ft << "DRIVER={FreeTDS};SERVER=10.1.1.2;PORT=1500;DATABASE=Chain;UID=sa;PWD=pw;TDS_Version=7.3"
        << QString() << -1 << QString() << QString() << login;
    QTest::newRow("sql server local, default port, braced password")
        << QStringLiteral(
               "Provider=SQLOLEDB;Data Source=(local);Initial Catalog=Chain;User ID=sa;Password=\"a;b}c\"")
        << ft << QString() << QString() << -1 << QString() << QString() << QString();
    QTest::newRow("sql server without login")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=.;Initial Catalog=Chain") << ft
        << "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1433;DATABASE=Chain;TDS_Version=7.3" << QString() << -1
        << QString() << QString() << login;

    QTest::newRow("odbc dsn")
        << QStringLiteral(
               "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ChainDSN;User ID=u;Password=p")
        << ft << "DSN=ChainDSN;UID=u;PWD=p;" << QString() << -1 << QString() << QString() << login;
    QTest::newRow("odbc driver keywords, no provider")
        << QStringLiteral("DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=u;PWD={x;y}") << ft
        << "DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=u;PWD={x;y};" << QString() << -1 << QString() << QString()
        << login;

    QTest::newRow("postgres through a dsn")
        << QStringLiteral("Provider=MSDASQL.1;DSN=PostgreSQL35W;UID=u;PWD=p") << ft
        << "DSN=PostgreSQL35W;UID=u;PWD=p;" << QString() << -1 << QString() << QString() << login;
    QTest::newRow("oracle through dsn")
        << QStringLiteral("Provider=MSDAORA.1;Data Source=ORCL;User ID=scott;Password=tiger") << ft
        << "DSN=ORCL;UID=scott;PWD=tiger;" << QString() << -1 << QString() << QString() << login;
}

void TestConnectionString::translation()
{
    QFETCH(QString, text);
    QFETCH(QString, driver);
    QFETCH(QString, database);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, options);

    const ConnectionString cs(text);
    QVERIFY2(cs.isValid(), qPrintable(cs.error()));
    DriverSettings s;
    try {
        s = cs.toDriver(9, 0);
    } catch (const Failure &f) {
        QFAIL(qPrintable(f.description()));
    }
    QCOMPARE(s.driver, driver);
    if (QByteArray(QTest::currentDataTag()) == "sql server local, default port, braced password") {
        QCOMPARE(s.databaseName, QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1433;DATABASE=Chain;"
                                                "UID=sa;PWD={a;b}}c};TDS_Version=7.3"));
        return;
    }
    QCOMPARE(s.databaseName, database);
    QCOMPARE(s.host, host);
    QCOMPARE(s.port, port);
    QCOMPARE(s.user, user);
    QCOMPARE(s.password, password);
    QCOMPARE(s.connectOptions, options);
}

void TestConnectionString::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty") << QString() << "empty";
    QTest::newRow("no equals") << QStringLiteral("Provider=SQLite;garbage") << "has no value";
    QTest::newRow("unclosed quote") << QStringLiteral("Provider=SQLite;Data Source=\"/x.db")
                                    << "closing quote";
    QTest::newRow("unknown provider")
        << QStringLiteral("Provider=Foo.Bar;Data Source=x") << "Provider cannot be found";
    QTest::newRow("oracle without dsn")
        << QStringLiteral("Provider=MSDAORA;User ID=scott") << "ODBC data source";
    QTest::newRow("odbc naming nothing")
        << QStringLiteral("Provider=MSDASQL;User ID=u") << "no ODBC data source";
    QTest::newRow("jet missing file")
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/no/such.mdb")
        << "Could not find file";
    QTest::newRow("bad pg port") << QStringLiteral("Driver={PostgreSQL};Server=h;Port=abc") << "not a number";
}

void TestConnectionString::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    try {
        ConnectionString(text).toDriver(9, 0);
        QFAIL("no failure");
    } catch (const Failure &f) {
        QVERIFY2(f.description().contains(reason), qPrintable(f.description()));
    }
}

void TestConnectionString::providerAndDataSource_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("dataSource");

    QTest::newRow("sql server") << QStringLiteral(
                                       "Provider=SQLOLEDB.1;Data Source=srv,1433;Initial Catalog=c")
                                << "SQLOLEDB.1"
                                << "srv,1433";
    QTest::newRow("jet") << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\a.mdb")
                         << "Microsoft.Jet.OLEDB.4.0"
                         << "C:\\a.mdb";
    QTest::newRow("sqlite") << QStringLiteral("PROVIDER=SQLite;DATA SOURCE=/x.db") << "SQLite"
                            << "/x.db";
    QTest::newRow("odbc default provider") << QStringLiteral("DSN=chain;UID=u") << "MSDASQL.1"
                                           << "chain";
    QTest::newRow("pg server key") << QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL};Server=pg1")
                                   << "MSDASQL"
                                   << "pg1";
}

void TestConnectionString::providerAndDataSource()
{
    QFETCH(QString, text);
    QFETCH(QString, provider);
    QFETCH(QString, dataSource);
    const ConnectionString cs(text);
    QCOMPARE(cs.provider(), provider);
    QCOMPARE(cs.dataSource(), dataSource);
}

void TestConnectionString::valuesIgnoreCaseAndLastWins()
{
    const ConnectionString cs(QStringLiteral(" user id = a ; PASSWORD=\"x\"\"y\" ;User ID=b;;"));
    QVERIFY(cs.isValid());
    QCOMPARE(cs.value(QStringLiteral("User ID")), QStringLiteral("b"));
    QCOMPARE(cs.value(QStringLiteral("password")), QStringLiteral("x\"y"));
    QVERIFY(cs.contains(QStringLiteral("USER ID")));
    QVERIFY(!cs.contains(QStringLiteral("Pwd")));
}

void TestConnectionString::jetProviderOnSqliteFile()
{
    const DriverSettings s =
        ConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_sqlite +
                         QStringLiteral(";Jet OLEDB:Database Password=x;"))
            .toDriver(9, 0);
    QCOMPARE(s.driver, QStringLiteral("QSQLITE"));
    QCOMPARE(s.databaseName, m_sqlite);

    QVERIFY(ConnectionString::isSqliteFile(m_sqlite));
    QVERIFY(!ConnectionString::isSqliteFile(m_jet));
    try {
        ConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_jet)
            .toDriver(9, 0);
        QFAIL("a Jet file opened");
    } catch (const Failure &f) {
        QVERIFY2(f.description().contains(QLatin1String("Jet files are read with mdbtools later")),
                 qPrintable(f.description()));
    }
}

void TestConnectionString::masked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("password") << QStringLiteral("Provider=SQLOLEDB;Data Source=s;Password=secret;")
                              << QStringLiteral("Provider=SQLOLEDB;Data Source=s;Password=***;");
    QTest::newRow("pwd any case, quoted")
        << QStringLiteral("DSN=x;pWd=\"se;cret\";UID=u") << QStringLiteral("DSN=x;pWd=***;UID=u");
    QTest::newRow("jet password")
        << QStringLiteral(
               "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=pw;")
        << QStringLiteral(
               "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=***;");
    QTest::newRow("empty password stays visible as masked")
        << QStringLiteral("Provider=SQLite;Data Source=a.db;Password=;")
        << QStringLiteral("Provider=SQLite;Data Source=a.db;Password=***;");
    QTest::newRow("two passwords") << QStringLiteral("Pwd=a;X=1;Password=b")
                                   << QStringLiteral("Pwd=***;X=1;Password=***");
    QTest::newRow("inside extended properties")
        << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=top\"")
        << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=***\"");
    // Where an unreadable text's password ends cannot be told: all of it goes.
    QTest::newRow("unparseable text")
        << QStringLiteral("junk;Password=abc;more") << QStringLiteral("junk;Password=***");
    QTest::newRow("unquoted password with semicolon")
        << QStringLiteral("Provider=PostgreSQL;Server=s;Password=ab;cd;Database=x")
        << QStringLiteral("Provider=PostgreSQL;Server=s;Password=***");
    QTest::newRow("url") << QStringLiteral("postgresql://hof:s3cr@t@db.example/chain?sslmode=require")
                         << QStringLiteral("postgresql://hof:***@db.example/chain?sslmode=require");
    QTest::newRow("url without password")
        << QStringLiteral("postgresql://hof@db/chain") << QStringLiteral("postgresql://hof@db/chain");
    QTest::newRow("url inside a pair")
        << QStringLiteral("Provider=MSDASQL;Data Source=postgres://u:pw@h:5432/d;UID=u")
        << QStringLiteral("Provider=MSDASQL;Data Source=postgres://u:***@h:5432/d;UID=u");
    QTest::newRow("url in a failure text")
        << QStringLiteral("could not connect to mysql://root:hunter2@10.0.0.1 (timeout)")
        << QStringLiteral("could not connect to mysql://root:***@10.0.0.1 (timeout)");
    QTest::newRow("no password") << QStringLiteral("Provider=SQLite;Data Source=a.db")
                                 << QStringLiteral("Provider=SQLite;Data Source=a.db");
    QTest::newRow("libpq key=value")
        << QStringLiteral("host=db port=5432 dbname=chain user=hof password=S3cr3t sslmode=require")
        << QStringLiteral("host=db port=5432 dbname=chain user=hof password=*** sslmode=require");
    QTest::newRow("libpq quoted, blanks around =") << QStringLiteral("host=db password = 'a b\\'c' dbname=x")
                                                   << QStringLiteral("host=db password = *** dbname=x");
    QTest::newRow("url query parameter")
        << QStringLiteral("postgresql://db/chain?user=hof&password=S3cr3t&sslmode=require")
        << QStringLiteral("postgresql://db/chain?user=hof&password=***&sslmode=require");
    QTest::newRow("url query inside Data Source")
        << QStringLiteral("Provider=PostgreSQL;Data Source=postgresql://db/chain?password=S3cr3t;User ID=u")
        << QStringLiteral("Provider=PostgreSQL;Data Source=postgresql://db/chain?password=***;User ID=u");
    QTest::newRow("url user info and query") << QStringLiteral("postgresql://hof:one@db/chain?password=two")
                                             << QStringLiteral("postgresql://hof:***@db/chain?password=***");
    QTest::newRow("libpq list inside a quoted value")
        << QStringLiteral("Provider=PostgreSQL;Extended Properties='host=db password=S3cr3t'")
        << QStringLiteral("Provider=PostgreSQL;Extended Properties='host=db password=***'");
    QTest::newRow("ODBC PWD in braces") << QStringLiteral("DRIVER={X};UID=u;PWD={se;cr}}et};DATABASE=d")
                                        << QStringLiteral("DRIVER={X};UID=u;PWD=***;DATABASE=d");
    QTest::newRow("driver text quoting the host")
        << QStringLiteral("could not translate host name \"postgresql://u:S3cr3t@db/chain\" to address")
        << QStringLiteral("could not translate host name \"postgresql://u:***@db/chain\" to address");
    QTest::newRow("a word ending in pwd is no key")
        << QStringLiteral("Provider=SQLite;Data Source=/srv/oldpwd=1/a.db")
        << QStringLiteral("Provider=SQLite;Data Source=/srv/oldpwd=1/a.db");
}

void TestConnectionString::maskedMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("expected");
    QTest::newRow("password quoted alone")
        << QStringLiteral("authentication failed for \"S3cr3t\"")
        << QStringLiteral("Server=s;Password=S3cr3t") << QStringLiteral("authentication failed for \"***\"");
    QTest::newRow("quoted password unquoted by the driver")
        << QStringLiteral("bad password a;b") << QStringLiteral("Server=s;Pwd={a;b}")
        << QStringLiteral("bad password ***");
    QTest::newRow("URL escapes undone by the driver")
        << QStringLiteral("user u, password p@ss!") << QStringLiteral("postgresql://u:p%40ss!@h/d")
        << QStringLiteral("user u, password ***");
    QTest::newRow("a short password leaves words alone")
        << QStringLiteral("about a bad host") << QStringLiteral("Server=s;Password=ab")
        << QStringLiteral("about a bad host");
}

void TestConnectionString::maskedMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, connection);
    QFETCH(QString, expected);
    QCOMPARE(ConnectionString::maskedMessage(message, connection), expected);
}

void TestConnectionString::masked()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ConnectionString::masked(text), expected);
}

void TestConnectionString::quotedPasswordStaysWhole_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("semicolon") << QStringLiteral("ab;Database=other");
    QTest::newRow("double quotes") << QStringLiteral("a\"b\"\"c");
    QTest::newRow("single quotes") << QStringLiteral("'x;y'");
    QTest::newRow("brace") << QStringLiteral("{pw;}");
    QTest::newRow("blanks around") << QStringLiteral("  pw ");
    QTest::newRow("plain") << QStringLiteral("plain");
}

void TestConnectionString::quotedPasswordStaysWhole()
{
    QFETCH(QString, password);
    const QString text = QStringLiteral("Provider=PostgreSQL;Server=s;Database=chain;Password=") +
                         ConnectionString::quotedValue(password) + QStringLiteral(";");
    const ConnectionString cs(text);
    QVERIFY2(cs.isValid(), qPrintable(cs.error()));
    QCOMPARE(cs.value(QStringLiteral("Password")), password);
    QCOMPARE(cs.value(QStringLiteral("Database")), QStringLiteral("chain"));
    const QString shown = ConnectionString::masked(text);
    QCOMPARE(shown, QStringLiteral("Provider=PostgreSQL;Server=s;Database=chain;Password=***;"));
}

void TestConnectionString::encryptRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");

    QTest::newRow("ascii") << QStringLiteral("Sa#2024pw") << QString::fromLatin1(kDefaultPwdKey);
    QTest::newRow("longer than key") << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789") << "K9mQ2x";
    QTest::newRow("empty") << QString() << "K9mQ2x";
}

void TestConnectionString::encryptRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    test::RecordingUi ui;
    const QString once = Encrypt(text, key);
    QCOMPARE(Encrypt(once, key), text);
    QCOMPARE(once.size(), text.size());
    QCOMPARE(ui.shown.size(), 0);
}

void TestConnectionString::encryptKnownValues()
{
    // 'A' ^ 'A' is code 0: a stored password may hold control characters.
    QCOMPARE(Encrypt(QStringLiteral("AB"), QStringLiteral("AA")), QString(QChar(0)) + QChar(3));
    QCOMPARE(Encrypt(QStringLiteral("abc"), QStringLiteral("\x01")), QStringLiteral("`cb"));
    // Outside ASCII the Big5 code is combined: 中 (A4A4) ^ 'A' (41) is A4E5,
    // another Big5 character, and the same key turns it back.
    const QString big5 = Encrypt(QStringLiteral("中"), QStringLiteral("A"));
    QCOMPARE(big5.size(), 1);
    QVERIFY(big5 != QStringLiteral("中"));
    QCOMPARE(Encrypt(big5, QStringLiteral("A")), QStringLiteral("中"));
}

void TestConnectionString::encryptCodeWithoutCharacterFails()
{
    // 一 (A440) ^ '@' (40) is A400: no Big5 character has the trail byte 00.
    test::TestInstall install;
    test::RecordingUi ui;
    QCOMPARE(Encrypt(QStringLiteral("一"), QStringLiteral("@")), QString());
    QCOMPARE(ui.shown.size(), 1);
    QVERIFY(ui.shown[0].text.startsWith(QStringLiteral("處理程序: (Encrypt)")));
}

void TestConnectionString::pwdKeyFromConfiguration()
{
    test::TestInstall install;
    QCOMPARE(PwdKey(install.config), QString::fromLatin1(kDefaultPwdKey));
    install.writeIni(QStringLiteral("[PARAM]\nPwdKey=Zq81Lp\n"));
    QCOMPARE(PwdKey(install.config), QStringLiteral("Zq81Lp"));
    install.writeIni(QStringLiteral("[PARAM]\nPwdKey=\n"));
    QCOMPARE(PwdKey(install.config), QString::fromLatin1(kDefaultPwdKey));
}

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
