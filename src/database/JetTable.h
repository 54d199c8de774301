#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace hof {

// One table of an Access (Jet 3/4) database file, read whole through the
// mdbtools library. Jet files cannot be reached through Qt's SQL drivers on
// this platform, and the program only ever needs small keyed reads from them
// (the message catalogue), so the rows are simply read into memory:
//
//     const JetTable msg = JetTable::read(path, QStringLiteral("Msg"));
//     for (int r = 0; r < msg.rowCount(); ++r)
//         ... msg.value(r, QStringLiteral("MsgText")) ...
//
// Values: texts and memos as QString, whole numbers as qlonglong, Single and
// Double as double, Currency and Decimal as their exact decimal text, Yes/No
// as bool, date/time as QDateTime (local time, computed from the stored day
// number, so years before 1900 and up to 9999 come out right). Binary and OLE
// columns are not read (null). A value of length 0 is null: mdbtools does not
// tell a zero-length text from a null one.
class JetTable
{
public:
    // Reads every row. Throws Failure when the file cannot be opened as a Jet
    // database or has no table of that name (letter case ignored, as Jet
    // names are).
    static JetTable read(const QString &file, const QString &table);
    // The names of the user tables in the file. Throws Failure.
    static QStringList tableNames(const QString &file);
    // False when the library was built without mdbtools: read() then throws.
    static bool available();

    const QString &name() const { return m_name; }
    const QStringList &columns() const { return m_columns; }
    // Position of a column, letter case ignored; -1 when there is none.
    int columnIndex(const QString &column) const;

    int rowCount() const { return int(m_rows.size()); }
    const QVariantList &row(int row) const { return m_rows.at(row); }
    // Null when the row or the column does not exist.
    QVariant value(int row, const QString &column) const;
    QVariant value(int row, int column) const;

private:
    QString m_name;
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace hof
