#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QSqlDatabase;

namespace hof {

// Settings of one generated demo chain. The same settings (seed included)
// always give the same rows, on SQLite as on PostgreSQL.
struct DemoChainOptions
{
    // Stores with an id, one of them in zone "XXX"; a row with an empty id
    // comes on top of these.
    int stores = 30;
    // Rows of MenuItem, over twelve categories.
    int items = 240;
    // Business days of production figures, ending with lastDay.
    int days = 120;
    // Last business day with figures ("yesterday" of the chain); an invalid
    // date means the day before today.
    QDate lastDay;
    quint64 seed = 318;
    // Drop the chain tables when they exist already. Without it, a database
    // that holds any of them is left alone and generate() fails.
    bool replace = false;
};

// Creates the chain database tables the report program reads and fills them
// with a believable restaurant chain: stores, dish categories and dishes,
// daily production figures whose stock carries over from day to day, order
// lines, materials, material usages, shipments and production plans.
//
// Everything is written in one transaction with batched inserts, so even
// benchmark-sized chains (millions of production rows) load quickly. The
// database must be open; SQLite (QSQLITE) and PostgreSQL (QPSQL) are known.
// Table names are left unquoted so that PostgreSQL folds them to lower case
// and the program's mixed-case statements find them.
class DemoChain
{
public:
    explicit DemoChain(DemoChainOptions options = {});

    const DemoChainOptions &options() const { return m_options; }
    QDate firstDay() const;
    QDate lastDay() const;

    // Called after every generated business day with the days done so far.
    void setProgress(std::function<void(int done, int total)> progress) { m_progress = std::move(progress); }

    // Creates and fills the tables. Throws Failure when the options are out
    // of range, the tables exist without replace, or a statement fails; the
    // transaction is then rolled back.
    void generate(QSqlDatabase &db);

    // Rows written per table by the last generate(), in creation order.
    const QList<QPair<QString, qint64>> &rowCounts() const { return m_rowCounts; }
    qint64 elapsedMs() const { return m_elapsedMs; }

    // The tables generate() creates, as the program spells them.
    static QStringList tableNames();

private:
    DemoChainOptions m_options;
    std::function<void(int, int)> m_progress;
    QList<QPair<QString, qint64>> m_rowCounts;
    qint64 m_elapsedMs = 0;
};

} // namespace hof
