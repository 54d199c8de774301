/*
 * Lays out a work grid with one row per dish and store, then matches each record of one or more
 * statements to its row and hands the record's figures to a callback. Rows are found by the
 * "store-dish" text in the key column, searched from row 1 on. Progress runs across m_statements
 * equal shares. start is called by the first walk if the caller has not called it already.
 * addTotalRow appends the summed row last.
 */
#include "reports/DishStoreFill.h"

#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "database/RecordSet.h"
#include "foundation/GridModel.h"
#include "foundation/NumberText.h"
#include "foundation/StatusMessage.h"
#include "foundation/UiService.h"
#include "reports/PeriodSelection.h"

#include <vector>

namespace hof {

DishStoreFill::DishStoreFill(const DbConnection &chain, GridModel &grid, int keyColumn, StatusTarget &elaMsg,
                             int statements)
    : m_chain(chain), m_grid(grid), m_keyColumn(keyColumn), m_elaMsg(elaMsg), m_statements(statements)
{
}

std::optional<QList<MenuDish>> DishStoreFill::readMenu(const DbConnection &chain, const QString &menuSql)
{
    QList<MenuDish> menu;
    RecordSet rs = chain.execute(menuSql);
    // An empty menu ends the build here: the user gets the message, and the caller receives no
    // value.
    if (rs.eof()) {
        rs.close();
        ui().dialogMessage(InfoDialog(QStringLiteral("所選擇的類別無菜式")));
        return std::nullopt;
    }
    const int fName = rs.indexOf(QStringLiteral("ItemName"));
    const int fPrice = rs.indexOf(QStringLiteral("Price1"));
    const int fType = rs.indexOf(QStringLiteral("TypeName"));
    while (!rs.eof()) {
        menu.append(MenuDish{rs.text(fName), DecimalNumber::fromText(rs.text(fPrice)), rs.text(fType)});
        rs.moveNext();
    }
    return menu;
}

QString DishStoreFill::quotedNames(const QList<MenuDish> &menu)
{
    QString names;
    for (const MenuDish &dish : menu) {
        if (!names.isEmpty())
            names += QLatin1Char(',');
        names += QuotStr(dish.name);
    }
    return names;
}

void DishStoreFill::reserveRows(qsizetype rows) const
{
    // The extra row is room for the total row that addTotalRow appends later.
    m_grid.reserveRows(int(m_grid.rows() + rows + 1));
}

void DishStoreFill::addRow(const QStringList &cells) const
{
    m_grid.addRow(cells);
}

void DishStoreFill::start()
{
    DispElaMsg(m_elaMsg, QStringLiteral("資料整理中, 請稍等..."));
    ui().setBusyCursor(true);
    m_progress.emplace(m_elaMsg);
    m_progress->pumpEventsNow();
}

void DishStoreFill::walk(const QString &sql, const QString &storeField, const QString &dishField,
                         const QStringList &figureFields, const RecordFill &fill)
{
    if (!m_progress)
        start();
    // Each statement brings at most about one record per row.
    const qint64 rows = m_grid.rows() - 1;
    // Each walk fills its own share of the bar: phase * rows plus the records read so far. For
    // example, with 2 statements and 100 rows, the second walk after 30 records shows 130 of 200.
    const qint64 phase = m_walked++;
    RecordSet rs = m_chain.execute(sql);
    const int fStore = rs.indexOf(storeField), fDish = rs.indexOf(dishField);
    std::vector<int> fields;
    for (const QString &name : figureFields)
        fields.push_back(rs.indexOf(name));
    std::vector<DecimalNumber> figures(fields.size());
    qint64 records = 0;
    while (!rs.eof()) {
        // findRow searches the key column from row 1 on. A negative result means no row has this
        // store and dish, so the record is skipped.
        const int row = m_grid.findRow(key(rs.text(fStore), rs.text(fDish)), 1, m_keyColumn);
        if (row >= 0) {
            for (size_t i = 0; i < fields.size(); ++i)
                figures[i] = DecimalNumber::fromText(rs.text(fields[i]));
            fill(row, figures.data());
        }
        rs.moveNext();
        // qMin caps the count so that a walk with more records than rows never runs into the next
        // walk's share of the bar.
        m_progress->show(phase * rows + qMin(++records, rows), qint64(m_statements) * rows);
        m_progress->pumpEvents();
    }
}

DecimalNumber DishStoreFill::value(int row, int col) const
{
    return DecimalNumber::fromText(m_grid.text(row, col));
}

void DishStoreFill::put(int row, int col, const DecimalNumber &value) const
{
    m_grid.setText(row, col, value.toText());
}

void DishStoreFill::addTotalRow(int labelColumn, const QList<int> &summed) const
{
    // The new row's sums cover rows 1 to total - 1, which is every row except row 0 and the total
    // row itself.
    const int total = m_grid.rows();
    m_grid.setRows(total + 1);
    m_grid.setText(total, labelColumn, QStringLiteral("合計"));
    for (int c : summed)
        put(total, c, m_grid.columnTotal(1, c, total - 1, c));
}

} // namespace hof
