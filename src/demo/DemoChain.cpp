#include "demo/DemoChain.h"

#include "foundation/Clock.h"
#include "foundation/Failure.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace hof {

namespace {

// ---------------------------------------------------------------------------
// Schema

enum class ColType { Text, Int, Qty, Money, Rate, Date };

// One column of a demo table; the length is used only for Text columns, as the varchar size.
struct ColumnDef
{
    const char *name;
    ColType type;
    int length; // texts only
};

// A table as created by createTableSql and filled by a TableSink; the column order is also the
// order of the cells every add() must pass.
struct TableDef
{
    const char *name;
    std::vector<ColumnDef> columns;
};

// Quantities, amounts and prices are decimals in the chain database; dates are
// business days without time. Extra columns beyond what the reports read
// (store names, order numbers, ...) make the data look like a real chain.
const std::vector<TableDef> &schema()
{
    using C = ColType;
    // Built once on first use and shared. DemoChain::tableNames, the existence check, creation and
    // the row counts all follow this order.
    static const std::vector<TableDef> tables = {
        {"xxPARAM", {{"ParamID", C::Text, 30}, {"ParamValue", C::Text, 200}}},
        {"STORE",
         {{"StoreID", C::Text, 10},
          {"StoreName", C::Text, 40},
          {"zoneno", C::Text, 6},
          {"ListNo", C::Int, 0}}},
        {"MenuType", {{"TypeNo", C::Int, 0}, {"TypeName", C::Text, 30}}},
        {"MenuItem",
         {{"TypeNo", C::Int, 0},
          {"ItemNo", C::Int, 0},
          {"ItemName", C::Text, 40},
          {"Price1", C::Money, 0},
          {"KPType", C::Text, 4}}},
        {"PRODRPT",
         {{"STOREID", C::Text, 10},
          {"ItemName", C::Text, 40},
          {"ProdDate", C::Date, 0},
          {"BBQty", C::Qty, 0},
          {"Qty", C::Qty, 0},
          {"InQty", C::Qty, 0},
          {"OutQty", C::Qty, 0},
          {"TQty", C::Qty, 0},
          {"ODQty", C::Qty, 0},
          {"GQty", C::Qty, 0},
          {"SaleQty", C::Qty, 0},
          {"PCQty", C::Qty, 0},
          {"PCAmt", C::Money, 0},
          {"adjustqty", C::Qty, 0}}},
        {"OrderSum",
         {{"STOREID", C::Text, 10},
          {"OPDate", C::Date, 0},
          {"ItemName", C::Text, 40},
          {"Qty", C::Qty, 0},
          {"Amt", C::Money, 0}}},
        {"OrderI",
         {{"STOREID", C::Text, 10},
          {"OPDate", C::Date, 0},
          {"OrderNo", C::Int, 0},
          {"ItemName", C::Text, 40},
          {"Qty", C::Qty, 0},
          {"Price", C::Money, 0},
          {"Amt", C::Money, 0}}},
        {"MATLIST",
         {{"MatNo", C::Text, 10},
          {"MatType", C::Text, 10},
          {"MatName", C::Text, 40},
          {"MatUnit", C::Text, 6},
          {"MatPrice", C::Money, 0},
          {"Remark", C::Text, 40}}},
        {"MATUSAGE", {{"MatName", C::Text, 40}, {"ItemName", C::Text, 40}, {"UQty1", C::Rate, 0}}},
        {"po_i",
         {{"PONo", C::Int, 0},
          {"sourceid", C::Text, 10},
          {"itemname", C::Text, 40},
          {"qty", C::Qty, 0},
          {"price", C::Money, 0},
          {"ShipDate", C::Date, 0},
          {"ordertype", C::Text, 2}}},
        {"ProdPlan",
         {{"orderDate", C::Date, 0},
          {"ProdDate", C::Date, 0},
          {"ItemName", C::Text, 40},
          {"Qty", C::Qty, 0}}},
    };
    return tables;
}

// Lookup by exact name; an unknown name throws Failure, so a misspelled sink("...") fails before
// any row is written.
const TableDef &tableDef(const char *name)
{
    for (const TableDef &t : schema()) {
        if (qstrcmp(t.name, name) == 0)
            return t;
    }
    throw Failure(5, QStringLiteral("Unknown demo table ") + QString::fromLatin1(name));
}

// An index created by Builder::build after all rows are loaded; columns is pasted into the
// statement as written.
struct IndexDef
{
    const char *name;
    const char *table;
    const char *columns;
};

// The report statements select by business day and store, look dishes up
// by name and category, and sum one dish over a period (material usage).
const IndexDef kIndexes[] = {
    {"ix_xxparam_id", "xxPARAM", "ParamID"},
    {"ix_store_listno", "STORE", "ListNo"},
    {"ix_menuitem_name", "MenuItem", "ItemName"},
    {"ix_menuitem_type", "MenuItem", "TypeNo, ItemNo"},
    {"ix_prodrpt_day", "PRODRPT", "ProdDate, STOREID, ItemName"},
    {"ix_prodrpt_item", "PRODRPT", "ItemName, ProdDate"},
    {"ix_ordersum_day", "OrderSum", "OPDate, STOREID, ItemName"},
    {"ix_orderi_day", "OrderI", "OPDate, STOREID, ItemName"},
    {"ix_matlist_name", "MATLIST", "MatName"},
    {"ix_matusage_mat", "MATUSAGE", "MatName"},
    {"ix_poi_ship", "po_i", "ShipDate, sourceid, itemname"},
    {"ix_prodplan_item", "ProdPlan", "ItemName, orderDate"},
};

enum class Dialect { Sqlite, Postgres };

// Maps the abstract column types to SQL types. SQLite gets REAL for every decimal, while
// PostgreSQL gets numeric with two places, or four for usage rates. The final return is only
// reached for a value outside the enum.
QString columnType(const ColumnDef &c, Dialect d)
{
    const bool pg = d == Dialect::Postgres;
    switch (c.type) {
    case ColType::Text:
        return QStringLiteral("varchar(%1)").arg(c.length);
    case ColType::Int:
        return QStringLiteral("integer");
    case ColType::Qty:
    case ColType::Money:
        return pg ? QStringLiteral("numeric(12,2)") : QStringLiteral("REAL");
    case ColType::Rate:
        return pg ? QStringLiteral("numeric(12,4)") : QStringLiteral("REAL");
    case ColType::Date:
        // SQLite keeps "YYYY/MM/DD HH:MM:SS" texts, which compare correctly
        // with the program's date literals.
        return pg ? QStringLiteral("timestamp") : QStringLiteral("DATETIME");
    }
    return QString();
}

// For example, MenuType gives CREATE TABLE MenuType (TypeNo integer, TypeName varchar(30)).
QString createTableSql(const TableDef &t, Dialect d)
{
    QString sql = QStringLiteral("CREATE TABLE ") + QString::fromLatin1(t.name) + QStringLiteral(" (");
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QString::fromLatin1(t.columns[i].name) + QLatin1Char(' ') + columnType(t.columns[i], d);
    }
    return sql + QLatin1Char(')');
}

// Runs one statement and turns any SQL error into a Failure, which ends the build and, inside
// generate, rolls the transaction back.
void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw Failure::fromSqlError(q.lastError());
}

// The condition never holds, so no rows are read; only whether the statement compiles tells
// whether the table exists.
bool tableExists(QSqlDatabase &db, const char *name)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(name) +
                  QStringLiteral(" WHERE 1 <> 1"));
}

// Doubles every single quote, so O'Neil becomes 'O''Neil'.
QString sqlQuoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// ---------------------------------------------------------------------------
// Random numbers: SplitMix64 and our own range helpers, so that a seed gives
// the same chain with any compiler and standard library.

class Rng
{
public:
    // The whole state is one 64-bit counter; equal seeds give equal sequences on every platform.
    explicit Rng(quint64 seed) : m_state(seed) {}

