#pragma once

#include "foundation/DecimalNumber.h"
#include "reports/ReportProgress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace hof {

class DbConnection;
class GridModel;
class StatusTarget;

// One dish of the menu as the per-store reports list it.
struct MenuDish
{
    QString name;
    DecimalNumber price;
    QString typeName;
};

// The fill the per-store reports share: a work grid with one row per dish
// and chosen store (dishes in menu order, stores in the list's order), each
// row keyed "store-dish" in a hidden column, then statements whose records
// name a store and a dish, each record written into its row.
class DishStoreFill
{
public:
    // The walks' statements run on chain; `statements` is how many record
    // walks follow; the progress fill runs through them in equal parts.
    DishStoreFill(const DbConnection &chain, GridModel &grid, int keyColumn, StatusTarget &elaMsg,
                  int statements);

    // The dishes of the menu statement on chain, in its order; none: the
    // message box "所選擇的類別無菜式" and no value.
    static std::optional<QList<MenuDish>> readMenu(const DbConnection &chain, const QString &menuSql);
    // The dishes quoted for an "in ( )" list.
    static QString quotedNames(const QList<MenuDish> &menu);

    // Room for `rows` more rows and the total row, before they are added.
    void reserveRows(qsizetype rows) const;
    // A row for `store` with the cells `cells` (the key column included).
    void addRow(const QStringList &cells) const;
    static QString key(const QString &store, const QString &dish) { return store + QLatin1Char('-') + dish; }

    // "資料整理中, 請稍等..." with its flash, the busy pointer, and a first
    // chance for window events; call once the rows are laid out.
    void start();
    // Runs the statement and calls fill(row, figures) for every record whose
    // store and dish have a row, figures[i] being the record's number in
    // figureFields[i]; records of other dishes or stores are passed over.
    // Lets window events run as it goes.
    using RecordFill = std::function<void(int row, const DecimalNumber *figures)>;
    void walk(const QString &sql, const QString &storeField, const QString &dishField,
              const QStringList &figureFields, const RecordFill &fill);

    DecimalNumber value(int row, int col) const;
    void put(int row, int col, const DecimalNumber &value) const;
    // The row "合計" under the last one, with the sum of each column given.
    void addTotalRow(int labelColumn, const QList<int> &summed) const;

private:
    const DbConnection &m_chain;
    GridModel &m_grid;
    int m_keyColumn;
    StatusTarget &m_elaMsg;
    int m_statements;
    int m_walked = 0;
    std::optional<ReportProgress> m_progress;
};

} // namespace hof
