#pragma once

// A small chain for the store report tests, on SQLite and on the test
// PostgreSQL server, with figures small enough to add up by hand. Shared by
// the store report tests.

#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "foundation/GridModel.h"
#include "reports/ReportRequest.h"

#include "OutcomeRecorder.h"
#include "RecordingStatus.h"
#include "ScratchDatabase.h"

#include <QStringList>

namespace hof::test {

// Menu (price, KPType):
//   1 麵食: 牛肉麵 120 "A", 炸醬麵 80 "", 陽春麵 50 "NI"
//   2 飯類: 炒飯 90 "B", 滷肉飯 35 "K1", 雞腿飯 110 "R2", O'Neil飯 60 "B"
//   3 飲料: 紅茶 25 "C", 紅茶 30 "C" (the same name twice)
//   4 小菜: 泡菜 20 "K3", 豆干 15 "NI"
//   5 其他: 滷味 40 "K9" (nothing passes either report's rules)
// Stores S01, S02, S03. Business days 2024/03/04 and 2024/03/05.
class ReportFixture
{
public:
    explicit ReportFixture(const QString &kind, bool withOrderSum = true) : m_db(kind)
    {
        if (!m_db.connect())
            return;
        const bool pg = m_db.postgres();
        const QString num = pg ? QStringLiteral("numeric(12,2)") : QStringLiteral("REAL");
        const QString date = m_db.timestampType();
        run(QStringLiteral("CREATE TABLE MenuType (TypeNo integer, TypeName varchar(30))"));
        run(QStringLiteral(
                "CREATE TABLE MenuItem (TypeNo integer, ItemNo integer, ItemName varchar(40), Price1 ") +
            num + QStringLiteral(", KPType varchar(4))"));
        run(QStringLiteral("CREATE TABLE PRODRPT (STOREID varchar(10), ItemName varchar(40), ProdDate ") +
            date +
            QStringLiteral(", BBQty %1, Qty %1, InQty %1, OutQty %1, TQty %1, ODQty %1, GQty %1, SaleQty %1, "
                           "PCQty %1, PCAmt %1, adjustqty %1)")
                .arg(num));
        run(QStringLiteral("CREATE TABLE OrderI (STOREID varchar(10), OPDate ") + date +
            QStringLiteral(", OrderNo integer, ItemName varchar(40), Qty %1, Price %1, Amt %1)").arg(num));
        if (withOrderSum)
            run(QStringLiteral("CREATE TABLE OrderSum (STOREID varchar(10), OPDate ") + date +
                QStringLiteral(", ItemName varchar(40), Qty %1, Amt %1)").arg(num));

        const char *types[][2] = {{"1", "麵食"}, {"2", "飯類"}, {"3", "飲料"}, {"4", "小菜"}, {"5", "其他"}};
        for (const auto &t : types)
            run(QStringLiteral("INSERT INTO MenuType VALUES (%1, '%2')")
                    .arg(QString::fromUtf8(t[0]), QString::fromUtf8(t[1])));
        const char *items[][5] = {
            {"1", "1", "牛肉麵", "120", "A"},   {"1", "2", "炸醬麵", "80", ""},
            {"1", "3", "陽春麵", "50", "NI"},   {"2", "1", "炒飯", "90", "B"},
            {"2", "2", "滷肉飯", "35", "K1"},   {"2", "3", "雞腿飯", "110", "R2"},
            {"2", "4", "O''Neil飯", "60", "B"}, {"3", "1", "紅茶", "25", "C"},
            {"3", "2", "紅茶", "30", "C"},      {"4", "1", "泡菜", "20", "K3"},
            {"4", "2", "豆干", "15", "NI"},     {"5", "1", "滷味", "40", "K9"},
        };
        for (const auto &i : items)
            run(QStringLiteral("INSERT INTO MenuItem VALUES (%1, %2, '%3', %4, '%5')")
                    .arg(QString::fromUtf8(i[0]), QString::fromUtf8(i[1]), QString::fromUtf8(i[2]),
                         QString::fromUtf8(i[3]), QString::fromUtf8(i[4])));

        // store, item, day: BB, Qty, In, Out, T, OD, G, Sale, PC, PCAmt, adjust
        prod("S01", "牛肉麵", "2024/03/04", "9, 9, 0, 0, 0, 1, 0, 5, 2, 240, 0");
        prod("S01", "牛肉麵", "2024/03/05", "2, 10, 1, 0, 1, 1, 0, 8, 3, 360, 0");
        prod("S02", "牛肉麵", "2024/03/05", "1, 5, 0, 1, 0, 0.5, 1, 3, 0.5, 60, -0.5");
        prod("S03", "牛肉麵", "2024/03/05", "100, 100, 0, 0, 0, 50, 0, 0, 150, 0, 0");
        prod("S01", "炒飯", "2024/03/05", "0, 4, 0, 0, 0, 0, 0, 4, 0, 0, 0");
        prod("S02", "O''Neil飯", "2024/03/05", "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
        prod("S01", "紅茶", "2024/03/05", "0, 10, 0, 0, 0, 0, 0, 6, 4, 100, 0");
        prod("S01", "炸醬麵", "2024/03/05", "1, 2, 0, 0, 0, 1, 0, 2, 0, 0, 0");
        prod("S01", "滷肉飯", "2024/03/05", "0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0");
        prod("S01", "未上架", "2024/03/05", "0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0");
        // A day on which every figure is 0.
        prod("S01", "炒飯", "2024/03/06", "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");

        if (withOrderSum) {
            sum("S01", "牛肉麵", "2024/03/05", "900");
            sum("S02", "牛肉麵", "2024/03/05", "350");
            sum("S03", "牛肉麵", "2024/03/05", "5000");
            sum("S01", "牛肉麵", "2024/03/04", "77");
            sum("S01", "炒飯", "2024/03/05", "360");
            sum("S01", "紅茶", "2024/03/05", "150");
            sum("S01", "炸醬麵", "2024/03/05", "160");
        }
        line("S01", "牛肉麵", "2024/03/05", "100");
        line("S01", "牛肉麵", "2024/03/05", "200");
        line("S02", "牛肉麵", "2024/03/05", "50");
        line("S03", "牛肉麵", "2024/03/05", "4000");
        line("S01", "炒飯", "2024/03/05", "90");
        line("S01", "炒飯", "2024/03/04", "11");
        m_ok = true;
    }

    bool ok() const { return m_ok; }
    ScratchDatabase &db() { return m_db; }
    // The chain connection, open on the fixture's database.
    DbConnection &connection() const { return m_db.chain(); }
    void run(const QString &sql) { connection().execute(sql); }

    static SelectionRow row(const QString &id, bool marked, const QString &name = QString())
    {
        SelectionRow r;
        r.id = id;
        r.name = name;
        r.marked = marked;
        return r;
    }

    // Stores S01 and S02 marked, S03 not; the given categories marked; the
    // dialect of the open chain connection.
    ReportRequest request(const QStringList &markedTypes) const
    {
        ReportRequest r;
        r.dialect = SetDBType(connection());
        r.stores = {row(QStringLiteral("S01"), true), row(QStringLiteral("S02"), true),
                    row(QStringLiteral("S03"), false)};
        const char *names[] = {"麵食", "飯類", "飲料", "小菜", "其他"};
        for (int t = 1; t <= 5; ++t) {
            const QString id = QString::number(t);
            r.types.append(row(id, markedTypes.contains(id), QString::fromUtf8(names[t - 1])));
        }
        return r;
    }

private:
    void prod(const char *store, const char *item, const char *day, const char *figures)
    {
        run(QStringLiteral("INSERT INTO PRODRPT VALUES ('%1', '%2', '%3 00:00:00', %4)")
                .arg(QString::fromUtf8(store), QString::fromUtf8(item), QString::fromUtf8(day),
                     QString::fromUtf8(figures)));
    }
    void sum(const char *store, const char *item, const char *day, const char *amount)
    {
        run(QStringLiteral("INSERT INTO OrderSum VALUES ('%1', '%2 00:00:00', '%3', 1, %4)")
                .arg(QString::fromUtf8(store), QString::fromUtf8(day), QString::fromUtf8(item),
                     QString::fromUtf8(amount)));
    }
    void line(const char *store, const char *item, const char *day, const char *amount)
    {
        run(QStringLiteral("INSERT INTO OrderI VALUES ('%1', '%2 00:00:00', 1, '%3', 1, %4, %4)")
                .arg(QString::fromUtf8(store), QString::fromUtf8(day), QString::fromUtf8(item),
                     QString::fromUtf8(amount)));
    }

    ScratchDatabase m_db;
    bool m_ok = false;
};

// The rows of a grid from row `from`, cells joined by "|" with empty cells
// at the end left off, as the export list and the work grid are compared.
inline QStringList gridLines(const GridModel &grid, int from = 0, int lastCol = -1)
{
    QStringList out;
    const int last = lastCol < 0 ? grid.cols() - 1 : lastCol;
    for (int r = from; r < grid.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c <= last; ++c)
            cells.append(grid.text(r, c));
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// An export or printed line without its row separator and empty end cells.
inline QString trimmedLine(QString line)
{
    if (line.endsWith(QLatin1Char(';')))
        line.chop(1);
    while (line.endsWith(QLatin1Char('|')))
        line.chop(1);
    return line;
}

} // namespace hof::test