    // Each call advances the counter by a fixed step and mixes it with shifts and multiplications;
    // the arithmetic wraps modulo 2^64.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    int below(int n) { return n <= 1 ? 0 : int((next() >> 11) % quint64(n)); }
    // a <= result <= b
    int range(int a, int b) { return a + below(b - a + 1); }
    // The high 53 bits of next(), scaled into [0, 1); between() and chance() are built on it.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double a, double b) { return a + (b - a) * unit(); }
    bool chance(double p) { return unit() < p; }

private:
    quint64 m_state;
};

// ---------------------------------------------------------------------------
// Cells and table writers

// A text value shared by many rows (store ids, dish names, business days):
// its bound value and its SQL literal are made once.
struct Text
{
    QByteArray utf8; // value as bound (SQLite)
    QString literal; // value as SQL literal (PostgreSQL)
};

// Stores texts in a deque, which never moves its elements on push_back. That keeps every returned
// pointer, and the UTF-8 bytes SqliteSink binds with SQLITE_STATIC, valid until the pool is
// destroyed.
class TextPool
{
public:
    // Equal values give the same entry, so each distinct store id or dish name is encoded and
    // quoted only once.
    const Text *text(QString value)
    {
        // A null text would be bound as SQL NULL; empty ids and type codes
        // must stay empty texts.
        if (value.isNull())
            value = QStringLiteral("");
        const auto it = m_index.constFind(value);
        if (it != m_index.constEnd())
            return it.value();
        m_texts.push_back(Text{value.toUtf8(), sqlQuoted(value)});
        const Text *t = &m_texts.back();
        m_index.insert(value, t);
        return t;
    }
    // Business days are not pooled: each call adds a new entry. The bound form uses slashes, as
    // SQLite dates are stored, and the literal uses dashes for a PostgreSQL timestamp; both end at
    // midnight.
    const Text *day(const QDate &date)
    {
        Text t;
        t.utf8 = date.toString(QStringLiteral("yyyy/MM/dd")).toUtf8() + " 00:00:00";
        t.literal =
            QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'");
        m_texts.push_back(t);
        return &m_texts.back();
    }

private:
    std::deque<Text> m_texts;
    QHash<QString, const Text *> m_index;
};

// One value of a row. Int and Num both keep their number in num, so an integer stays exact up to
// 2^53. Str points into the TextPool.
struct Cell
{
    enum Kind : quint8 { Null, Int, Num, Str };
    Kind kind = Null;
    double num = 0;
    const Text *text = nullptr;
};

inline Cell nul()
{
    return Cell{};
}
inline Cell num(double v)
{
    return Cell{Cell::Num, v, nullptr};
}
inline Cell integer(qint64 v)
{
    return Cell{Cell::Int, double(v), nullptr};
}
inline Cell str(const Text *t)
{
    return Cell{Cell::Str, 0, t};
}
// Quantities are kept in halves so that stock arithmetic stays exact.
inline Cell halves(int h)
{
    // For example, halves(3) is 1.5 portions; every quantity column of the chain is written
    // through here.
    return num(h / 2.0);
}
// For example, cents(11500) writes 115.
inline Cell cents(qint64 c)
{
    return num(double(c) / 100.0);
}

// Collects rows for one table. add() checks the cell count in debug builds and counts the row, and
// addRow() buffers or sends it. finish() must be called to write a last partial batch before the
// row count is final.
class TableSink
{
public:
    TableSink(QSqlDatabase &db, const TableDef &def) : m_db(db), m_def(def), m_cols(int(def.columns.size()))
    {
    }
    virtual ~TableSink() = default;
    TableSink(const TableSink &) = delete;
    TableSink &operator=(const TableSink &) = delete;

    void add(std::initializer_list<Cell> cells)
    {
        Q_ASSERT(int(cells.size()) == m_cols);
        addRow(cells.begin());
        ++m_rows;
    }
    virtual void finish() = 0;
    qint64 rows() const { return m_rows; }
    const char *name() const { return m_def.name; }

protected:
    virtual void addRow(const Cell *cells) = 0;

    // For example, "INSERT INTO MenuType (TypeNo, TypeName) VALUES ", which both sinks complete
    // with their row groups.
    QString insertHead() const
    {
        QString s = QStringLiteral("INSERT INTO ") + QString::fromLatin1(m_def.name) + QStringLiteral(" (");
        for (int i = 0; i < m_cols; ++i) {
            if (i > 0)
                s += QStringLiteral(", ");
            s += QString::fromLatin1(m_def.columns[size_t(i)].name);
        }
        return s + QStringLiteral(") VALUES ");
    }

    QSqlDatabase &m_db;
    const TableDef &m_def;
    int m_cols;
    qint64 m_rows = 0;
};

// SQLite: one prepared multi-row INSERT reused for every full batch, bound
// through the SQLite library itself on the connection Qt opened; binding
// through QSqlQuery costs several times as much per value.
class SqliteSink : public TableSink
{
public:
    // The rows per statement keep each statement at 990 bound parameters or fewer: PRODRPT's 14
    // columns give 70 rows, 980 parameters.
    SqliteSink(QSqlDatabase &db, sqlite3 *handle, const TableDef &def)
        : TableSink(db, def), m_handle(handle), m_perStatement(std::max(1, 990 / m_cols))
    {
        m_pending.reserve(size_t(m_perStatement) * size_t(m_cols));
        // The full-size statement is prepared once and reused for every full batch; a failure to
        // prepare throws from the constructor.
        m_full = prepare(m_perStatement);
    }
    ~SqliteSink() override { sqlite3_finalize(m_full); }

    void finish() override
    {
        if (m_pending.empty())
            return;
        // A partial batch gets its own statement sized for the rows left, finalized on both the
        // normal and the exceptional path.
        sqlite3_stmt *rest = prepare(int(m_pending.size()) / m_cols);
        try {
            bindAndRun(rest);
        } catch (...) {
            sqlite3_finalize(rest);
            throw;
        }
        sqlite3_finalize(rest);
    }

protected:
    void addRow(const Cell *cells) override
    {
        m_pending.insert(m_pending.end(), cells, cells + m_cols);
        // A full batch is written as soon as the last row of it arrives, so m_pending never holds
        // more than one batch.
        if (int(m_pending.size()) == m_perStatement * m_cols)
            bindAndRun(m_full);
    }

private:
    Failure error() const
    {
        return Failure(sqlite3_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)));
    }

    sqlite3_stmt *prepare(int rows) const
    {
        QString row = QStringLiteral("(?");
        for (int i = 1; i < m_cols; ++i)
            row += QStringLiteral(",?");
        row += QLatin1Char(')');
        QString s = insertHead();
        for (int r = 0; r < rows; ++r) {
            if (r > 0)
                s += QLatin1Char(',');
            s += row;
        }
        const QByteArray sql = s.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw error();
        return stmt;
    }

    // Binds the pending cells in row order to parameters 1, 2, …, runs the statement once, and
    // resets it for the next batch. An error in binding or stepping throws with SQLite's code and
    // message, and the pending cells are then kept.
    void bindAndRun(sqlite3_stmt *stmt)
    {
        int rc = SQLITE_OK;
        for (int i = 0; i < int(m_pending.size()) && rc == SQLITE_OK; ++i) {
            const Cell &c = m_pending[size_t(i)];
            switch (c.kind) {
            case Cell::Null:
                rc = sqlite3_bind_null(stmt, i + 1);
                break;
            case Cell::Int:
                rc = sqlite3_bind_int64(stmt, i + 1, sqlite3_int64(c.num));
                break;
            case Cell::Num:
                rc = sqlite3_bind_double(stmt, i + 1, c.num);
                break;
            case Cell::Str:
                // SQLITE_STATIC is enough because the text lives in the TextPool, which outlives
                // the statement's step.
                rc = sqlite3_bind_text(stmt, i + 1, c.text->utf8.constData(), int(c.text->utf8.size()),
                                       SQLITE_STATIC);
                break;
            }
        }
        if (rc == SQLITE_OK && sqlite3_step(stmt) != SQLITE_DONE)
            rc = sqlite3_errcode(m_handle);
        // Reset runs before any throw, so the reused statement is ready again even after a failed
        // batch.
        sqlite3_reset(stmt);
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw error();
        m_pending.clear();
    }

    sqlite3 *m_handle;
    int m_perStatement;
    sqlite3_stmt *m_full = nullptr;
    std::vector<Cell> m_pending;
};

