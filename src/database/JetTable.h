#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace hof {

// What an isolated read of a Jet file may take: wall-clock time and memory
// beyond what the program already holds.
struct JetReadLimits
{
    int timeMs = 2500;
    qint64 memoryBytes = 512LL * 1024 * 1024;
};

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
    // Access 97 (Jet 3) files keep their texts in the code page of the
    // Windows that wrote them and do not say which; the suite's files come
    // from Traditional Chinese Windows. The code page for such texts: the
    // configured name (PARAM/Jet3Charset, any name iconv knows), or CP950
    // when none is configured. Jet 4 files hold Unicode and ignore it.
    static QByteArray jet3Charset(const QString &configured);
    // A Jet 3 text as read() turns it into text under that code page.
    // Throws Failure for an unknown code page or bytes not in it.
    static QString decodeJet3Text(const QByteArray &bytes, const QByteArray &charset);

    // Reads every row. Throws Failure when the file cannot be opened as a Jet
    // database, has no table of that name (letter case ignored, as Jet names
    // are), or is a Jet 3 file and iconv does not know the code page.
    static JetTable read(const QString &file, const QString &table,
                         const QByteArray &jet3Charset = QByteArrayLiteral("CP950"));
    // As read(), in a child process held to a time and a memory limit: a
    // damaged file can send the library into an endless walk or endless
    // allocation, which then ends the child, not the program. The library's
    // warnings go nowhere, and the child writes no core dump. Throws Failure
    // when the child fails, overruns (the text names the limit) or reports a
    // failure of read(); a child that ends abnormally is reported with the
    // memory it took.
    static JetTable readIsolated(const QString &file, const QString &table,
                                 const QByteArray &jet3Charset = QByteArrayLiteral("CP950"),
                                 const JetReadLimits &limits = JetReadLimits());
    // The names of the user tables in the file. Throws Failure.
    static QStringList tableNames(const QString &file,
                                  const QByteArray &jet3Charset = QByteArrayLiteral("CP950"));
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
