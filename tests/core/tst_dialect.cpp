/*
 * Tests how SetDBType turns a connection's provider text, or an explicit kind, into a Dialect. The
 * Dialect holds the type name, the now function, the date quote, the wildcard and the identity
 * query. QuotStr escapes any value as a quoted SQL text literal. QuotDate formats a date by the
 * dialect's date quote or by a kind that overrides it, and gives NULL for anything that is not a
 * date. SqliteSupport rewrites SQL text for SQLite, turning Left calls into a quoted name and
 * Access date literals into strings, and it recognises date column types and stored date text.
 */
#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/SqliteSupport.h"

#include "RecordingUi.h"
#include "TestDialect.h"
#include "TestEnv.h"

#include <QTest>

using namespace hof;

// The dialect and the literal makers need no database: a connection that
// has only its connection string set is enough for SetDBType.
class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void dialectBeforeConnection();
    void setDBType_data();
    void setDBType();
    void setDBTypeKindOverrides();
    void setDBTypeWithoutConnectionString();

    void quotStr_data();
    void quotStr();
    void quotStrValues();

    void quotDate_data();
    void quotDate();

    void sqliteRewrite_data();
    void sqliteRewrite();
    void sqliteDateTypes();
};

// A default Dialect has only its date quote set; every other field stays empty until SetDBType
// fills it.
void TestDialect::dialectBeforeConnection()
{
    // Dates are quoted with apostrophes before any connection is open.
    const Dialect none;
    QCOMPARE(none.gsDateQuote, QStringLiteral("'"));
    QVERIFY(none.gsDBType.isEmpty());
    QVERIFY(none.gsNowFunc.isEmpty());
    QVERIFY(none.gsWildcard.isEmpty());
    QVERIFY(none.gsIdentitySQL.isEmpty());
}

// Each row gives a connection string and the dialect fields expected from it; the wildcard is
// checked as % for every row.
void TestDialect::setDBType_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("dbType");
    QTest::addColumn<QString>("nowFunc");
    QTest::addColumn<QString>("dateQuote");
    QTest::addColumn<QString>("identity");

    // Only the PG_SQL rows expect lastval(); every other type in the table expects @@IDENTITY.
    const QString at = QStringLiteral(" SELECT @@IDENTITY AS 'NewRNo' ");
    const QString last = QStringLiteral(" SELECT lastval() AS NewRNo ");

    QTest::newRow("SQLOLEDB.1") << QStringLiteral("Provider=SQLOLEDB.1;Data Source=s;Initial Catalog=c")
                                << "MS_SQL"
                                << "getDate()"
                                << "'" << at;
    // The date quote here is the word TO_DATE, which QuotDate turns into a TO_DATE(...) call, as
    // the quotDate rows show.
    QTest::newRow("MSDAORA") << QStringLiteral("Provider=MSDAORA.1;Data Source=ORCL") << "ORACLE"
                             << "SYSDATE"
                             << "TO_DATE" << at;
    // The MSDASQL provider gives PG_SQL even though the DSN names another source: the DSN is not
    // consulted.
    QTest::newRow("MSDASQL on another source")
        << QStringLiteral("Provider=MSDASQL.1;DSN=SomeSqlServer") << "PG_SQL"
        << "now()"
        << "'" << last;
    QTest::newRow("Jet") << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb") << "ACCESS"
                         << "now()"
                         << "#" << at;
    // PostgreSQL found anywhere after the first character outweighs the SQLOLEDB provider.
    QTest::newRow("PostgreSQL driver after first char")
        << QStringLiteral("Provider=SQLOLEDB;Driver={PostgreSQL Unicode};Server=x") << "PG_SQL"
        << "now()"
        << "'" << last;
    // The match on postgresql ignores case and needs no provider of its own.
    QTest::newRow("postgresql any case")
        << QStringLiteral("Provider=Foo;Data Source=postgresql-host") << "PG_SQL"
        << "now()"
        << "'" << last;
    // With PostgreSQL at index 0 it is not taken as a match, so the SQLOLEDB provider decides and
    // gives MS_SQL.
    QTest::newRow("PostgreSQL at first char only")
        << QStringLiteral("PostgreSQL=1;Provider=SQLOLEDB") << "MS_SQL"
        << "getDate()"
        << "'" << at;
    // A SQLite provider gets the same SQL_DB dialect as an unknown provider.
    QTest::newRow("SQLite, shorter than seven")
        << QStringLiteral("Provider=SQLite;Data Source=a.db") << "SQL_DB"
        << "getDate()"
        << "'" << at;
    // An unknown provider falls to SQL_DB, using getDate(), an apostrophe and @@IDENTITY.
    QTest::newRow("other provider") << QStringLiteral("Provider=SQLNCLI11;Data Source=s") << "SQL_DB"
                                    << "getDate()"
                                    << "'" << at;
    // The provider name in the string is matched without regard to case, unlike the kind argument
    // below.
    QTest::newRow("lower-case provider") << QStringLiteral("Provider=sqloledb;Data Source=s") << "MS_SQL"
                                         << "getDate()"
                                         << "'" << at;
}