// PostgreSQL: multi-row INSERTs made of literals, a thousand rows each.
class PgSink : public TableSink
{
public:
    PgSink(QSqlDatabase &db, const TableDef &def) : TableSink(db, def), m_head(insertHead())
    {
        // Capacity is a guess of about twelve characters per cell for a full batch of kRows rows.
        m_sql.reserve(qsizetype(kRows) * (m_cols * 12 + 4) + m_head.size());
    }

    void finish() override { flush(); }

protected:
    // The first row of a batch starts the statement with the INSERT head; later rows are appended
    // after a comma.
    void addRow(const Cell *cells) override
    {
        if (m_pending == 0)
            m_sql = m_head;
        else
            m_sql += QLatin1Char(',');
        m_sql += QLatin1Char('(');
        for (int i = 0; i < m_cols; ++i) {
            if (i > 0)
                m_sql += QLatin1Char(',');
            const Cell &c = cells[i];
            switch (c.kind) {
            case Cell::Null:
                m_sql += QStringLiteral("NULL");
                break;
            case Cell::Int:
                m_sql += QString::number(qint64(c.num));
                break;
            case Cell::Num:
                // Fifteen significant digits keep values such as 0.005 or 1.5 as written, without
                // binary noise.
                m_sql += QString::number(c.num, 'g', 15);
                break;
            case Cell::Str:
                m_sql += c.text->literal;
                break;
            }
        }
        m_sql += QLatin1Char(')');
        if (++m_pending == kRows)
            flush();
    }

private:
    // An empty batch sends nothing, so finish() after an exact multiple of kRows rows is harmless.
    void flush()
    {
        if (m_pending == 0)
            return;
        run(m_db, m_sql);
        m_pending = 0;
        m_sql.clear();
    }

    static constexpr int kRows = 1000;
    QString m_head;
    QString m_sql;
    int m_pending = 0;
};

// ---------------------------------------------------------------------------
// The chain itself

