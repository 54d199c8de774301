// Test labels: db
#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/HeadOffice.h"
#include "foundation/Clock.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "ScratchDatabase.h"
#include "TestEnv.h"

#include <QTest>

using namespace hof;
using namespace hof::test;

namespace {

void createParams(const DbConnection &chain, const QList<QPair<QString, QVariant>> &rows)
{
    // Creates xxPARAM and inserts each pair. A null QVariant is written as SQL NULL, and every
    // other value goes through QuotStr.
    chain.execute(QStringLiteral("CREATE TABLE xxPARAM (ParamID VARCHAR(30), ParamValue VARCHAR(100))"));
    for (const auto &row : rows) {
        const QString value = row.second.isNull() ? QStringLiteral("NULL") : QuotStr(row.second);
        chain.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (") +
                      QuotStr(row.first) + QStringLiteral(", ") + value + QStringLiteral(")"));
    }
}

// The configuration the head-office settings fall back on.
void configure(LocalConfig &config)
{
    config.gsCalendar = QStringLiteral("YYYY/MM/DD");
    config.gsDateSep = QStringLiteral("/");
    // These are the fallbacks the tests expect: gsCustName for the store id and gsCorpName for the
    // slip remark.
    config.gsCustName = QStringLiteral("CUST01");
    config.gsCorpName = QStringLiteral("總公司");
}

} // namespace

class TestDbHeadOffice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statementText_data();
    void statementText();

    void getParamValue_data() { addDatabaseRows(); }
    void getParamValue();
    void initHofSettings_data() { addDatabaseRows(); }
    void initHofSettings();
    void initHofFallbacks_data() { addDatabaseRows(); }
    void initHofFallbacks();
    void initHofWithoutTable_data() { addDatabaseRows(); }
    void initHofWithoutTable();
};

void TestDbHeadOffice::init()
{
    // Fixes the clock at 2000-03-01 09:30, so "yesterday" is the leap day 2000/02/29.
    setClockForTesting(QDateTime(QDate(2000, 3, 1), QTime(9, 30)));
}

void TestDbHeadOffice::cleanup()
{
    // A null QDateTime is passed after each test, so the fixed time does not carry over.
    setClockForTesting(QDateTime());
}

void TestDbHeadOffice::statementText_data()
{
    QTest::addColumn<QString>("dbType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sql");

    // Only the PostgreSQL statement upper-cases ParamID and the name. The MS_SQL and ACCESS rows
    // compare the name as given.
    QTest::newRow("sql server") << "MS_SQL"
                                << "StoreID"
                                << "Select *  from xxPARAM WHERE ParamID = 'StoreID'";
    QTest::newRow("postgresql") << "PG_SQL"
                                << "StoreID"
                                << "Select *  from xxPARAM WHERE upper(ParamID) = 'STOREID'";
    // The apostrophe in the name is doubled inside the literal.
    QTest::newRow("apostrophe") << "ACCESS"
                                << "O'Neil"
                                << "Select *  from xxPARAM WHERE ParamID = 'O''Neil'";
}

void TestDbHeadOffice::statementText()
{
    // Without a connection the lookup fails after building its statement.
    QFETCH(QString, dbType);
    QFETCH(QString, name);
    QFETCH(QString, sql);
    TestInstall install;
    configure(install.config);
    RecordingUi ui;
    Dialect dialect;
    dialect.gsDBType = dbType;
    QString value = QStringLiteral("kept");
    // A default DbConnection is not open. The lookup returns false, leaves value as "kept", shows
    // nothing and writes its procedure name to the error file.
    const DbConnection closed;
    QVERIFY(!hof::getParamValue(closed, dialect, name, value));
    QCOMPARE(ParamLookupSql(dialect, name), sql);
    QCOMPARE(value, QStringLiteral("kept"));
    QCOMPARE(ui.shown.size(), 0);
    HOF_VERIFY_CONTAINS(QString::fromUtf8(TestInstall::readFile(install.config.gsErrFile)),
                        QStringLiteral("處理程序: (getParamValue)"));
}