void TestDialect::setDBType()
{
    QFETCH(QString, connection);
    QFETCH(QString, dbType);
    QFETCH(QString, nowFunc);
    QFETCH(QString, dateQuote);
    QFETCH(QString, identity);

    // A connection with only its string set is enough; nothing is opened.
    DbConnection conn;
    conn.setConnectionString(connection);
    const Dialect dialect = SetDBType(conn);
    QCOMPARE(dialect.gsDBType, dbType);
    QCOMPARE(dialect.gsNowFunc, nowFunc);
    QCOMPARE(dialect.gsDateQuote, dateQuote);
    QCOMPARE(dialect.gsWildcard, QStringLiteral("%"));
    QCOMPARE(dialect.gsIdentitySQL, identity);
}

// A kind given to SetDBType replaces the provider named in the string.
void TestDialect::setDBTypeKindOverrides()
{
    DbConnection conn;
    conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=s"));
    // The lower-case spelling below gives SQL_DB, not the MS_SQL that SQLOLEDB in the string would
    // give, so any non-empty kind is used in place of the string.
    QCOMPARE(SetDBType(conn, QStringLiteral("MSDAORA")).gsDBType, QStringLiteral("ORACLE"));
    // compared exactly
    QCOMPARE(SetDBType(conn, QStringLiteral("msdaora")).gsDBType, QStringLiteral("SQL_DB"));
}

void TestDialect::setDBTypeWithoutConnectionString()
{
    // A connection not yet set up names no provider, so it has the dialect
    // of ADO's default provider (MSDASQL.1), whatever other connection is
    // open in the process.
    DbConnection other;
    // The Jet connection is checked first, so the result for the empty connection below cannot
    // come from it.
    other.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"));
    QCOMPARE(SetDBType(other).gsDateQuote, QStringLiteral("#"));
    // An empty connection string gives the same dialect as the MSDASQL row: PG_SQL with an
    // apostrophe.
    const Dialect dialect = SetDBType(DbConnection());
    QCOMPARE(dialect.gsDBType, QStringLiteral("PG_SQL"));
    QCOMPARE(dialect.gsDateQuote, QStringLiteral("'"));
}

// Blanks are trimmed at both ends, but tabs are kept. Apostrophes are doubled and the result is
// wrapped in apostrophes, e.g. " ' " trims to ', doubles to '' and wraps to ''''.
void TestDialect::quotStr_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("apostrophe and trailing blanks")
        << QStringLiteral("O'Brien  ") << QStringLiteral("'O''Brien'");
    QTest::newRow("empty") << QString() << QStringLiteral("''");
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("''");
    QTest::newRow("tabs kept") << QStringLiteral("\ta\t") << QStringLiteral("'\ta\t'");
    QTest::newRow("blanks around quote") << QStringLiteral(" ' ") << QStringLiteral("''''");
    // The doubled apostrophe keeps the whole input inside one literal, so the semicolon and
    // comment stay text.
    QTest::newRow("injection stays a literal")
        << QStringLiteral("x'; DROP TABLE STORE; --") << QStringLiteral("'x''; DROP TABLE STORE; --'");
    QTest::newRow("chinese") << QStringLiteral("台北店") << QStringLiteral("'台北店'");
}

