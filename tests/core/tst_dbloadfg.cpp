// Test labels: db
#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/LoadFG.h"
#include "foundation/GridModel.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "ScratchDatabase.h"
#include "TestEnv.h"

#include <QTest>

using namespace hof;
using namespace hof::test;

namespace {

// A table with every kind of column the reports read, in both databases'
// own types; SQLite keeps dates as "YYYY/MM/DD HH:MM:SS" texts.
void createItems(const ScratchDatabase &db)
{
    // The timestamp type comes from the fixture, so one table layout serves both databases while
    // each keeps its own column types.
    const QString ts = db.timestampType();
    db.chain().execute(
        QStringLiteral("CREATE TABLE Items (ItemID VARCHAR(10), ItemName VARCHAR(40), Qty INTEGER, "
                       "Big BIGINT, Price NUMERIC(18,2), Rate DOUBLE PRECISION, RptDate DATE, "
                       "FileDate ") +
        ts + QStringLiteral(", updDATE ") + ts + QStringLiteral(", OtherTime ") + ts + QStringLiteral(")"));
    // RptDate is a DATE column; on SQLite the value carries a midnight time, following the text
    // layout noted above, while PostgreSQL takes the plain date literal.
    const QString d1 =
        db.postgres() ? QStringLiteral("'2005/03/12'") : QStringLiteral("'2005/03/12 00:00:00'");
    // Row A01: a tab inside the name; 9007199254740993, which is 2^53 + 1 and so cannot pass
    // through a double unchanged (it would come back as ...992); 12.50, whose trailing zero the
    // grid drops; and three timestamps, each with a time of day.
    db.chain().execute(
        QStringLiteral("INSERT INTO Items VALUES ('A01', 'Tab\there', 12, 9007199254740993, 12.50, 0.1, ") +
        d1 + QStringLiteral(", '2005/03/12 13:45:07', '2005/03/13 08:00:00', '2005/03/14 23:59:59')"));
    // Row A02 is NULL in every column but its ID, so each of its cells must come out as an empty
    // string.
    db.chain().execute(
        QStringLiteral("INSERT INTO Items VALUES ('A02', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                       "NULL, NULL)"));
    // Row A03: a non-ASCII name, a negative and a zero integer, a thirteen-digit price and 1e20,
    // which the grid must show in full digits rather than in exponent form.
    db.chain().execute(
        QStringLiteral("INSERT INTO Items VALUES ('A03', '炒飯', -3, 0, 1234567890123.40, 1e20, ") + d1 +
        QStringLiteral(", NULL, NULL, NULL)"));
}

// Collects the text of every column of one grid row; row 0 is the heading row.
QStringList rowCells(const GridModel &grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.cols(); ++c)
        cells.append(grid.text(row, c));
    return cells;
}

} // namespace

// Each _data slot calls addDatabaseRows, which supplies the "kind" that every test fetches first
// and passes to its ScratchDatabase.
class TestDbLoadFG : public QObject
{
    Q_OBJECT

private slots:
    void fieldTexts_data() { addDatabaseRows(); }
    void fieldTexts();
    void rocCalendarAndExpressions_data() { addDatabaseRows(); }
    void rocCalendarAndExpressions();
    void emptyResult_data() { addDatabaseRows(); }
    void emptyResult();
    void appendKeepsRows_data() { addDatabaseRows(); }
    void appendKeepsRows();
    void failingStatement_data() { addDatabaseRows(); }
    void failingStatement();
};

void TestDbLoadFG::fieldTexts()
{
    QFETCH(QString, kind);
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    createItems(db);

    GridModel grid;
    // Twelve headings for a ten-field result: the column count afterwards is 10, so LoadFG sizes
    // the grid from the result, not from the format string.
    grid.setFormatString(QStringLiteral("a|b|c|d|e|f|g|h|i|j|k|l")); // more columns than fields
    QVERIFY(LoadFG(db.chain(), DateStyle(), grid, QStringLiteral("SELECT * FROM Items ORDER BY ItemID")));
    QCOMPARE(grid.cols(), 10);
    // The heading row plus the three items.
    QCOMPARE(grid.rows(), 4);
    QCOMPARE(grid.text(0, 0), QStringLiteral("a")); // the heading row stays
    // FileDate and updDATE keep their time of day, while OtherTime, a column of the same type,
    // shows only the date: the expected form depends on the column, not on its type.
    QCOMPARE(rowCells(grid, 1),
             (QStringList{QStringLiteral("A01"), QStringLiteral("Tab\there"), QStringLiteral("12"),
                          QStringLiteral("9007199254740993"), QStringLiteral("12.5"), QStringLiteral("0.1"),
                          QStringLiteral("2005/03/12"), QStringLiteral("2005/03/12 13:45:07"),
                          QStringLiteral("2005/03/13 08:00:00"), QStringLiteral("2005/03/14")}));
    QCOMPARE(rowCells(grid, 2),
             (QStringList{QStringLiteral("A02"), QString(), QString(), QString(), QString(), QString(),
                          QString(), QString(), QString(), QString()}));
    // Only the first seven cells are compared; the expected "100000000000000000000" is 1e20
    // written out in digits.
    QCOMPARE(rowCells(grid, 3).mid(0, 7),
             (QStringList{QStringLiteral("A03"), QStringLiteral("炒飯"), QStringLiteral("-3"),
                          QStringLiteral("0"), QStringLiteral("1234567890123.4"),
                          QStringLiteral("100000000000000000000"), QStringLiteral("2005/03/12")}));
    // Every loaded row, never the heading row, must carry row data 9.
    for (int r = 1; r < grid.rows(); ++r)
        QCOMPARE(grid.rowData(r).toInt(), 9);
    // After loading, the current row is the first data row, drawing is turned back on and no
    // message was shown.
    QCOMPARE(grid.row(), 1);
    QVERIFY(grid.redraw());
    QCOMPARE(ui.shown.size(), 0);
}