void TestDbHeadOffice::getParamValue()
{
    QFETCH(QString, kind);
    TestInstall install;
    configure(install.config);
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    const Dialect dialect = SetDBType(db.chain());
    createParams(db.chain(), {{QStringLiteral("storeid"), QStringLiteral("S07")},
                              {QStringLiteral("O'Neil"), QStringLiteral("quoted")},
                              {QStringLiteral("Empty"), QString()},
                              {QStringLiteral("Nothing"), QVariant()}});

    QString value = QStringLiteral("kept");
    // PostgreSQL compares upper-cased names; the others by their own rules
    // (SQLite's = is case-sensitive).
    QCOMPARE(hof::getParamValue(db.chain(), dialect, QStringLiteral("StoreID"), value), db.postgres());
    QCOMPARE(value, db.postgres() ? QStringLiteral("S07") : QStringLiteral("kept"));

    value = QStringLiteral("kept");
    // A name with an apostrophe is found through the doubled quote.
    QVERIFY(hof::getParamValue(db.chain(), dialect, QStringLiteral("O'Neil"), value));
    QCOMPARE(value, QStringLiteral("quoted"));

    // A stored empty or NULL value returns false but still clears value, while a missing row
    // returns false and leaves value alone.
    value = QStringLiteral("kept");
    QVERIFY(!hof::getParamValue(db.chain(), dialect, QStringLiteral("Empty"), value));
    QCOMPARE(value, QString());
    value = QStringLiteral("kept");
    QVERIFY(!hof::getParamValue(db.chain(), dialect, QStringLiteral("Nothing"), value));
    QCOMPARE(value, QString());
    value = QStringLiteral("kept");
    QVERIFY(!hof::getParamValue(db.chain(), dialect, QStringLiteral("NoSuchRow"), value));
    QCOMPARE(value, QStringLiteral("kept"));

    // Nothing shown and an empty error file: in these cases a failed lookup is a plain false, not
    // a logged error.
    QCOMPARE(ui.shown.size(), 0);
    QCOMPARE(TestInstall::readFile(install.config.gsErrFile), QByteArray());
}

void TestDbHeadOffice::initHofSettings()
{
    QFETCH(QString, kind);
    TestInstall install;
    configure(install.config);
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    const Dialect dialect = SetDBType(db.chain());
    createParams(db.chain(), {{QStringLiteral("StoreID"), QStringLiteral("S01")},
                              {QStringLiteral("InputCustCount"), QStringLiteral("y")},
                              {QStringLiteral("ShowTableTime"), QStringLiteral("n")},
                              {QStringLiteral("SlipRemark"), QStringLiteral("謝謝光臨")},
                              {QStringLiteral("LogoFile"), QStringLiteral("logo.bmp")},
                              {QStringLiteral("ProdAPP"), QStringLiteral("y")},
                              {QStringLiteral("PrintRptSum"), QStringLiteral("yes")},
                              {QStringLiteral("UseNatecCard"), QStringLiteral("n")}});
    // gsLogoFile is rewritten because the table holds LogoFile. The stored name is placed under
    // binDir()/../DAT.
    install.config.gsLogoFile = QStringLiteral("config.bmp");

    HeadOfficeSettings settings;
    InitHOF(install.config, db.chain(), dialect, settings);
    // With the clock at 2000-03-01, yesterday is 2000/02/29 in the configured calendar and
    // 20000229 in YMD form.
    QCOMPARE(settings.gsYesterday, QStringLiteral("2000/02/29"));
    QCOMPARE(settings.gsYesterdayYMD, QStringLiteral("20000229"));
    QCOMPARE(settings.gsStoreID, QStringLiteral("S01"));
    QCOMPARE(settings.gsInputCustCount, QStringLiteral("y")); // as stored
    QCOMPARE(settings.gsShowTableTime, QStringLiteral("n"));
    QCOMPARE(settings.gsSlipRemark, QStringLiteral("謝謝光臨"));
    QCOMPARE(install.config.gsLogoFile, install.binDir() + QStringLiteral("/../DAT/logo.bmp"));
    // ProdAPP, PrintRptSum and UseNatecCard come back upper-cased, unlike InputCustCount and
    // ShowTableTime.
    QCOMPARE(settings.gsProdAPP, QStringLiteral("Y"));
    QCOMPARE(settings.gsPrintRptSum, QStringLiteral("YES"));
    QCOMPARE(settings.gsUseNatecCard, QStringLiteral("N"));
    QCOMPARE(ui.shown.size(), 0);
}