// The QString and QVariant overloads must agree for every row.
void TestDialect::quotStr()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(QuotStr(value), expected);
    QCOMPARE(QuotStr(QVariant(value)), expected);
}

// Values that are not text are turned into text before quoting. A null variant and a null string
// variant both give ''. A date gives yyyy/MM/dd with no time part, unlike QuotDate.
void TestDialect::quotStrValues()
{
    QCOMPARE(QuotStr(5), QStringLiteral("'5'"));
    QCOMPARE(QuotStr(QVariant(12.5)), QStringLiteral("'12.5'"));
    QCOMPARE(QuotStr(QVariant()), QStringLiteral("''"));
    QCOMPARE(QuotStr(QVariant(QMetaType::fromType<QString>())), QStringLiteral("''"));
    QCOMPARE(QuotStr(QVariant(QDate(2000, 1, 31))), QStringLiteral("'2000/01/31'"));
}

// Each row gives the date quote for the test dialect, the value, the kind argument and the
// expected SQL.
void TestDialect::quotDate_data()
{
    QTest::addColumn<QString>("dateQuote");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    const QVariant jan31 = QDate(2000, 1, 31);
    // A bare date gets 00:00:00 and is written as yyyy/MM/dd HH:mm:ss between the quote
    // characters.
    QTest::newRow("sql server date") << "'" << jan31 << QString() << "'2000/01/31 00:00:00'";
    QTest::newRow("access date") << "#" << jan31 << QString() << "#2000/01/31 00:00:00#";
    // The TO_DATE quote makes a function call with the matching Oracle format mask.
    QTest::newRow("oracle date") << "TO_DATE" << jan31 << QString()
                                 << "TO_DATE('2000/01/31 00:00:00','YYYY/MM/DD HH24:MI:SS')";
    // Text that reads as a date is parsed and formatted like a QDate.
    QTest::newRow("access text") << "#" << QVariant(QStringLiteral("2000/01/31")) << QString()
                                 << "#2000/01/31 00:00:00#";
    QTest::newRow("sql server with time") << "'" << QVariant(QDateTime(QDate(2000, 1, 31), QTime(13, 45)))
                                          << QString() << "'2000/01/31 13:45:00'";
    // Dashes in the text become slashes and the seconds are kept.
    QTest::newRow("text with time") << "'" << QVariant(QStringLiteral("2000-01-31 13:45:07")) << QString()
                                    << "'2000/01/31 13:45:07'";
    // A kind of MSDAORA forces the Oracle form even though the dialect quotes with an apostrophe.
    QTest::newRow("kind MSDAORA on sql server") << "'" << jan31 << "MSDAORA"
                                                << "TO_DATE('2000/01/31 00:00:00','YYYY/MM/DD HH24:MI:SS')";
    // Empty text, null, an impossible day such as February 30 and a number all give the bare word
    // NULL, without quotes.
    QTest::newRow("empty text") << "'" << QVariant(QString()) << QString() << "NULL";
    QTest::newRow("null") << "'" << QVariant() << QString() << "NULL";
    QTest::newRow("not a date") << "#" << QVariant(QStringLiteral("2000/02/30")) << QString() << "NULL";
    QTest::newRow("number") << "'" << QVariant(5) << QString() << "NULL";
}

void TestDialect::quotDate()
{
    QFETCH(QString, dateQuote);
    QFETCH(QVariant, value);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // The recording UI collects any message shown while it exists; none may appear, so bad input
    // becomes NULL without a message.
    test::RecordingUi ui;
    QCOMPARE(QuotDate(value, test::sqlServerDialect(dateQuote), kind), expected);
    QCOMPARE(ui.shown.size(), 0);
}

