// Test labels: db
#include "database/SqliteSupport.h"
#include "demo/DemoChain.h"
#include "foundation/Failure.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <tuple>

using namespace hof;
using namespace hof::test;

namespace {

// The kind strings also serve as row tags; db() treats kPostgres as the PostgreSQL connection and
// every other value as the SQLite one.
const QString kSqlite = QStringLiteral("sqlite");
const QString kPostgres = QStringLiteral("postgresql");

// Small enough to load in a blink, big enough for gaps, discounts and every
// special row.
DemoChainOptions smallChain(quint64 seed = 7)
{
    // Five stores, twenty dishes and ten days ending on lastDay, with a fixed seed so two loads
    // with the same value give identical tables; initTestCase fills both shared databases with the
    // default seed 7.
    DemoChainOptions o;
    o.stores = 5;
    o.items = 20;
    o.days = 10;
    o.lastDay = QDate(2026, 12, 11);
    o.seed = seed;
    return o;
}

// The first and last days as the program writes date literals, quoted; ten days counted
// inclusively put the first nine days before the last, which rowCountsAreReported confirms through
// firstDay().
const QString kLastDay = QStringLiteral("'2026/12/11 00:00:00'");
const QString kFirstDay = QStringLiteral("'2026/12/02 00:00:00'");

// A value as text that reads the same from both databases: numbers in
// shortest form ("12.50" from a PostgreSQL numeric is 12.5), timestamps in
// the stored SQLite form.
QString norm(const QVariant &v)
{
    // Null becomes "<null>" so it never equals an empty text, and a number's text is printed again
    // with at most 12 significant digits, so "12.50" and "12.5" both give "12.5" and "3.0" gives
    // "3"; a date text, or anything else that does not parse as a number, is kept as it is.
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const QString s = v.toString();
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? QString::number(d, 'g', 12) : s;
}

double number(const QVariant &v)
{
    // Goes through the text, so decimals that arrive as strings under HighPrecision convert too; a
    // value that is not a number gives 0.
    return v.toString().toDouble();
}

void addKinds()
{
    // SQLite always, PostgreSQL only when a test server is configured.
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << kSqlite;
    if (pgInfo().valid())
        QTest::newRow("postgresql") << kPostgres;
}

} // namespace

// initTestCase loads one demo chain into each database and most tests read those two; the seed,
// count, replace and option tests make their own SQLite files in m_dir instead.
class tst_DbDemoChain : public QObject
{
    Q_OBJECT

private:
    // Holds every SQLite file of the run, chain.db and the files single tests make, and removes
    // them together with the object.
    QTemporaryDir m_dir;
    // A schema named after the process on the PostgreSQL server, so runs that overlap do not see
    // each other's tables.
    QString m_schema;
    // Set only once the PostgreSQL load has finished; cleanupTestCase and sameChainInBothDatabases
    // go by it.
    bool m_havePg = false;

    QSqlDatabase db(const QString &kind) const
    {
        return QSqlDatabase::database(kind == kPostgres ? QStringLiteral("demo-pg")
                                                        : QStringLiteral("demo-sqlite"));
    }

    QSqlDatabase openSqlite(const QString &name, const QString &file) const
    {
        // Every caller passes a connection name of its own; a failed open is only warned about,
        // and the queries that follow then fail where they are checked.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(file);
        if (!d.open())
            qWarning() << d.lastError().text();
        return d;
    }

    // Runs a statement as the program would: on SQLite through the same
    // rewrite the program's connection applies (Left(...) has no SQLite
    // counterpart of its own).
    QSqlQuery exec(const QString &kind, const QString &sql) const
    {
        QSqlQuery q(db(kind));
        q.setForwardOnly(true);
        // Only SQLite text is rewritten, and PostgreSQL gets the statement as written; a failure
        // is only warned about, and callers see it through isActive or a false next().
        const QString text = kind == kSqlite ? SqliteSupport::rewrite(sql) : sql;
        if (!q.exec(text))
            qWarning().noquote() << "Failed:" << text << "\n" << q.lastError().text();
        return q;
    }

    int count(const QString &kind, const QString &sql) const
    {
        QSqlQuery q = exec(kind, sql);
        // -1 stands for a failed query or no row, which makes the tests' positive-count checks
        // fail rather than pass.
        return q.next() ? q.value(0).toInt() : -1;
    }

    static qint64 countIn(QSqlDatabase d, const QString &sql)
    {
        QSqlQuery q(d);
        // No rewrite and no forward-only setting: it serves connections outside db() running plain
        // count statements.
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    }