void TestDbHeadOffice::initHofFallbacks()
{
    QFETCH(QString, kind);
    TestInstall install;
    configure(install.config);
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    const Dialect dialect = SetDBType(db.chain());
    createParams(db.chain(),
                 {{QStringLiteral("ShowTableTime"), QString()}, {QStringLiteral("ProdAPP"), QVariant()}});
    install.config.gsLogoFile = QStringLiteral("config.bmp");
    // The CC/MM/DD calendar changes only the displayed year. The YMD form stays 20000229.
    install.config.gsCalendar = QStringLiteral("CC/MM/DD");

    HeadOfficeSettings settings;
    InitHOF(install.config, db.chain(), dialect, settings);
    QCOMPARE(settings.gsYesterday, QStringLiteral("89/02/29"));
    QCOMPARE(settings.gsYesterdayYMD, QStringLiteral("20000229"));
    // With no rows, the store id falls back to gsCustName and the slip remark to gsCorpName. The
    // flags fall back to N, including ShowTableTime stored empty and ProdAPP stored NULL.
    QCOMPARE(settings.gsStoreID, QStringLiteral("CUST01"));
    QCOMPARE(settings.gsInputCustCount, QStringLiteral("N"));
    QCOMPARE(settings.gsShowTableTime, QStringLiteral("N"));
    QCOMPARE(settings.gsSlipRemark, QStringLiteral("總公司"));
    QCOMPARE(install.config.gsLogoFile, QStringLiteral("config.bmp")); // untouched, no prefix
    QCOMPARE(settings.gsProdAPP, QStringLiteral("N"));
    QCOMPARE(settings.gsPrintRptSum, QStringLiteral("N"));
    QCOMPARE(settings.gsUseNatecCard, QStringLiteral("N"));
    QCOMPARE(TestInstall::readFile(install.config.gsErrFile), QByteArray());
}

void TestDbHeadOffice::initHofWithoutTable()
{
    QFETCH(QString, kind);
    TestInstall install;
    configure(install.config);
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    const Dialect dialect = SetDBType(db.chain());
    install.config.gsLogoFile = QStringLiteral("config.bmp");

    HeadOfficeSettings settings;
    InitHOF(install.config, db.chain(), dialect, settings);
    // Without xxPARAM, each of the eight lookups fails and logs one timestamped entry naming
    // getParamValue, with nothing shown and no beep.
    const QString err = QString::fromUtf8(TestInstall::readFile(install.config.gsErrFile));
    QCOMPARE(err.count(QStringLiteral("**記錄時間 - ")), 8);
    QCOMPARE(err.count(QStringLiteral("處理程序: (getParamValue)\r\n")), 8);
    QCOMPARE(ui.shown.size(), 0);
    QCOMPARE(ui.beeps, 0);
    // The settings still take the configuration fallbacks, and yesterday is still computed from
    // the clock.
    QCOMPARE(settings.gsStoreID, QStringLiteral("CUST01"));
    QCOMPARE(settings.gsSlipRemark, QStringLiteral("總公司"));
    QCOMPARE(install.config.gsLogoFile, QStringLiteral("config.bmp"));
    QCOMPARE(settings.gsProdAPP, QStringLiteral("N"));
    QCOMPARE(settings.gsYesterday, QStringLiteral("2000/02/29"));
}

QTEST_GUILESS_MAIN(TestDbHeadOffice)
#include "tst_dbheadoffice.moc"