// Left followed by "(" becomes the quoted name "left", with or without blanks before the paren.
// LEFT JOIN, string literals, comments, quoted or bracketed names, longer words and qualified
// names stay as they are. A #...# holding a date and time becomes an apostrophe literal.
void TestDialect::sqliteRewrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Left call") << QStringLiteral("SELECT Left(StoreID, 3) FROM STORE")
                               << QStringLiteral("SELECT \"left\"(StoreID, 3) FROM STORE");
    QTest::newRow("any case, blank before paren") << QStringLiteral("select LEFT (a,1), left(b,2)")
                                                  << QStringLiteral("select \"left\" (a,1), \"left\"(b,2)");
    QTest::newRow("left join untouched")
        << QStringLiteral("SELECT * FROM A LEFT JOIN B ON A.x = B.x LEFT OUTER JOIN C ON 1=1")
        << QStringLiteral("SELECT * FROM A LEFT JOIN B ON A.x = B.x LEFT OUTER JOIN C ON 1=1");
    QTest::newRow("inside string untouched") << QStringLiteral("SELECT 'Left(x)' , Left('it''s',1)")
                                             << QStringLiteral("SELECT 'Left(x)' , \"left\"('it''s',1)");
    QTest::newRow("part of a word") << QStringLiteral("SELECT LeftOver(a), myleft(b), t.left(c)")
                                    << QStringLiteral("SELECT LeftOver(a), myleft(b), t.left(c)");
    QTest::newRow("access date literal")
        << QStringLiteral("WHERE RptDate >= #2000/01/31 00:00:00# AND RptDate < #2000/02/01 00:00:00#")
        << QStringLiteral("WHERE RptDate >= '2000/01/31 00:00:00' AND RptDate < '2000/02/01 00:00:00'");
    QTest::newRow("hash in string untouched") << QStringLiteral("SELECT '#2000/01/31 00:00:00#'")
                                              << QStringLiteral("SELECT '#2000/01/31 00:00:00#'");
    // Neither a#b nor #x# holds a date and time, so both stay.
    QTest::newRow("other hash untouched")
        << QStringLiteral("SELECT a#b, #x#") << QStringLiteral("SELECT a#b, #x#");
    QTest::newRow("comments untouched") << QStringLiteral("SELECT 1 -- Left(a)\n, Left(b,1) /* Left( */")
                                        << QStringLiteral("SELECT 1 -- Left(a)\n, \"left\"(b,1) /* Left( */");
    QTest::newRow("quoted identifier")
        << QStringLiteral("SELECT \"Left\"(a,1), [Left]") << QStringLiteral("SELECT \"Left\"(a,1), [Left]");
}

void TestDialect::sqliteRewrite()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqliteSupport::rewrite(sql), expected);
}

// isDateType accepts DATE, DATETIME or TIMESTAMP in any case, with an optional precision, but not
// a longer name or an empty one. looksLikeStoredDate needs the time part as well as the date.
void TestDialect::sqliteDateTypes()
{
    QVERIFY(SqliteSupport::isDateType(QStringLiteral("DATE")));
    QVERIFY(SqliteSupport::isDateType(QStringLiteral("datetime")));
    QVERIFY(SqliteSupport::isDateType(QStringLiteral("TIMESTAMP(3)")));
    QVERIFY(!SqliteSupport::isDateType(QStringLiteral("DATEX")));
    QVERIFY(!SqliteSupport::isDateType(QStringLiteral("TEXT")));
    QVERIFY(!SqliteSupport::isDateType(QString()));
    QVERIFY(SqliteSupport::looksLikeStoredDate(QStringLiteral("2000/01/31 13:45:00")));
    QVERIFY(!SqliteSupport::looksLikeStoredDate(QStringLiteral("2000/01/31")));
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