void TestDbLoadFG::rocCalendarAndExpressions()
{
    QFETCH(QString, kind);
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    createItems(db);
    // With the "CC/MM/DD" style, RptDate 2005/03/12 becomes year 2005 - 1911 = 94, giving
    // "94/03/12".
    const DateStyle roc(QStringLiteral("CC/MM/DD"), QStringLiteral("/"));

    GridModel grid;
    // The aliases decide the form: LastDay takes the calendar style, while FILEDATE, which holds a
    // timestamp, stays a full Gregorian date and time. Left() has to work on both databases.
    QVERIFY(LoadFG(db.chain(), roc, grid,
                   QStringLiteral("SELECT Max(RptDate) AS LastDay, Max(FileDate) AS FILEDATE, "
                                  "Count(*) AS N, Sum(Price) AS Total, Left(ItemName, 1) AS Initial "
                                  "FROM Items WHERE ItemID = 'A01' GROUP BY ItemName")));
    QCOMPARE(grid.cols(), 5);
    QCOMPARE(rowCells(grid, 1),
             (QStringList{QStringLiteral("94/03/12"), QStringLiteral("2005/03/12 13:45:07"),
                          QStringLiteral("1"), QStringLiteral("12.5"), QStringLiteral("T")}));
}

void TestDbLoadFG::emptyResult()
{
    QFETCH(QString, kind);
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    createItems(db);

    GridModel grid;
    // Four headings and one old data row are set up before a query that returns no rows.
    grid.setFormatString(QStringLiteral("x|y|z|w"));
    grid.addRow({QStringLiteral("old")});
    // An empty result returns false. The old row is dropped, leaving only the heading row, and the
    // four columns from the format string stay, although the query selected one.
    QVERIFY(!LoadFG(db.chain(), DateStyle(), grid,
                    QStringLiteral("SELECT ItemID FROM Items WHERE ItemID = 'none'")));
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.cols(), 4);
    QVERIFY(grid.redraw());
    QCOMPARE(ui.shown.size(), 0);
}

void TestDbLoadFG::appendKeepsRows()
{
    QFETCH(QString, kind);
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    createItems(db);

    GridModel grid;
    grid.setFormatString(QStringLiteral("id|name"));
    grid.addRow({QStringLiteral("old"), QStringLiteral("row")});
    // The final true appends. Qty > 0 matches only A01 (12): A02 is NULL and A03 is -3. That gives
    // heading + old row + A01 = 3 rows.
    QVERIFY(LoadFG(db.chain(), DateStyle(), grid,
                   QStringLiteral("SELECT ItemID, Qty FROM Items WHERE Qty > 0"), true));
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(rowCells(grid, 1), (QStringList{QStringLiteral("old"), QStringLiteral("row")}));
    QCOMPARE(rowCells(grid, 2), (QStringList{QStringLiteral("A01"), QStringLiteral("12")}));
    // Without the flag the grid is refilled, so the old row goes and 2 rows remain.
    QVERIFY(
        LoadFG(db.chain(), DateStyle(), grid, QStringLiteral("SELECT ItemID, Qty FROM Items WHERE Qty > 0")));
    QCOMPARE(grid.rows(), 2);
}

void TestDbLoadFG::failingStatement()
{
    QFETCH(QString, kind);
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());

    GridModel grid;
    grid.setFormatString(QStringLiteral("a|b"));
    // No table is created here. The statement holds a CRLF and, on SQLite, a date between # signs,
    // so the text shown can be compared with the statement exactly as it was passed in.
    const QString sql =
        QStringLiteral("SELECT Left(x, 1) FROM NoSuchTable\r\nWHERE d = ") +
        (db.postgres() ? QStringLiteral("'2005/03/12'") : QStringLiteral("#2005/03/12 00:00:00#"));
    QVERIFY(!LoadFG(db.chain(), DateStyle(), grid, sql));
    QVERIFY(grid.redraw());
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].icon, MsgIcon::Exclamation);
    // The statement as the program built it, not as rewritten for SQLite.
    QVERIFY2(ui.shown[0].text.startsWith(QStringLiteral("處理程序: (LoadFG\r\npvSQL:") + sql +
                                         QStringLiteral(")\r\n")),
             qPrintable(ui.shown[0].text));
    // The database's own error names the missing table; letter case is ignored, so either
    // database's spelling of the name passes.
    QVERIFY2(ui.shown[0].text.contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive),
             qPrintable(ui.shown[0].text));
    // The same statement must also reach the error log file set up by the test install.
    const QString err = QString::fromUtf8(TestInstall::readFile(install.config.gsErrFile));
    HOF_VERIFY_CONTAINS(err, QStringLiteral("pvSQL:") + sql);
}

QTEST_GUILESS_MAIN(TestDbLoadFG)
#include "tst_dbloadfg.moc"