const char *const kStoreNames[][2] = {
    {"台北忠孝", "N"}, {"台北南京", "N"}, {"台北信義", "N"}, {"台北士林", "N"}, {"台北內湖", "N"},
    {"新北板橋", "N"}, {"新北中和", "N"}, {"新北新莊", "N"}, {"新北三重", "N"}, {"新北淡水", "N"},
    {"桃園中正", "N"}, {"桃園中壢", "N"}, {"新竹竹北", "N"}, {"新竹東門", "N"}, {"苗栗頭份", "C"},
    {"台中逢甲", "C"}, {"台中公益", "C"}, {"台中豐原", "C"}, {"彰化員林", "C"}, {"南投草屯", "C"},
    {"雲林斗六", "C"}, {"嘉義文化", "S"}, {"台南成大", "S"}, {"台南永康", "S"}, {"高雄左營", "S"},
    {"高雄三多", "S"}, {"高雄鳳山", "S"}, {"屏東民生", "S"}, {"宜蘭羅東", "E"}, {"花蓮中華", "E"},
};
// Thirty base names, each with its zone letter; stores past the thirtieth reuse them with an
// ordinal.
constexpr int kStoreNameCount = int(sizeof(kStoreNames) / sizeof(kStoreNames[0]));
// Indexed by the round of reuse: round 0 adds nothing, so the first thirty stores carry the base
// name alone.
const char *const kOrdinals[] = {"", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// One menu category. The price range is whole dollars, drawn in steps of five; popularity is drawn
// between popLow and popHigh.
struct CategoryDef
{
    const char *name;
    int priceLow, priceHigh; // menu price range, whole dollars
    double popLow, popHigh;  // portions sold per store and day
    std::vector<const char *> dishes;
    std::vector<const char *> materials; // used by every dish of the category
};

// Twelve categories of centrally pre-made dishes. The last one holds only
// kitchen-made and raw items (KPType K.. and R..), which the reports leave out.
// clang-format off
const std::vector<CategoryDef> &categories()
{
    static const std::vector<CategoryDef> defs = {
        {"滷味類", 30, 95, 2, 9,
         {"滷雞腿", "滷豬腳", "滷牛腱", "滷蛋", "滷豆干", "滷海帶", "滷大腸", "滷雞翅", "滷鴨翅", "滷豬耳朵",
          "滷百頁豆腐", "滷花生", "滷雞胗", "滷豬舌", "滷貢丸", "滷米血糕"},
         {"醬油", "冰糖", "八角"}},
        {"主菜類", 80, 220, 2, 8,
         {"紅燒獅子頭", "糖醋排骨", "宮保雞丁", "三杯雞", "東坡肉", "梅干扣肉", "京醬肉絲", "回鍋肉",
          "麻婆豆腐", "蔥爆牛肉", "黑胡椒豬柳", "鳳梨蝦球", "清蒸鱈魚", "紅燒魚塊", "咖哩雞", "沙茶羊肉",
          "醬爆雞丁", "魚香茄子", "客家小炒", "蒜泥白肉"},
         {"沙拉油", "醬油", "大蒜"}},
        {"湯品類", 35, 90, 1.5, 6,
         {"酸辣湯", "玉米濃湯", "貢丸湯", "味噌湯", "蘿蔔排骨湯", "香菇雞湯", "蛤蜊湯", "魚丸湯", "四神湯",
          "紫菜蛋花湯", "苦瓜排骨湯", "竹筍湯", "牛肉清湯", "冬瓜蛤蜊湯", "麻油雞湯"},
         {"老薑"}},
        {"小菜類", 25, 60, 1.5, 7,
         {"涼拌小黃瓜", "涼拌海帶絲", "皮蛋豆腐", "涼拌干絲", "醃蘿蔔", "台式泡菜", "涼拌木耳", "蒜味毛豆",
          "涼拌雞絲", "醋溜土豆絲", "涼拌豆芽", "梅汁番茄", "涼拌苦瓜", "醬筍", "麻辣花生"},
         {"大蒜"}},
        {"點心類", 30, 90, 2, 10,
         {"小籠包", "蒸餃", "燒賣", "水煎包", "蘿蔔糕", "芋頭糕", "肉粽", "碗粿", "春捲", "鍋貼", "叉燒包",
          "菜包", "饅頭", "蔥油餅", "煎餃"},
         {"中筋麵粉", "豬絞肉"}},
        {"麵點類", 60, 150, 2, 9,
         {"牛肉麵", "炸醬麵", "麻醬麵", "擔仔麵", "陽春麵", "餛飩麵", "大滷麵", "榨菜肉絲麵", "酸辣湯麵",
          "麻油麵線", "蚵仔麵線", "鍋燒意麵", "什錦炒麵", "肉燥米粉", "炒米粉"},
         {"油麵"}},
        {"飯類", 45, 130, 3, 12,
         {"滷肉飯", "雞肉飯", "排骨飯", "雞腿飯", "控肉飯", "油飯", "咖哩飯", "蛋炒飯", "蝦仁炒飯", "筒仔米糕",
          "鰻魚飯", "燒肉飯", "三寶飯", "香腸飯", "魯雞排飯"},
         {"白米"}},
        {"炸物類", 40, 110, 2, 9,
         {"炸雞排", "鹽酥雞", "炸排骨", "炸魚排", "炸豆腐", "炸地瓜球", "炸銀絲卷", "炸蚵酥", "炸雞塊",
          "炸花枝丸", "椒鹽蝦", "炸春捲", "炸甜不辣", "炸杏鮑菇", "炸四季豆"},
         {"沙拉油", "中筋麵粉"}},
        {"甜品類", 25, 60, 1, 6,
         {"紅豆湯", "綠豆湯", "杏仁豆腐", "仙草凍", "檸檬愛玉", "傳統豆花", "芋圓", "燒仙草", "銀耳蓮子湯",
          "花生湯", "紅豆湯圓", "芒果布丁", "雞蛋布丁", "米苔目", "粉粿"},
         {"冰糖"}},
        {"飲品類", 20, 55, 2, 10,
         {"冬瓜茶", "酸梅湯", "古早味紅茶", "茉莉綠茶", "豆漿", "米漿", "楊桃汁", "青草茶", "洛神花茶", "麥茶",
          "珍珠奶茶", "杏仁茶", "桂圓紅棗茶", "金桔檸檬", "薑母茶"},
         {"冰糖"}},
        {"烘焙類", 25, 65, 1, 7,
         {"菠蘿麵包", "蔥花麵包", "肉鬆麵包", "紅豆麵包", "奶酥麵包", "太陽餅", "鳳梨酥", "蛋黃酥", "老婆餅",
          "綠豆椪", "葡式蛋塔", "蔥油捲", "芋頭酥", "牛舌餅", "蛋糕卷"},
         {"中筋麵粉", "雞蛋"}},
        {"醬料類", 10, 35, 0.5, 2,
         {"辣椒醬", "蒜蓉醬", "沙茶沾醬", "甜辣醬", "醬油膏", "芝麻醬", "烏醋", "香油", "豆瓣醬", "番茄醬",
          "五味醬", "薑汁醬"},
         {"醬油", "大蒜"}},
    };
    return defs;
}
// clang-format on

const char *const kVariants[] = {"",     "招牌", "特製", "家常", "古早味", "經典",
                                 "鄉村", "養生", "精選", "川味", "台式",   "港式"};
// kVariants[0] is empty, so the first round of a category keeps its base dish names unchanged.
constexpr int kVariantCount = int(sizeof(kVariants) / sizeof(kVariants[0]));

// One raw material row of MATLIST; the name is also the key that usage rows and keyword matches
// look up.
struct RawMaterial
{
    const char *no, *type, *name, *unit;
    double price;
    const char *remark; // nullptr: no remark
};

const RawMaterial kRawMaterials[] = {
    {"M001", "肉類", "豬五花肉", "公斤", 185, "冷藏"}, {"M002", "肉類", "豬絞肉", "公斤", 150, "冷藏"},
    {"M003", "肉類", "豬排骨", "公斤", 220, "冷藏"},   {"M004", "肉類", "雞腿肉", "公斤", 160, "冷藏"},
    {"M005", "肉類", "雞胸肉", "公斤", 120, "冷藏"},   {"M006", "肉類", "牛腱肉", "公斤", 420, "冷凍"},
    {"M007", "海鮮", "蝦仁", "公斤", 380, "冷凍"},     {"M008", "海鮮", "鱈魚片", "公斤", 450, "冷凍"},
    {"M009", "海鮮", "花枝", "公斤", 260, "冷凍"},     {"M010", "蛋豆", "雞蛋", "顆", 4.5, ""},
    {"M011", "蛋豆", "板豆腐", "塊", 12, "冷藏"},      {"M012", "蛋豆", "豆干", "片", 3.5, "冷藏"},
    {"M013", "蔬果", "高麗菜", "公斤", 35, nullptr},   {"M014", "蔬果", "白蘿蔔", "公斤", 25, nullptr},
    {"M015", "蔬果", "青蔥", "公斤", 90, nullptr},     {"M016", "蔬果", "大蒜", "公斤", 110, nullptr},
    {"M017", "蔬果", "老薑", "公斤", 85, nullptr},     {"M018", "蔬果", "小黃瓜", "公斤", 45, nullptr},
    {"M019", "蔬果", "香菇", "公斤", 380, "乾貨"},     {"M020", "蔬果", "玉米粒", "罐", 28, "常溫"},
    {"M021", "米麵", "白米", "公斤", 38, "常溫"},      {"M022", "米麵", "糯米", "公斤", 52, "常溫"},
    {"M023", "米麵", "中筋麵粉", "公斤", 30, "常溫"},  {"M024", "米麵", "油麵", "公斤", 40, "冷藏"},
    {"M025", "米麵", "米粉", "包", 45, "常溫"},        {"M026", "調味", "醬油", "瓶", 65, "常溫"},
    {"M027", "調味", "米酒", "瓶", 48, "常溫"},        {"M028", "調味", "冰糖", "公斤", 55, "常溫"},
    {"M029", "調味", "沙茶醬", "罐", 120, "常溫"},     {"M030", "調味", "麻油", "瓶", 180, "常溫"},
    {"M031", "調味", "八角", "公斤", 600, "乾貨"},     {"M032", "調味", "胡椒粉", "包", 75, "常溫"},
    {"M033", "油品", "沙拉油", "桶", 850, "18公升"},   {"M034", "乾貨", "紅豆", "公斤", 95, "乾貨"},
    {"M035", "乾貨", "綠豆", "公斤", 70, "乾貨"},      {"M036", "乾貨", "花生", "公斤", 120, "乾貨"},
    {"M037", "乾貨", "海帶", "公斤", 160, "乾貨"},     {"M038", "包材", "外帶餐盒", "個", 2.8, "每箱500個"},
    {"M039", "包材", "塑膠提袋", "包", 45, nullptr},
};

// A dish name containing the key word uses the material.
const char *const kKeywordMaterials[][2] = {
    {"雞", "雞腿肉"},     {"豬", "豬五花肉"},   {"肉燥", "豬五花肉"}, {"滷肉", "豬五花肉"},
    {"控肉", "豬五花肉"}, {"東坡", "豬五花肉"}, {"扣肉", "豬五花肉"}, {"白肉", "豬五花肉"},
    {"回鍋", "豬五花肉"}, {"排骨", "豬排骨"},   {"獅子頭", "豬絞肉"}, {"餛飩", "豬絞肉"},
    {"餃", "豬絞肉"},     {"牛", "牛腱肉"},     {"蝦", "蝦仁"},       {"魚", "鱈魚片"},
    {"花枝", "花枝"},     {"蛋", "雞蛋"},       {"豆腐", "板豆腐"},   {"豆干", "豆干"},
    {"干絲", "豆干"},     {"泡菜", "高麗菜"},   {"蘿蔔", "白蘿蔔"},   {"蔥", "青蔥"},
    {"蒜", "大蒜"},       {"薑", "老薑"},       {"黃瓜", "小黃瓜"},   {"香菇", "香菇"},
    {"玉米", "玉米粒"},   {"飯", "白米"},       {"米糕", "糯米"},     {"粽", "糯米"},
    {"米粉", "米粉"},     {"紅豆", "紅豆"},     {"綠豆", "綠豆"},     {"花生", "花生"},
    {"海帶", "海帶"},     {"麻油", "麻油"},     {"沙茶", "沙茶醬"},   {"胡椒", "胡椒粉"},
    {"三杯", "米酒"},
};

// All Chinese literals in this file are UTF-8 and go through here.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// A store as the day loop needs it; factor scales every dish's mean sales in that store.
struct Store
{
    const Text *id;
    QString name;
    QString zone;
    int listNo;
    double factor; // how busy the store is
};

// A menu row or a produced dish. The menu keeps every MenuItem row, while the produced list holds
// each name once plus the trial dish.
struct Dish
{
    int typeNo = 0;
    int itemNo = 0;
    QString name;
    int price = 0;  // menu price, whole dollars
    QString kpType; // meaningful when !kpNull
    bool kpNull = false;
    bool inMenu = true;   // false: sold and produced, but missing from MenuItem
    bool produced = true; // false: the second row of a name shared in the menu
    bool hasMaterial = false;
    double cost = 0; // purchase price (the material of the same name)
    double popularity = 0;
};

// Fills all chain tables on one connection in build() order. Stores and dishes must exist before
// materials() and days() read them, so the order matters. Every random draw comes from m_rng in
// this fixed order.
class Builder
{
public:
    Builder(QSqlDatabase &db, Dialect dialect, const DemoChainOptions &o, QDate first,
            const std::function<void(int, int)> &progress)
        : m_db(db), m_dialect(dialect), m_o(o), m_first(first), m_progress(progress), m_rng(o.seed)
    {
        // SqliteSink needs the driver's own handle; a connection whose handle is not sqlite3*
        // makes the build fail at once.
        if (dialect == Dialect::Sqlite) {
            const QVariant handle = db.driver()->handle();
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
                m_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
            if (!m_sqlite)
                throw Failure(5, QStringLiteral("No SQLite handle behind the connection"));
        }
    }

    // Indexes come last, after every table is filled.
    void build()
    {
        for (const TableDef &t : schema())
            run(m_db, createTableSql(t, m_dialect));
        params();
        stores();
        menu();
        materials();
        days();
        for (const IndexDef &ix : kIndexes) {
            run(m_db, QStringLiteral("CREATE INDEX ") + QString::fromLatin1(ix.name) +
                          QStringLiteral(" ON ") + QString::fromLatin1(ix.table) + QStringLiteral(" (") +
                          QString::fromLatin1(ix.columns) + QLatin1Char(')'));
        }
    }

    // Row counts in schema order; m_counts.value gives 0 for a table no sink has finished.
    QList<QPair<QString, qint64>> counts() const
    {
        QList<QPair<QString, qint64>> out;
        for (const TableDef &t : schema())
            out.append({QString::fromLatin1(t.name), m_counts.value(QString::fromLatin1(t.name))});
        return out;
    }

private:
    // Chooses the sink for the connection's dialect; the table must be in schema().
    std::unique_ptr<TableSink> sink(const char *table)
    {
        const TableDef &def = tableDef(table);
        if (m_dialect == Dialect::Postgres)
            return std::make_unique<PgSink>(m_db, def);
        return std::make_unique<SqliteSink>(m_db, m_sqlite, def);
    }

    // Flushes the sink's last batch before its count is taken; a sink dropped without done() loses
    // that batch.
    void done(TableSink &s)
    {
        s.finish();
        m_counts[QString::fromLatin1(s.name())] += s.rows();
    }

    const Text *t(const QString &s) { return m_texts.text(s); }

    void params()
    {
        auto p = sink("xxPARAM");
        const char *const rows[][2] = {
            {"CustApp", "RT"},       {"StoreID", "HQ"},     {"SlipRemark", "謝謝光臨，歡迎再度蒞臨"},
            {"InputCustCount", "N"}, {"ShowTableTime", ""}, {"ProdAPP", "y"},
            {"PrintRptSum", "N"},
        };
        for (const auto &r : rows)
            p->add({str(t(u8(r[0]))), str(t(u8(r[1])))});
        // The last parameter is written with a NULL value rather than an empty text.
        p->add({str(t(QStringLiteral("UseNatecCard"))), nul()});
        done(*p);
    }

    void stores()
    {
        const int n = m_o.stores;
        // n / 2 is always a valid list position, since stores is at least 2. For 7 stores it is
        // position 3, the fourth store.
        const int testStore = n / 2; // list position of the store in zone XXX
        // Ids carry three digits up to 999 stores and four beyond, e.g. S007 or S0007.
        const int width = n > 999 ? 4 : 3;
        // Ids follow the opening order, the list follows the regions, so the
        // two orders differ.
        std::vector<int> idNumbers(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            idNumbers[size_t(i)] = i + 1;
        // Fisher–Yates shuffle driven by m_rng, so ids are a seed-dependent permutation of 1..n.
        for (int i = n - 1; i > 0; --i)
            std::swap(idNumbers[size_t(i)], idNumbers[size_t(m_rng.below(i + 1))]);

        auto s = sink("STORE");
        // An extra row with an empty id and ListNo 0 comes before the real stores; it is not added
        // to m_stores and gets no business data.
        s->add({str(t(QString())), str(t(u8("新店籌備處"))), str(t(QStringLiteral("N"))), integer(0)});
        int regular = 0;
        for (int i = 0; i < n; ++i) {
            Store st;
            st.id = t(QLatin1Char('S') +
                      QStringLiteral("%1").arg(idNumbers[size_t(i)], width, 10, QLatin1Char('0')));
            // List numbers step by ten in list order: 10, 20, 30, …
            st.listNo = (i + 1) * 10;
            if (i == testStore) {
                st.name = u8("測試門市");
                st.zone = QStringLiteral("XXX");
                st.factor = 0.3;
            } else {
                // The test store does not advance regular, so the names after it continue the base
                // sequence without a gap. For example, regular 31 gives base 1 and round 1.
                const int base = regular % kStoreNameCount;
                const int round = regular / kStoreNameCount;
                // Rounds 1 to 9 append kOrdinals[round]; from round 10 on, the number round + 1 is
                // appended instead.
                st.name = u8(kStoreNames[base][0]) +
                          (round < 10 ? u8(kOrdinals[round]) : QString::number(round + 1)) + u8("店");
                st.zone = QString::fromLatin1(kStoreNames[base][1]);
                st.factor = m_rng.between(0.6, 1.6);
                ++regular;
            }
            s->add({str(st.id), str(t(st.name)), str(t(st.zone)), integer(st.listNo)});
            m_stores.push_back(st);
        }
        done(*s);
    }

    // Big menus reuse the base names with a prefix; a name that is taken
    // already (a prefix can rebuild another base name) gets a number.
    QString dishName(const CategoryDef &c, int position)
    {
        // position runs through the base names, then starts a new round with the next variant
        // prefix. With 15 base names, position 17 is base 2 with prefix kVariants[1]. After the
        // last variant the round number is appended in brackets.
        const int n = int(c.dishes.size());
        const int round = position / n;
        const QString base = u8(c.dishes[size_t(position % n)]);
        QString name =
            round < kVariantCount ? u8(kVariants[round]) + base : base + QStringLiteral("(%1)").arg(round);
        // A clash with any earlier name, in any category, is resolved by numbering from (2)
        // upward, so every name in m_names is unique.
        for (int k = 2; m_names.contains(name); ++k)
            name = base + QStringLiteral("(%1)").arg(k);
        m_names.insert(name);
        return name;
    }

    void menu()
    {
        const auto &cats = categories();
        const int ordinaryCats = int(cats.size()) - 1;
        // For items = 14: two sauces and 12 ordinary dishes over 11 categories. So j runs 0..11,
        // and j = 11 (ordinaryCats) exists as the twin of dish 0. That is why generate refuses
        // fewer than 14 dishes.
        const int sauceCount = std::max(2, m_o.items / 40);
        const int ordinary = m_o.items - sauceCount;

        // Dishes by category in menu order.
        std::vector<std::vector<Dish>> byCat(cats.size());
        // Dishes are dealt round-robin over the ordinary categories: j % ordinaryCats picks the
        // category and j / ordinaryCats the position within it.
        for (int j = 0; j < ordinary; ++j) {
            const int c = j % ordinaryCats;
            const int position = j / ordinaryCats;
            const CategoryDef &def = cats[size_t(c)];
            Dish d;
            d.typeNo = c + 1;
            d.itemNo = position + 1;
            // The twin at j == ordinaryCats gets no name of its own here, so no name is taken in
            // m_names; its name and price are set from dish 0 below.
            d.name = j == ordinaryCats ? QString() : dishName(def, position);
            // Prices are multiples of five: a range of 30 to 95 draws 6..19 and multiplies by 5.
            d.price = 5 * m_rng.range(def.priceLow / 5, def.priceHigh / 5);
            d.popularity = m_rng.between(def.popLow, def.popHigh);
            // A few fixed places make sure every kind of type code exists even
            // in the smallest chain; bigger chains get a sprinkle of them.
            switch (j) {
            case 1:
                d.kpType = QString();
                break;
            case 2:
                d.kpNull = true;
                break;
            case 3:
                d.kpType = QStringLiteral("NI");
                break;
            case 4:
                d.kpType = QStringLiteral("K3");
                break;
            case 5:
                d.kpType = QStringLiteral("R2");
                break;
            default: {
                double r = m_rng.unit();
                if (j == 0 || j == ordinaryCats)
                    r = 1.0; // the first and last dish of a category are always P
                if (r < 0.015)
                    d.kpType = QString();
                else if (r < 0.03)
                    d.kpNull = true;
                else if (r < 0.045)
                    d.kpType = QStringLiteral("NI");
                else if (r < 0.06)
                    d.kpType = QStringLiteral("K1");
                else if (r < 0.075)
                    d.kpType = QStringLiteral("R");
                else if (r < 0.3)
                    d.kpType = QStringLiteral("A");
                else
                    d.kpType = QStringLiteral("P");
            }
            }
            // The twin is kept in the menu only (produced = false), so the stores see one dish of
            // that name.
            if (j == ordinaryCats) {
                // Second dish of the first category: same name as the first,
                // another price (a bigger portion sold under the same name).
                const Dish &first = byCat[0][0];
                d.name = first.name;
                d.price = first.price + 10;
                d.produced = false;
            }
            // Dish 6 and the twin never have a product material row; every other dish has one with
            // 90% chance.
            d.hasMaterial = j != 6 && j != ordinaryCats && m_rng.chance(0.9);
            // The purchase cost is 42% to 62% of the menu price, rounded to tenths.
            d.cost = std::round(d.price * m_rng.between(0.42, 0.62) * 10) / 10;
            byCat[size_t(c)].push_back(d);
        }
        const CategoryDef &sauces = cats.back();
        const char *const sauceTypes[] = {"K1", "R", "K2", "R1"};
        for (int i = 0; i < sauceCount; ++i) {
            Dish d;
            d.typeNo = int(cats.size());
            d.itemNo = i + 1;
            d.name = dishName(sauces, i);
            d.price = 5 * m_rng.range(sauces.priceLow / 5, sauces.priceHigh / 5);
            d.popularity = m_rng.between(sauces.popLow, sauces.popHigh);
            // Sauces cycle through the four kitchen and raw codes, so none of them is a P item.
            d.kpType = QString::fromLatin1(sauceTypes[i % 4]);
            d.cost = std::round(d.price * 0.3 * 10) / 10;
            byCat.back().push_back(d);
        }

        // MenuType and MenuItem rows are written category by category; m_menu and m_dishes fill in
        // the same order, which days() relies on for its dish index k.
        auto types = sink("MenuType");
        auto items = sink("MenuItem");
        for (size_t c = 0; c < cats.size(); ++c) {
            types->add({integer(qint64(c) + 1), str(t(u8(cats[c].name)))});
            for (const Dish &d : byCat[c]) {
                items->add({integer(d.typeNo), integer(d.itemNo), str(t(d.name)), num(d.price),
                            d.kpNull ? nul() : str(t(d.kpType))});
                m_menu.push_back(d);
                if (d.produced)
                    m_dishes.push_back(d);
            }
        }
        done(*types);
        done(*items);

        // Produced and sold in the stores, but never entered in the menu.
        Dish trial;
        trial.name = u8("試賣品椒麻雞");
        trial.inMenu = false;
        trial.price = 85;
        trial.cost = 40;
        trial.popularity = 2;
        m_dishes.push_back(trial);
    }

    void materials()
    {
        auto list = sink("MATLIST");
        auto usage = sink("MATUSAGE");
        QHash<QString, const RawMaterial *> byName;
        for (const RawMaterial &m : kRawMaterials) {
            list->add({str(t(u8(m.no))), str(t(u8(m.type))), str(t(u8(m.name))), str(t(u8(m.unit))),
                       num(m.price), m.remark ? str(t(u8(m.remark))) : nul()});
            byName.insert(u8(m.name), &m);
        }
        // The finished dishes bought from the central kitchen are materials
        // too: their price is the stores' purchase price.
        const char *const remarks[] = {"冷藏", "冷凍", "常溫", ""};
        // Product materials are numbered P0001, P0002, … in menu order, only for dishes with a
        // material. Every seventh has a NULL remark, and the others cycle through remarks by
        // number.
        int productNo = 0;
        for (const Dish &d : m_menu) {
            if (!d.hasMaterial)
                continue;
            ++productNo;
            list->add({str(t(QStringLiteral("P%1").arg(productNo, 4, 10, QLatin1Char('0')))),
                       str(t(u8("成品"))), str(t(d.name)), str(t(u8("份"))), num(d.cost),
                       productNo % 7 == 0 ? nul() : str(t(u8(remarks[productNo % 4])))});
        }
        done(*list);

        const auto &cats = categories();
        // Usage rows exist only for produced dishes, so the menu twin and the trial dish get none.
        for (const Dish &d : m_menu) {
            if (!d.produced)
                continue;
            // "雞蛋" is an egg, not a chicken.
            QString key = d.name;
            key.replace(u8("雞蛋"), u8("蛋"));
            QStringList used;
            // A dish uses its category's materials plus those of every keyword found in its name,
            // each material once.
            for (const char *m : cats[size_t(d.typeNo - 1)].materials)
                used.append(u8(m));
            for (const auto &kw : kKeywordMaterials) {
                if (key.contains(u8(kw[0])) && !used.contains(u8(kw[1])))
                    used.append(u8(kw[1]));
            }
            // More than four materials are cut at random to four; the sort then fixes the row
            // order regardless of which survived.
            while (used.size() > 4)
                used.removeAt(m_rng.below(int(used.size())));
            std::sort(used.begin(), used.end());
            for (const QString &m : used) {
                // A material name without a raw material row is skipped.
                const RawMaterial *raw = byName.value(m);
                if (!raw)
                    continue;
                // Per portion: a main ingredient by the tenth of a kilo,
                // spices by the gram, pieces by the half, bottles by the sip.
                const QString unit = u8(raw->unit);
                const QString type = u8(raw->type);
                // Usage per portion by unit and type: kilo items take 0.08–0.25 for meat and
                // seafood, 0.002–0.020 for seasoning and 0.02–0.15 otherwise. Drums take
                // 0.001–0.005, bottles, cans and packs 0.005–0.05, and any other unit 0.5–2.
                double per;
                if (unit == u8("公斤")) {
                    if (type == u8("肉類") || type == u8("海鮮"))
                        per = m_rng.range(8, 25) / 100.0;
                    else if (type == u8("調味"))
                        per = m_rng.range(2, 20) / 1000.0;
                    else
                        per = m_rng.range(2, 15) / 100.0;
                } else if (unit == u8("桶")) {
                    per = m_rng.range(1, 5) / 1000.0;
                } else if (unit == u8("瓶") || unit == u8("罐") || unit == u8("包")) {
                    per = m_rng.range(1, 10) * 0.005;
                } else {
                    per = m_rng.range(1, 4) / 2.0;
                }
                usage->add({str(t(m)), str(t(d.name)), num(per)});
            }
        }
        done(*usage);
    }

    void days()
    {
        auto prod = sink("PRODRPT");
        auto sums = sink("OrderSum");
        auto lines = sink("OrderI");
        auto po = sink("po_i");
        // Order type 1 is a store delivery and type 2 an extra order.
        const Text *type1 = t(QStringLiteral("1"));
        const Text *type2 = t(QStringLiteral("2"));

        const int nStores = int(m_stores.size());
        const int nDishes = int(m_dishes.size());
        const int nDays = m_o.days;
        std::vector<const Text *> names(static_cast<size_t>(nDishes));
        std::vector<double> buyPrice(static_cast<size_t>(nDishes));
        for (int k = 0; k < nDishes; ++k) {
            names[size_t(k)] = t(m_dishes[size_t(k)].name);
            const Dish &d = m_dishes[size_t(k)];
            // Dishes with a material row, and the trial dish, are bought at their cost; the rest
            // at half the menu price rounded to whole dollars.
            buyPrice[size_t(k)] = d.hasMaterial || !d.inMenu ? d.cost : std::round(d.price * 0.5);
        }
        // Stock in halves per store and dish; -1: the store does not sell it.
        std::vector<int> stock(size_t(nStores) * size_t(nDishes));
        for (int s = 0; s < nStores; ++s) {
            const bool all = m_stores[size_t(s)].zone == QLatin1String("XXX");
            for (int k = 0; k < nDishes; ++k) {
                // The test store (zone XXX) sells every dish. Other stores sell each menu dish
                // with 95% chance and the trial dish with 50%.
                const bool sells = all || m_rng.chance(m_dishes[size_t(k)].inMenu ? 0.95 : 0.5);
                // Opening stock is 0, 2, 4 or 6 halves, i.e. up to three portions; -1 marks a dish
                // the store never sells.
                stock[size_t(s) * size_t(nDishes) + size_t(k)] = sells ? 2 * m_rng.range(0, 3) : -1;
            }
        }
        // Halves delivered per day and dish, summed over stores; ProdPlan is drawn from it after
        // the day loop.
        std::vector<qint64> delivered(size_t(nDays) * size_t(nDishes), 0); // halves
        std::vector<const Text *> dayTexts;
        // nDays + 1 day texts: the extra one is the day after the last business day, used only as
        // the last plan's production day.
        for (int day = 0; day <= nDays; ++day)
            dayTexts.push_back(m_texts.day(m_first.addDays(day)));

        // Purchase order numbers run over the whole build. A store gets at most one number per
        // day, taken only when its first line of that day is written.
        qint64 poNo = 0;
        for (int day = 0; day < nDays; ++day) {
            const QDate date = m_first.addDays(day);
            // Saturdays and Sundays sell a quarter more.
            const double weekday = date.dayOfWeek() >= 6 ? 1.25 : 1.0;
            const Text *dayText = dayTexts[size_t(day)];
            for (int s = 0; s < nStores; ++s) {
                const Store &st = m_stores[size_t(s)];
                qint64 orderNo = 0;
                bool poOpen = false;
                auto poLine = [&](int k, int qtyHalves, const Text *type) {
                    if (!poOpen) {
                        ++poNo;
                        poOpen = true;
                    }
                    po->add({integer(poNo), str(st.id), str(names[size_t(k)]), halves(qtyHalves),
                             num(buyPrice[size_t(k)]), str(dayText), str(type)});
                };
                for (int k = 0; k < nDishes; ++k) {
                    int &bb = stock[size_t(s) * size_t(nDishes) + size_t(k)];
                    if (bb < 0)
                        continue;
                    const Dish &d = m_dishes[size_t(k)];
                    // On a day without figures no PRODRPT or sales row is written and the stock
                    // stays as it was.
                    if (m_rng.chance(0.02)) {
                        // No figures reported today; stock stays as it was.
                        // Now and then goods arrived all the same.
                        if (m_rng.chance(0.1))
                            poLine(k, 2 * m_rng.range(1, 3), type1);
                        continue;
                    }
                    const double mean = d.popularity * st.factor * weekday;
                    // Target stock in halves: mean 4 gives ceil(4.8) + 1 = 6 portions, so 12
                    // halves.
                    const int target = 2 * (int(std::ceil(mean * 1.2)) + 1);
                    int qty = 0;
                    // The shortfall is rounded up to whole portions: opening stock 5 and target 12
                    // give (12 - 5 + 1) / 2 * 2 = 8 halves. In 5% of days nothing is ordered.
                    if (bb < target && !m_rng.chance(0.05))
                        qty = (target - bb + 1) / 2 * 2;
                    const int in = m_rng.chance(0.03) ? 2 * m_rng.range(1, 3) : 0;
                    // Each outflow below is capped by what is left, so left never falls below zero
                    // before the stock-take adjustment.
                    int left = bb + qty + in;
                    const int out = m_rng.chance(0.03) ? std::min(left, 2 * m_rng.range(1, 2)) : 0;
                    left -= out;
                    const int tasted = m_rng.chance(0.03) ? std::min(left, m_rng.range(1, 2)) : 0;
                    left -= tasted;
                    const int given = m_rng.chance(0.03) ? std::min(left, 2) : 0;
                    left -= given;
                    // Demand is whole portions around the mean, from 55% to 145% of it.
                    int demand = 2 * int(std::lround(mean * m_rng.between(0.55, 1.45)));
                    if (m_rng.chance(0.06))
                        demand += 1; // a half portion sold
                    const int sold = std::min(left, demand);
                    left -= sold;
                    // Scrap is at most four halves and only when stock remains after sales.
                    const int scrapped =
                        left > 0 && m_rng.chance(0.15) ? std::min(left, m_rng.range(1, 4)) : 0;
                    left -= scrapped;
                    // A positive adjustment (a loss) is taken only when that much stock is left;
                    // otherwise it becomes a gain of the same size.
                    int adjust = 0;
                    if (m_rng.chance(0.03)) {
                        const int a = m_rng.range(1, 2);
                        adjust = m_rng.chance(0.5) && left >= a ? a : -a; // stock-take loss or gain
                    }
                    // Closing stock satisfies opening + ordered + in − out − tasted − scrapped −
                    // given − sold − adjust, and is never negative.
                    const int pc = left - adjust;
                    // The cells follow PRODRPT's column order. The closing stock amount is the
                    // portions times the menu price: 7 halves at 80 give 280.
                    prod->add({str(st.id), str(names[size_t(k)]), str(dayText), halves(bb), halves(qty),
                               halves(in), halves(out), halves(tasted), halves(scrapped), halves(given),
                               halves(sold), halves(pc), num(pc * d.price / 2.0), halves(adjust)});
                    // The closing stock becomes the next day's opening stock for this store and
                    // dish.
                    bb = pc;

                    if (qty > 0) {
                        delivered[size_t(day) * size_t(nDishes) + size_t(k)] += qty;
                        // The purchase line may differ from what the store booked. It is larger by
                        // 1 to 4 halves, or smaller by up to two halves but always at least one
                        // half.
                        int shipped = qty;
                        if (m_rng.chance(0.05))
                            shipped += m_rng.range(1, 4); // the store booked less than arrived
                        else if (m_rng.chance(0.03))
                            shipped -= std::min(qty - 1, 2);
                        poLine(k, shipped, type1);
                    }
                    if (m_rng.chance(0.02))
                        poLine(k, 2 * m_rng.range(1, 2), type2); // extra order, not a store delivery

                    // Only days with sales write OrderSum and OrderI rows; orderNo counts the
                    // order lines of this store and day.
                    if (sold > 0)
                        sales(*sums, *lines, st, dayText, names[size_t(k)], d.price, sold, orderNo);
                }
            }
            // Progress is reported after each business day as (days done, total days).
            if (m_progress)
                m_progress(day + 1, nDays);
        }
        done(*prod);
        done(*sums);
        done(*lines);
        done(*po);

        // The central kitchen plans each day's deliveries from the stores'
        // orders of the day before; the last plan is for the day after the
        // last business day.
        auto plan = sink("ProdPlan");
        for (int day = 1; day <= nDays; ++day) {
            // The plan for day index d, made on day d − 1, rounds day d's delivered portions by a
            // factor from 0.95 to 1.08. The plan for the day after the last business day repeats
            // the last day's deliveries.
            const int from = std::min(day, nDays - 1);
            for (int k = 0; k < nDishes; ++k) {
                const qint64 h = delivered[size_t(from) * size_t(nDishes) + size_t(k)];
                if (h == 0)
                    continue;
                const double planned = std::round(h / 2.0 * m_rng.between(0.95, 1.08));
                if (planned <= 0)
                    continue;
                plan->add({str(dayTexts[size_t(day - 1)]), str(dayTexts[size_t(day)]), str(names[size_t(k)]),
                           num(planned)});
            }
        }
        done(*plan);
    }

    // One summary row and one to three order lines whose amounts add up to it.
    void sales(TableSink &sums, TableSink &lines, const Store &st, const Text *day, const Text *name,
               int price, int sold, qint64 &orderNo)
    {
        // Sold is in halves, so halves × price × 50 is the amount in cents: 3 halves at 80 give
        // 12000 cents, i.e. 120.
        const qint64 full = qint64(sold) * price * 50; // cents
        double factor = 1.0;
        const double r = m_rng.unit();
        if (r < 0.015)
            factor = 0.8;
        else if (r < 0.065)
            factor = 0.9;
        // About 1.5% of sales take 20% off and 5% take 10% off; a discounted total is rounded to
        // whole dollars. 3 halves at 85 with 10% off give 114.75, which is written as 115.
        const qint64 total = factor == 1.0 ? full : qint64(std::lround(full * factor / 100.0)) * 100;
        sums.add({str(st.id), str(day), str(name), halves(sold), cents(total)});

        // One to three lines, never more lines than halves sold, so every line has at least one
        // half.
        const int n = std::min(sold, 1 + m_rng.below(3));
        int rest = sold;
        qint64 restAmt = total;
        for (int i = 0; i < n; ++i) {
            // Each part leaves at least one half for every line still to come, and the last line
            // takes the rest.
            const int part = i == n - 1 ? rest : 1 + m_rng.below(rest - (n - 1 - i));
            qint64 amt = restAmt;
            // Lines before the last are priced at their own halves, with a discount floored to
            // whole dollars; the last line takes the remaining amount, so the lines add up exactly
            // to the summary row.
            if (i < n - 1) {
                amt = qint64(part) * price * 50;
                if (factor != 1.0)
                    amt = qint64(std::floor(amt * factor / 100.0)) * 100;
            }
            lines.add(
                {str(st.id), str(day), integer(++orderNo), str(name), halves(part), num(price), cents(amt)});
            rest -= part;
            restAmt -= amt;
        }
    }

    QSqlDatabase &m_db;
    Dialect m_dialect;
    sqlite3 *m_sqlite = nullptr;
    const DemoChainOptions &m_o;
    QDate m_first;
    // The builder holds references to the options and to the progress function, so both must
    // outlive it; generate passes its own members.
    const std::function<void(int, int)> &m_progress;
    Rng m_rng;
    TextPool m_texts;
    std::vector<Store> m_stores;
    std::vector<Dish> m_menu;   // MenuItem rows
    std::vector<Dish> m_dishes; // distinct names the stores produce and sell
    // Every dish name given so far, across all categories; dishName consults it to keep names
    // unique.
    QSet<QString> m_names;
    // Rows written per table, added up by done().
    QHash<QString, qint64> m_counts;
};

} // namespace

// Without a valid last day, the chain ends on the day before currentDate().
DemoChain::DemoChain(DemoChainOptions options) : m_options(options)
{
    if (!m_options.lastDay.isValid())
        m_options.lastDay = currentDate().addDays(-1);
}

QDate DemoChain::lastDay() const
{
    return m_options.lastDay;
}

QDate DemoChain::firstDay() const
{
    // The period ends on lastDay and spans days days: days = 1 gives firstDay() == lastDay().
    return m_options.lastDay.addDays(1 - qint64(m_options.days));
}

QStringList DemoChain::tableNames()
{
    QStringList names;
    for (const TableDef &t : schema())
        names.append(QString::fromLatin1(t.name));
    return names;
}

// The counts and the time are cleared first, so a failed run leaves no counts behind.
void DemoChain::generate(QSqlDatabase &db)
{
    m_rowCounts.clear();
    m_elapsedMs = 0;
    // All checks run before anything is written, so out-of-range options leave the database
    // untouched.
    if (m_options.stores < 2 || m_options.stores > 9999)
        throw Failure(5, QStringLiteral("Stores must be between 2 and 9999"));
    if (m_options.items < 14 || m_options.items > 100000)
        throw Failure(5, QStringLiteral("Dishes must be between 14 and 100000"));
    if (m_options.days < 1 || m_options.days > 3660)
        throw Failure(5, QStringLiteral("Days must be between 1 and 3660"));
    if (!db.isOpen())
        throw Failure(5, QStringLiteral("The database is not open"));

    // Only the Qt SQLite and PostgreSQL drivers are accepted; any other driver name throws.
    Dialect dialect;
    if (db.driverName() == QLatin1String("QSQLITE"))
        dialect = Dialect::Sqlite;
    else if (db.driverName() == QLatin1String("QPSQL"))
        dialect = Dialect::Postgres;
    else
        throw Failure(5, QStringLiteral("No demo chain for the driver ") + db.driverName());

    QElapsedTimer timer;
    timer.start();

    // Checked before the transaction: a failing statement would spoil a
    // PostgreSQL transaction.
    QStringList existing;
    // Each existence check that fails to compile is a missing table; only the tables found are
    // dropped later.
    for (const TableDef &t : schema()) {
        if (tableExists(db, t.name))
            existing.append(QString::fromLatin1(t.name));
    }
    if (!existing.isEmpty() && !m_options.replace)
        throw Failure(5, QStringLiteral("The database already holds chain tables (") +
                             existing.join(QStringLiteral(", ")) +
                             QStringLiteral("); replace them explicitly to regenerate"));

    // Rollback keeps working with the journal in memory, unlike journal_mode
    // OFF, and is about as fast for a bulk load. The connection gets its own
    // settings back afterwards.
    QList<QPair<QString, QString>> pragmas;
    if (dialect == Dialect::Sqlite) {
        const QList<QPair<QString, QString>> bulk = {
            {QStringLiteral("journal_mode"), QStringLiteral("MEMORY")},
            {QStringLiteral("synchronous"), QStringLiteral("OFF")},
            {QStringLiteral("cache_size"), QStringLiteral("-65536")}};
        for (const auto &[name, value] : bulk) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA ") + name) && q.next())
                pragmas.append({name, q.value(0).toString()});
            q.finish();
            run(db, QStringLiteral("PRAGMA ") + name + QLatin1Char('=') + value);
        }
    }
    auto restore = [&] {
        for (const auto &[name, value] : pragmas) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA ") + name + QLatin1Char('=') + value))
                qWarning("Could not restore PRAGMA %s", qPrintable(name));
        }
    };

    if (!db.transaction()) {
        const Failure f = Failure::fromSqlError(db.lastError());
        restore();
        throw f;
    }
    try {
        // Dropping and rebuilding happen inside the transaction, so a failed build leaves the old
        // tables in place.
        for (const QString &name : existing)
            run(db, QStringLiteral("DROP TABLE ") + name);
        // firstDay() is computed here from the defaulted lastDay, so the builder's dates match
        // firstDay() and lastDay().
        Builder builder(db, dialect, m_options, firstDay(), m_progress);
        builder.build();
        // The row counts are kept only after the commit succeeds.
        if (!db.commit())
            throw Failure::fromSqlError(db.lastError());
        m_rowCounts = builder.counts();
    } catch (...) {
        db.rollback();
        restore();
        throw;
    }
    restore();
    // PostgreSQL statistics are refreshed after the commit, one table at a time; a failure here
    // throws although the data is already committed.
    if (dialect == Dialect::Postgres) {
        for (const TableDef &t : schema())
            run(db, QStringLiteral("ANALYZE ") + QString::fromLatin1(t.name));
    }
    // The elapsed time covers everything from the existence checks to the statistics.
    m_elapsedMs = timer.elapsed();
}

} // namespace hof
