#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlDatabase;
class QSqlQuery;

namespace hof {

// A forward-only record set: the result of one statement, read record by
// record. Opened by DbConnection::execute, positioned on the first record:
//
//     RecordSet rs = program.gCnn.execute(sql);
//     while (!rs.eof()) {
//         const QString id = rs.text(QStringLiteral("StoreID"));
//         rs.moveNext();
//     }
//
// Fields are found by name without regard to letter case (PostgreSQL hands
// names over in lower case). Anything that fails throws Failure.
class RecordSet
{
public:
    RecordSet();
    RecordSet(RecordSet &&other) noexcept;
    RecordSet &operator=(RecordSet &&other) noexcept;
    ~RecordSet();

    // Runs the statement; used by DbConnection::execute.
    static RecordSet open(const QSqlDatabase &db, const QString &sql, bool sqlite);

    // The statement as the program built it.
    const QString &statement() const { return m_statement; }

    bool eof() const { return m_eof; }
    void moveNext();
    void close();
    bool isOpen() const { return m_query != nullptr; }

    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int index) const;
    // Position of a field, letter case ignored; -1 when there is none.
    int indexOf(const QString &name) const;

    // Values of the current record. An unknown field name or a read past the
    // end throws Failure.
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    // The value as text: null as empty text, everything else as Qt writes it.
    QString text(const QString &name) const;
    QString text(int index) const;
    // The numeric value of a field: the number its text begins with, 0 for
    // a null or a text without one (the grid cells' rule).
    double number(int index) const;
    double number(const QString &name) const;
    bool isNull(const QString &name) const;

    // What the database says the column holds, for callers that convert
    // values to text: dates (also SQLite's date texts, by declared type) and
    // numbers (also numeric texts from drivers that keep decimals exact).
    bool isDateField(int index) const;
    bool isNumberField(int index) const;

    // Rows touched by a statement that changes data; -1 when unknown.
    int rowsAffected() const { return m_rowsAffected; }

private:
    void checkIndex(int index) const;
    void fetch();

    std::unique_ptr<QSqlQuery> m_query;
    QString m_statement;
    QList<QString> m_names;
    QList<QMetaType> m_types;
    QList<bool> m_dateColumns;
    QHash<QString, int> m_index; // lower-case name → first position
    bool m_eof = true;
    bool m_sqlite = false;
    int m_rowsAffected = -1;
};

} // namespace hof