    // Content of a table, independent of row order and of the database.
    static QByteArray fingerprint(QSqlDatabase d, const QString &table, qint64 *rows = nullptr)
    {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        // A query error gives a text starting with "failed: " in place of a hash, so the comparing
        // test fails and shows the error.
        if (!q.exec(QStringLiteral("SELECT * FROM ") + table))
            return QByteArray("failed: ") + q.lastError().text().toUtf8();
        QStringList lines;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << norm(q.value(i));
            lines << cells.join(QLatin1Char('|'));
        }
        // Sorting the row texts removes row order, and norm removes the databases' value forms,
        // but column order still follows SELECT *, so both databases must create their columns in
        // the same order.
        lines.sort();
        if (rows)
            *rows = lines.size();
        // The SHA-1 of the sorted rows joined by newlines, as hex.
        return QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    }

    QStringList storeList(const QString &kind) const
    {
        // The main window's store grid statement.
        QSqlQuery q =
            exec(kind, QStringLiteral("SELECT StoreID ") + QStringLiteral(" FROM STORE") +
                           QStringLiteral(" Where StoreID <> ''") +
                           QStringLiteral("   and zoneno <> 'XXX' ") + QStringLiteral(" Order By ListNo"));
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The SQL functions are installed before anything is generated, so every rewritten
        // statement on this connection finds them.
        QSqlDatabase lite =
            openSqlite(QStringLiteral("demo-sqlite"), m_dir.filePath(QStringLiteral("chain.db")));
        QVERIFY(lite.isOpen());
        SqliteSupport::installFunctions(lite);
        // Uses the default seed 7, which sameSeedSameChain compares against.
        DemoChain(smallChain()).generate(lite);

        const PgInfo pg = pgInfo();
        if (!pg.valid()) {
            // Without a server only SQLite is loaded; the data slots add no PostgreSQL rows
            // either, as they check pgInfo themselves.
            qWarning("No PostgreSQL test server: the demo chain is checked on SQLite only.");
            return;
        }
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("demo-pg"));
        d.setHostName(pg.host);
        d.setPort(pg.port);
        d.setUserName(pg.user);
        d.setDatabaseName(pg.database);
        // As the program's connection reads decimals: as texts.
        d.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        m_schema = QStringLiteral("demochain_%1").arg(QCoreApplication::applicationPid());
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("SET client_min_messages TO warning")));
        // A leftover schema of the same name is dropped first, so generate starts from an empty
        // schema.
        QVERIFY(q.exec(QStringLiteral("DROP SCHEMA IF EXISTS ") + m_schema + QStringLiteral(" CASCADE")));
        QVERIFY(q.exec(QStringLiteral("CREATE SCHEMA ") + m_schema));
        // search_path is a session setting, so only this connection sees the tables without a
        // schema prefix; generate and every later PostgreSQL query go through it.
        QVERIFY(q.exec(QStringLiteral("SET search_path TO ") + m_schema));
        DemoChain(smallChain()).generate(d);
        m_havePg = true;
    }

    void cleanupTestCase()
    {
        if (m_havePg) {
            // Drops the schema only if the load got that far; the result of the DROP is not
            // checked.
            QSqlQuery q(db(kPostgres));
            q.exec(QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
        }
        const QStringList names = QSqlDatabase::connectionNames();
        for (const QString &name : names) {
            // database(name, false) fetches without opening; every connection, the single tests'
            // SQLite ones included, is closed and removed so none is left behind.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }

    // Every column the program's statements read.
    void everyColumnTheReportsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // Tables appear under each spelling the statements use, and some columns twice in
        // different case, so case-insensitive lookup of both table and column names is checked on
        // each database.
        const QList<QPair<QString, QString>> tables = {
            {QStringLiteral("xxPARAM"), QStringLiteral("ParamID ParamValue")},
            {QStringLiteral("STORE"), QStringLiteral("StoreID zoneno ListNo")},
            {QStringLiteral("MenuType"), QStringLiteral("TypeNo TypeName typeno typename")},
            {QStringLiteral("MATLIST"), QStringLiteral("MatNo MatType MatName MatUnit MatPrice Remark")},
            {QStringLiteral("Matlist"), QStringLiteral("MatName MatPrice")},
            {QStringLiteral("PRODRPT"),
             QStringLiteral("STOREID storeid ItemName itemname ProdDate BBQty bbqty Qty "
                            "InQty OutQty TQty ODQty GQty SaleQty PCQty pcqty PCAmt "
                            "adjustqty")},
            {QStringLiteral("ProdRPT"), QStringLiteral("ItemName Qty ProdDate")},
            {QStringLiteral("MenuItem"), QStringLiteral("ItemName TypeNo typeno KPType Price1 ItemNo")},
            {QStringLiteral("menuitem"), QStringLiteral("ItemName Price1")},
            {QStringLiteral("OrderSum"), QStringLiteral("STOREID OPDate ItemName Amt")},
            {QStringLiteral("ordersum"), QStringLiteral("STOREID")},
            {QStringLiteral("OrderI"), QStringLiteral("STOREID OPDate ItemName Amt")},
            {QStringLiteral("po_i"), QStringLiteral("sourceid itemname ItemName qty ShipDate ordertype")},
            {QStringLiteral("MATUSAGE"), QStringLiteral("MatName ItemName UQty1")},
            {QStringLiteral("ProdPlan"), QStringLiteral("ItemName Qty orderDate")},
        };
        // Each table gives one row per kind, tagged kind-table.
        const QStringList kinds = pgInfo().valid() ? QStringList{kSqlite, kPostgres} : QStringList{kSqlite};
        for (const QString &kind : kinds) {
            for (const auto &[table, columns] : tables) {
                QTest::addRow("%s-%s", qPrintable(kind), qPrintable(table))
                    << kind << table << columns.split(QLatin1Char(' '));
            }
        }
    }

    void everyColumnTheReportsRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        for (const QString &column : columns) {
            QSqlQuery q(db(kind));
            // "where 1 <> 1" returns no rows but still makes the database resolve the column, so
            // only a missing or misspelled column fails; the statement runs without the SQLite
            // rewrite.
            QVERIFY2(
                q.exec(QStringLiteral("Select ") + column + QStringLiteral(" from ") + table +
                       QStringLiteral(" where 1 <> 1")),
                qPrintable(table + QLatin1Char('.') + column + QStringLiteral(": ") + q.lastError().text()));
        }
    }

    // The statements of the reports, with the literals the program makes,
    // run and find rows: column types and date texts suit them.
    void reportStatementsRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("columns");
        // STORES and ITEM are placeholders that the test fills with the listed stores and a dish
        // chosen from the data.
        const QString stores = QStringLiteral("STORES");
        const QString item = QStringLiteral("ITEM");
        // The number is how many columns each statement must return: "single day main" returns 17,
        // "menu" 4.
        const QList<std::tuple<const char *, QString, int>> statements = {
            {"category grid", QStringLiteral("Select TypeNo , TypeName From MenuType Order by TypeNo "), 2},
            {"material grid",
             QStringLiteral(
                 "SELECT MatNo, MatType, MatName,MatUnit, MatPrice, Remark FROM MATLIST Order BY MatNo "),
             6},
            {"single day items",
             QStringLiteral("Select ItemName from MenuItem ") + QStringLiteral(" Where TypeNo in ") +
                 QStringLiteral("( '1','2','3' )") + QStringLiteral("   and KPType <> '' ") +
                 QStringLiteral("   AND KPType <> 'NI' ") + QStringLiteral("   AND Left(KPType, 1) <> 'K' ") +
                 QStringLiteral("   AND Left(KPType, 1) <> 'R' "),
             1},
            {"single day main",
             QStringLiteral("Select  ItemName , sum(BBQty) , '' as BBAmt ,sum(Qty) ,'' as ProdAmt,  ") +
                 QStringLiteral(
                     "sum(InQty)  ,  sum(OutQty) , sum(TQty) , sum(ODQty) , '' as ODAmt , sum(GQty) , '' "
                     "as GAmt ,  sum(SaleQty), '' as SaleAmt ,sum(PCQty) , ") +
                 QStringLiteral("sum(PCAmt) , sum(adjustqty)   From PRODRPT") +
                 QStringLiteral(" where ProdDate = ") + kLastDay + QStringLiteral(" AND STOREID in ( ") +
                 stores + QStringLiteral(")") + QStringLiteral(" Group by  itemname ") +
                 QStringLiteral(" Order by  itemname "),
             17},
            {"price",
             QStringLiteral("Select Price1 from menuitem ") + QStringLiteral(" Where ItemName = ") + item, 1},
            {"sales amount",
             QStringLiteral("Select sum(Amt) as TAmt From OrderSum ") +
                 QStringLiteral(" Where STOREID in ( ") + stores + QStringLiteral(")") +
                 QStringLiteral("   And OPDate = ") + kLastDay + QStringLiteral("   And ItemName = ") + item,
             1},
            {"sales amount from lines",
             QStringLiteral("select sum(Amt) as TAmt From OrderI ") + QStringLiteral(" Where STOREID in ( ") +
                 stores + QStringLiteral(")") + QStringLiteral("   And OPDate = ") + kLastDay +
                 QStringLiteral("   And ItemName = ") + item,
             1},
            {"menu",
             QStringLiteral("Select mi.TypeNo, mi.ItemName, mi.Price1 , mt.typename from MenuItem mi  ") +
                 QStringLiteral(" left join menutype mt on mi.typeno = mt.typeno ") +
                 QStringLiteral(" Where mi.TypeNo in ") + QStringLiteral("( 1,2,3 )") +
                 QStringLiteral("   AND Left(mi.KPType, 1) <> 'K' ") +
                 QStringLiteral("   AND Left(mi.KPType, 1) <> 'R' ") +
                 QStringLiteral("  Order By mi.TypeNo, mi.ItemNo"),
             4},
            {"period",
             QStringLiteral("Select storeid , ItemName , sum(Qty) as sumQty ,") +
                 QStringLiteral(
                     "sum(InQty)as sumInQty   ,  sum(OutQty) as sumoutQty  , sum(TQty) as sumTQty  , "
                     "sum(ODQty) as sumODQty  , sum(GQty) as sumGQty  ,  sum(SaleQty) as sumSaleQty  , ") +
                 QStringLiteral("sum(adjustqty)   From PRODRPT") + QStringLiteral(" where ProdDate >= ") +
                 kFirstDay + QStringLiteral("   and ProdDate <= ") + kLastDay +
                 QStringLiteral(" AND STOREID in ( ") + stores + QStringLiteral(")") +
                 QStringLiteral(" Group by  storeid , ItemName ") +
                 QStringLiteral(" Order by  storeid , ItemName "),
             10},
            {"opening",
             QStringLiteral("Select storeid , ItemName , bbqty From PRODRPT") +
                 QStringLiteral(" where ProdDate = ") + kFirstDay + QStringLiteral(" AND STOREID in ( ") +
                 stores + QStringLiteral(")"),
             3},
            {"purchase price",
             QStringLiteral("Select MatPrice from Matlist ") + QStringLiteral(" where MatName = ") + item, 1},
            {"shipments",
             QStringLiteral("Select sourceid , itemname , Sum(qty) as SumQty From po_i") +
                 QStringLiteral(" where ShipDate >= ") + kFirstDay + QStringLiteral(" and ShipDate <= ") +
                 kLastDay + QStringLiteral(" and ordertype = '1' ") + QStringLiteral(" and sourceid in ( ") +
                 stores + QStringLiteral(")") + QStringLiteral(" Group by  sourceid , ItemName ") +
                 QStringLiteral(" Order by  sourceid , ItemName "),
             3},
            {"production",
             QStringLiteral("Select storeid , ItemName , sum(Qty) as sumQty , sum(ODQty) as sumODQty ,") +
                 QStringLiteral(" sum(SaleQty) as sumSaleQty  From PRODRPT") +
                 QStringLiteral(" where ProdDate >= ") + kFirstDay + QStringLiteral(" and ProdDate <= ") +
                 kLastDay + QStringLiteral(" AND STOREID in ( ") + stores + QStringLiteral(")") +
                 QStringLiteral(" Group by  storeid , ItemName ") +
                 QStringLiteral(" Order by  storeid , ItemName "),
             5},
            {"material usage",
             QStringLiteral("select ItemName, UQty1, '' as ProdQty, '' as ItemUseQty ") +
                 QStringLiteral(" From MATUSAGE ") + QStringLiteral(" where MatName = ") +
                 QStringLiteral("'%1'").arg(QString::fromUtf8("醬油")) +
                 QStringLiteral(" Order By ItemName "),
             4},
            {"production quantity",
             QStringLiteral("select sum(Qty) as ProdQty ") + QStringLiteral(" From ProdRPT ") +
                 QStringLiteral(" where ItemName = ") + item + QStringLiteral("   And ProdDate >= ") +
                 kFirstDay + QStringLiteral("   And ProdDate <= ") + kLastDay,
             1},
            {"distribution quantity",
             QStringLiteral("select sum(Qty) as ProdQty ") + QStringLiteral(" From ProdPlan ") +
                 QStringLiteral(" where ItemName = ") + item + QStringLiteral("   And orderDate >= ") +
                 kFirstDay + QStringLiteral("   And orderDate <= ") + kLastDay,
             1},
        };
        // Each statement gives one row per kind, tagged kind-name.
        const QStringList kinds = pgInfo().valid() ? QStringList{kSqlite, kPostgres} : QStringList{kSqlite};
        for (const QString &kind : kinds) {
            for (const auto &[name, sql, columns] : statements)
                QTest::addRow("%s-%s", qPrintable(kind), name) << kind << sql << columns;
        }
    }

    void reportStatementsRun()
    {
        QFETCH(QString, kind);
        QFETCH(QString, statement);
        QFETCH(int, columns);
        // The statements run against every listed store, so at least two are needed.
        const QStringList ids = storeList(kind);
        QVERIFY(ids.size() >= 2);
        // A dish with figures on the last day in the first store, and a
        // material of its own name.
        QSqlQuery pick = exec(
            kind,
            QStringLiteral("SELECT p.ItemName FROM PRODRPT p, MATLIST m WHERE p.STOREID = '") + ids[0] +
                QStringLiteral("' AND p.ProdDate = ") + kLastDay +
                QStringLiteral(" AND p.SaleQty > 0 AND m.MatName = p.ItemName ORDER BY p.SaleQty DESC, 1"));
        QVERIFY(pick.next());
        // The dish has sales on the last day in the first store and a material of the same name,
        // so the price, sales and material statements all find rows; the highest SaleQty comes
        // first and the first column breaks ties, which keeps the choice stable.
        const QString item = QLatin1Char('\'') + pick.value(0).toString() + QLatin1Char('\'');
        // ids {"A","B"} become 'A','B' inside the IN list; QString::replace matches case here, so
        // only the upper-case placeholders change while ItemName stays as it is, and STOREID does
        // not contain STORES.
        statement.replace(QStringLiteral("STORES"),
                          QLatin1Char('\'') + ids.join(QStringLiteral("','")) + QLatin1Char('\''));
        statement.replace(QStringLiteral("ITEM"), item);

        QSqlQuery q = exec(kind, statement);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QVERIFY2(q.next(), "no row");
        QCOMPARE(q.record().count(), columns);
        // A SUM over no rows would be NULL, so a non-null last column shows the filters matched
        // rows and not only that the statement ran.
        QVERIFY2(!q.value(q.record().count() - 1).isNull(), "last column is null");
    }

    void storeList_data() { addKinds(); }
    void storeList()
    {
        QFETCH(QString, kind);
        // Five stores with an id; the one in zone XXX and the row without an
        // id stay out of the list, which follows ListNo, not the ids.
        const QStringList ids = storeList(kind);
        QCOMPARE(ids.size(), 4);
        // Six rows: five stores with an id and one with an empty id.
        QCOMPARE(count(kind, QStringLiteral("select count(*) from STORE")), 6);
        QCOMPARE(count(kind, QStringLiteral("select count(*) from STORE where StoreID = ''")), 1);
        QCOMPARE(count(kind, QStringLiteral("select count(*) from STORE where zoneno = 'XXX'")), 1);
        QCOMPARE(count(kind, QStringLiteral(
                                 "select count(*) from STORE where zoneno is null or StoreName is null")),
                 0);
        QSqlQuery q =
            exec(kind, QStringLiteral("select StoreID from STORE where StoreID <> '' order by ListNo"));
        QStringList all;
        while (q.next())
            all << q.value(0).toString();
        QCOMPARE(all.size(), 5);
        QStringList byId = all;
        byId.sort();
        // The list order must differ from sorted ids; otherwise a query ordered by StoreID instead
        // of ListNo would pass unnoticed.
        QVERIFY2(all != byId, "list order equals id order");
        // The store of zone XXX has figures of its own, which the list never shows.
        QVERIFY(count(kind, QStringLiteral("select count(*) from PRODRPT where STOREID in "
                                           "(select StoreID from STORE where zoneno = 'XXX')")) > 0);
    }

    // The rows the reports treat specially are all there.
    void specialRowsExist_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");
        // Each count must be positive; a zero means the generator has lost a kind of row that some
        // report treats specially.
        const QList<QPair<const char *, QString>> cases = {
            {"KPType empty", QStringLiteral("select count(*) from MenuItem where KPType = ''")},
            {"KPType null", QStringLiteral("select count(*) from MenuItem where KPType is null")},
            {"KPType NI", QStringLiteral("select count(*) from MenuItem where KPType = 'NI'")},
            {"KPType K", QStringLiteral("select count(*) from MenuItem where KPType like 'K%'")},
            {"KPType R", QStringLiteral("select count(*) from MenuItem where KPType like 'R%'")},
            {"KPType ordinary", QStringLiteral("select count(*) from MenuItem where KPType in ('P', 'A')")},
            {"K and R only in the ordinary categories too",
             QStringLiteral(
                 "select count(*) from MenuItem where TypeNo < 12 and (KPType like 'K%' or KPType like "
                 "'R%')")},
            {"same name twice in a category",
             QStringLiteral(
                 "select count(*) from (select TypeNo, ItemName from MenuItem group by TypeNo, ItemName "
                 "having count(*) > 1) d")},
            {"category of kitchen and raw items only",
             QStringLiteral(
                 "select count(*) from MenuType where TypeNo not in (select TypeNo from MenuItem where "
                 "KPType is null or (KPType not like 'K%' and KPType not like 'R%'))")},
            {"figures of a dish missing from the menu",
             QStringLiteral(
                 "select count(*) from PRODRPT where ItemName not in (select ItemName from MenuItem)")},
            {"dish without a material of its name",
             QStringLiteral(
                 "select count(*) from MenuItem where ItemName not in (select MatName from MATLIST)")},
            {"material without usage",
             QStringLiteral("select count(*) from MATLIST where MatNo like 'M%' and MatName not in "
                            "(select MatName from MATUSAGE)")},
            {"shipment of another order type",
             QStringLiteral("select count(*) from po_i where ordertype <> '1'")},
            {"shipment without figures",
             QStringLiteral(
                 "select count(*) from po_i s where not exists (select 1 from PRODRPT p where p.STOREID = "
                 "s.sourceid and p.ItemName = s.itemname and p.ProdDate = s.ShipDate)")},
            {"more received than booked",
             QStringLiteral(
                 "select count(*) from po_i s, PRODRPT p where p.STOREID = s.sourceid and p.ItemName = "
                 "s.itemname and p.ProdDate = s.ShipDate and s.ordertype = '1' and s.qty > p.Qty")},
            {"half portions", QStringLiteral("select count(*) from PRODRPT where SaleQty <> floor(SaleQty)")},
            {"stock-take differences", QStringLiteral("select count(*) from PRODRPT where adjustqty <> 0")},
            {"CustApp RT",
             QStringLiteral("select count(*) from xxPARAM where ParamID = 'CustApp' and ParamValue = "
                            "'RT'")},
            {"setting with an empty value",
             QStringLiteral("select count(*) from xxPARAM where ParamValue = '' or ParamValue is null")},
        };
        const QStringList kinds = pgInfo().valid() ? QStringList{kSqlite, kPostgres} : QStringList{kSqlite};
        for (const QString &kind : kinds) {
            for (const auto &[name, sql] : cases)
                QTest::addRow("%s-%s", qPrintable(kind), name) << kind << sql;
        }
    }

    void specialRowsExist()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        QVERIFY2(count(kind, sql) > 0, qPrintable(sql));
    }

    void stockCarriesOver_data() { addKinds(); }
    void stockCarriesOver()
    {
        QFETCH(QString, kind);
        // Ordered by store, dish and day, so consecutive rows of one store and dish are that
        // pair's figures in day order.
        QSqlQuery q =
            exec(kind, QStringLiteral("select STOREID, ItemName, ProdDate, BBQty, Qty, InQty, OutQty, TQty, "
                                      "ODQty, GQty, SaleQty, PCQty, adjustqty from PRODRPT "
                                      "order by STOREID, ItemName, ProdDate"));
        QString lastKey;
        QString lastDay;
        double lastPc = 0;
        int rows = 0, pairs = 0, carried = 0, gaps = 0;
        while (q.next()) {
            ++rows;
            const QString key = q.value(0).toString() + QLatin1Char('-') + q.value(1).toString();
            const QString day = norm(q.value(2));
            // v holds BBQty through adjustqty in select order: v[0] is the opening stock, v[8] the
            // closing PCQty, v[9] the adjustment.
            double v[10];
            for (int i = 0; i < 10; ++i)
                v[i] = number(q.value(3 + i));
            const double bb = v[0], pc = v[8], adjust = v[9];
            // The first nine must not be negative; only the stock-take adjustment may be.
            for (int i = 0; i < 9; ++i)
                QVERIFY2(v[i] >= 0, qPrintable(key + QLatin1Char(' ') + day));
            // Multiples of one half are exact in binary floating point, which is what allows the
            // exact equality on the next line.
            QVERIFY2(std::fmod(adjust * 2, 1.0) == 0 && std::fmod(pc * 2, 1.0) == 0, "quantities are halves");
            // Closing = opening + Qty + InQty - OutQty - TQty - ODQty - GQty - SaleQty - adjust;
            // for example 3 + 10 + 2 - 1 - 0 - 1 - 0 - 9.5 - 0.5 gives 3.
            QCOMPARE(pc, bb + v[1] + v[2] - v[3] - v[4] - v[5] - v[6] - v[7] - adjust);
            if (key == lastKey) {
                // Days compare as texts, which keeps time order because norm writes the year first
                // with fixed-width fields.
                QVERIFY2(day > lastDay, qPrintable(key + QLatin1Char(' ') + day));
                // The opening stock equals the previous row's closing stock, even when a day is
                // missing between them.
                QCOMPARE(bb, lastPc);
                ++carried;
                // A day that is not exactly the next calendar day counts as a gap, and at least
                // one gap must exist.
                if (QDate::fromString(day.left(10), QStringLiteral("yyyy/MM/dd")) !=
                    QDate::fromString(lastDay.left(10), QStringLiteral("yyyy/MM/dd")).addDays(1))
                    ++gaps;
            } else {
                ++pairs;
            }
            lastKey = key;
            lastDay = day;
            lastPc = pc;
        }
        QVERIFY(rows > 500);
        QVERIFY(carried > 400);
        QVERIFY2(gaps > 0, "no day missing anywhere");
        // Not every store sells every dish.
        QVERIFY(pairs < 5 * count(kind, QStringLiteral("select count(distinct ItemName) from PRODRPT")));
    }

    void datesMatchTheProgramsLiterals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        const QStringList kinds = pgInfo().valid() ? QStringList{kSqlite, kPostgres} : QStringList{kSqlite};
        for (const QString &kind : kinds) {
            // Each row names a table, its date column, and the first and last days of the small
            // chain.
            const auto add = [&](const char *table, const char *column, const char *first, const char *last) {
                QTest::addRow("%s-%s", qPrintable(kind), table)
                    << kind << QString::fromLatin1(table) << QString::fromLatin1(column)
                    << QString::fromLatin1(first) << QString::fromLatin1(last);
            };
            add("PRODRPT", "ProdDate", "2026/12/02 00:00:00", "2026/12/11 00:00:00");
            add("OrderSum", "OPDate", "2026/12/02 00:00:00", "2026/12/11 00:00:00");
            add("OrderI", "OPDate", "2026/12/02 00:00:00", "2026/12/11 00:00:00");
            add("po_i", "ShipDate", "2026/12/02 00:00:00", "2026/12/11 00:00:00");
            add("ProdPlan", "orderDate", "2026/12/02 00:00:00", "2026/12/11 00:00:00");
        }
    }

    void datesMatchTheProgramsLiterals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QString from =
            QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + column;
        const int all = count(kind, QStringLiteral("select count(*) from ") + table);
        QVERIFY(all > 0);
        // Rows exist on both end days, and the inclusive range between them covers every row, so
        // no date lies outside it.
        QVERIFY(count(kind, from + QStringLiteral(" = '") + last + QLatin1Char('\'')) > 0);
        QVERIFY(count(kind, from + QStringLiteral(" = '") + first + QLatin1Char('\'')) > 0);
        QCOMPARE(count(kind, from + QStringLiteral(" >= '") + first + QStringLiteral("' and ") + column +
                                 QStringLiteral(" <= '") + last + QLatin1Char('\'')),
                 all);
        QSqlQuery q = exec(kind, QStringLiteral("select min(") + column + QStringLiteral("), max(") + column +
                                     QStringLiteral(") from ") + table);
        QVERIFY(q.next());
        // Both ends go through norm, so a PostgreSQL timestamp and an SQLite text compare the same
        // way.
        QCOMPARE(norm(q.value(0)), first);
        QCOMPARE(norm(q.value(1)), last);
        if (kind == kSqlite) {
            // Stored as the very text the program's literals compare with.
            QCOMPARE(q.value(1).toString(), last);
            // typeof on every row makes sure none is stored as a number or another type, which
            // would not compare with the quoted literals as text does.
            QCOMPARE(count(kind, QStringLiteral("select count(*) from ") + table +
                                     QStringLiteral(" where typeof(") + column +
                                     QStringLiteral(") <> 'text'")),
                     0);
        }
    }

    void salesMatchOrders_data() { addKinds(); }
    void salesMatchOrders()
    {
        QFETCH(QString, kind);
        // The order lines add up to the day's summary of each dish.
        QCOMPARE(count(kind,
                       QStringLiteral("select count(*) from OrderSum s where abs(s.Amt - (select sum(i.Amt) "
                                      "from OrderI i where i.STOREID = s.STOREID and i.OPDate = s.OPDate and "
                                      "i.ItemName = s.ItemName)) > 0.001 or abs(s.Qty - (select sum(i.Qty) "
                                      "from OrderI i where i.STOREID = s.STOREID and i.OPDate = s.OPDate and "
                                      "i.ItemName = s.ItemName)) > 0.001")),
                 0);
        // Every order line has a positive amount and quantity.
        QCOMPARE(count(kind, QStringLiteral("select count(*) from OrderI where Amt <= 0 or Qty <= 0")), 0);

        QHash<QString, double> price; // first menu row of a name, as the report takes it
        QSqlQuery menu =
            exec(kind, QStringLiteral("select ItemName, Price1 from MenuItem order by TypeNo, ItemNo"));
        while (menu.next()) {
            // Only the first row of each name is kept, so a later row with the same name in
            // another category does not change the price.
            if (!price.contains(menu.value(0).toString()))
                price.insert(menu.value(0).toString(), number(menu.value(1)));
        }
        QHash<QString, double> sold;
        // Keyed "store|dish|day", with the day going through norm, the same form the summaries are
        // keyed by below.
        QSqlQuery prod = exec(kind, QStringLiteral("select STOREID, ItemName, ProdDate, SaleQty from PRODRPT "
                                                   "where SaleQty > 0"));
        while (prod.next()) {
            sold.insert(prod.value(0).toString() + QLatin1Char('|') + prod.value(1).toString() +
                            QLatin1Char('|') + norm(prod.value(2)),
                        number(prod.value(3)));
        }
        QSqlQuery sums =
            exec(kind, QStringLiteral("select STOREID, ItemName, OPDate, Qty, Amt from OrderSum"));
        qsizetype rows = 0;
        int discounted = 0;
        while (sums.next()) {
            ++rows;
            const QString key = sums.value(0).toString() + QLatin1Char('|') + sums.value(1).toString() +
                                QLatin1Char('|') + norm(sums.value(2));
            // Each summary must find a figures row with SaleQty above 0 and the same quantity.
            QVERIFY2(sold.contains(key), qPrintable(key));
            QCOMPARE(number(sums.value(3)), sold.value(key));
            const QString name = sums.value(1).toString();
            if (!price.contains(name))
                continue; // sold without a menu row
            // The full price is quantity times menu price, and the amount must lie between 75% and
            // 100% of it: 4 at 12.5 gives 50, so 37.5 to 50 passes.
            const double full = sold.value(key) * price.value(name);
            const double amt = number(sums.value(4));
            QVERIFY2(amt <= full && amt >= full * 0.75, qPrintable(key));
            if (amt < full)
                ++discounted;
        }
        // Equal counts mean no sales row lacks a summary, as long as no two summaries share a key.
        QCOMPARE(rows, sold.size());
        // At least one amount must be below its full price.
        QVERIFY(discounted > 0);
    }

    void sameSeedSameChain()
    {
        QSqlDatabase a = openSqlite(QStringLiteral("seed-a"), m_dir.filePath(QStringLiteral("a.db")));
        QSqlDatabase b = openSqlite(QStringLiteral("seed-b"), m_dir.filePath(QStringLiteral("b.db")));
        QSqlDatabase c = openSqlite(QStringLiteral("seed-c"), m_dir.filePath(QStringLiteral("c.db")));
        // a and b share seed 7, and c uses 8.
        DemoChain(smallChain(7)).generate(a);
        DemoChain(smallChain(7)).generate(b);
        DemoChain(smallChain(8)).generate(c);
        for (const QString &table : DemoChain::tableNames())
            QCOMPARE(fingerprint(a, table), fingerprint(b, table));
        // A different seed must change the figures.
        QVERIFY(fingerprint(a, QStringLiteral("PRODRPT")) != fingerprint(c, QStringLiteral("PRODRPT")));
        // Nothing depends on the day it is generated.
        QCOMPARE(fingerprint(a, QStringLiteral("PRODRPT")),
                 fingerprint(db(kSqlite), QStringLiteral("PRODRPT")));
    }

    void sameChainInBothDatabases_data()
    {
        QTest::addColumn<QString>("table");
        // One row per table that tableNames lists; the rows are added whether or not a server
        // exists, so the test itself skips.
        for (const QString &table : DemoChain::tableNames())
            QTest::newRow(qPrintable(table)) << table;
    }

    void sameChainInBothDatabases()
    {
        if (!m_havePg)
            QSKIP("No PostgreSQL test server");
        QFETCH(QString, table);
        qint64 liteRows = 0, pgRows = 0;
        const QByteArray lite = fingerprint(db(kSqlite), table, &liteRows);
        const QByteArray pg = fingerprint(db(kPostgres), table, &pgRows);
        // The row counts are compared first, so a count mismatch is reported as that and not as
        // differing hashes.
        QCOMPARE(pgRows, liteRows);
        QVERIFY(liteRows > 0);
        QCOMPARE(pg, lite);
    }

    void rowCountsAreReported()
    {
        QSqlDatabase d = openSqlite(QStringLiteral("counts"), m_dir.filePath(QStringLiteral("counts.db")));
        DemoChain chain(smallChain());
        int lastDay = 0, days = 0;
        // The callback must be called with days 1, 2 and so on in order, each exactly once, with
        // the day count as total.
        chain.setProgress([&](int done, int total) {
            QCOMPARE(done, lastDay + 1);
            lastDay = done;
            days = total;
        });
        chain.generate(d);
        QCOMPARE(days, 10);
        QCOMPARE(lastDay, 10);
        QCOMPARE(chain.firstDay(), QDate(2026, 12, 2));
        // One count per table, each of which must equal a fresh count(*).
        QCOMPARE(chain.rowCounts().size(), DemoChain::tableNames().size());
        for (const auto &[table, rows] : chain.rowCounts())
            QCOMPARE(countIn(d, QStringLiteral("select count(*) from ") + table), rows);
    }

    void existingTablesNeedReplace()
    {
        QSqlDatabase d = openSqlite(QStringLiteral("again"), m_dir.filePath(QStringLiteral("again.db")));
        DemoChain(smallChain(7)).generate(d);
        const QByteArray before = fingerprint(d, QStringLiteral("PRODRPT"));
        // Loading into a database that already has the tables throws, and PRODRPT keeps its seed-7
        // content.
        QVERIFY_THROWS_EXCEPTION(Failure, DemoChain(smallChain(9)).generate(d));
        QCOMPARE(fingerprint(d, QStringLiteral("PRODRPT")), before);

        DemoChainOptions o = smallChain(9);
        // replace allows the existing tables to be overwritten.
        o.replace = true;
        DemoChain chain(o);
        chain.generate(d);
        QVERIFY(fingerprint(d, QStringLiteral("PRODRPT")) != before);
        qint64 rows = 0;
        fingerprint(d, QStringLiteral("STORE"), &rows);
        // STORE holds six rows after the reload, not twelve, so the old rows were replaced rather
        // than added to.
        QCOMPARE(rows, qint64(6));
        // The load left the database's own settings as they were.
        QSqlQuery q(d);
        // journal_mode delete, synchronous 2 and cache_size -2000 are SQLite's defaults for a new
        // connection, so the load leaves the connection with its defaults.
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("delete"));
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size")) && q.next());
        QCOMPARE(q.value(0).toInt(), -2000);
    }

    void optionsOutOfRangeAreRefused_data()
    {
        QTest::addColumn<int>("stores");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("days");
        // One store, 13 dishes and 0 days each fall just below the smallest values accepted in
        // smallestChainHasEverySpecialRow: 2 stores, 14 dishes, 1 day.
        QTest::newRow("one store") << 1 << 20 << 10;
        QTest::newRow("too few dishes") << 5 << 13 << 10;
        QTest::newRow("no day") << 5 << 20 << 0;
    }

    void optionsOutOfRangeAreRefused()
    {
        QFETCH(int, stores);
        QFETCH(int, items);
        QFETCH(int, days);
        // The data tag makes the connection name and file unique for each row.
        const QString name = QStringLiteral("refused-") + QString::fromLatin1(QTest::currentDataTag());
        QSqlDatabase d = openSqlite(name, m_dir.filePath(name + QStringLiteral(".db")));
        DemoChainOptions o = smallChain();
        o.stores = stores;
        o.items = items;
        o.days = days;
        QVERIFY_THROWS_EXCEPTION(Failure, DemoChain(o).generate(d));
        // No table exists afterwards, so the options are refused before anything is created.
        QVERIFY(d.tables().isEmpty());
    }

    void smallestChainHasEverySpecialRow()
    {
        QSqlDatabase d = openSqlite(QStringLiteral("tiny"), m_dir.filePath(QStringLiteral("tiny.db")));
        DemoChainOptions o = smallChain();
        o.stores = 2;
        o.items = 14;
        o.days = 1;
        DemoChain(o).generate(d);
        QSqlQuery q(d);
        // Of the two stores only one passes the list's filter.
        QVERIFY(q.exec(QStringLiteral("select count(*) from STORE where StoreID <> '' and zoneno <> 'XXX'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // Six distinct classes: NULL (through coalesce), empty, NI, K3, R2 and P.
        QVERIFY(q.exec(QStringLiteral("select count(distinct coalesce(KPType, '<null>')) from MenuItem "
                                      "where KPType is null or KPType in ('', 'NI', 'K3', 'R2', 'P')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 6);
        // Exactly one name appears twice within a category.
        QVERIFY(q.exec(QStringLiteral("select count(*) from (select TypeNo, ItemName from MenuItem "
                                      "group by TypeNo, ItemName having count(*) > 1) d")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_DbDemoChain)
#include "tst_dbdemochain.moc"
