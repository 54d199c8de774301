#include "database/JetTable.h"

#include "foundation/Failure.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <memory>
#include <vector>

#ifdef HOF_HAVE_MDB
#include <mdbtools.h>
#endif

namespace hof {

namespace {

// ADO's "Could not find file" and "Unrecognized database format" / "could
// not find the object" numbers, so that the reporters show what users of the
// suite know.
constexpr int kFileNotFound = -2147467259;
constexpr int kNoSuchTable = -2147217865;

#ifdef HOF_HAVE_MDB

// Texts of a memo can be long; the library cuts a bound value at this size.
constexpr size_t kBindSize = 256 * 1024;

struct HandleCloser
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
using Table = std::unique_ptr<MdbTableDef, TableFreer>;

// The library converts texts to the character set its iconv target names
// (UTF-8 unless MDBICONV says otherwise); without iconv it hands over plain
// ASCII, which UTF-8 reads too.
QString decodeText(MdbHandle *mdb, const char *bytes, qsizetype size)
{
    const char *charset = mdb_target_charset(mdb);
    QStringDecoder decoder(charset ? charset : "UTF-8");
    if (!decoder.isValid())
        return QString::fromUtf8(bytes, size);
    return decoder(QByteArrayView(bytes, size));
}

Handle openFile(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw Failure(kFileNotFound, QStringLiteral("Could not find file '") + file + QStringLiteral("'."));
    Handle mdb(mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS));
    if (!mdb)
        throw Failure(kFileNotFound,
                      QStringLiteral("Unrecognized database format '") + file + QStringLiteral("'."));
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw Failure(kFileNotFound, QStringLiteral("Unrecognized database format '") + file +
                                         QStringLiteral("': the catalogue cannot be read."));
    return mdb;
}

// Jet keeps a date/time as days since 1899-12-30; the fraction is the time
// of day, also for days before that date (-1.25 is 1899-12-29 06:00).
QDateTime fromJetDate(double days)
{
    const double whole = std::trunc(days);
    const qint64 ms = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

QVariant convert(MdbHandle *mdb, const MdbColumn *col, const QString &text, int len)
{
    if (len <= 0)
        return QVariant();
    switch (col->col_type) {
    case MDB_BOOL:
        return QVariant(text == QLatin1String("1"));
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return QVariant(text.toLongLong());
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return QVariant(text.toDouble());
    case MDB_DATETIME:
        // The library's own text form cannot show years outside 1900 to
        // 2037 on every platform; the stored number can.
        return QVariant(fromJetDate(mdb_get_double(mdb->pg_buf, col->cur_value_start)));
    default:
        return QVariant(text);
    }
}

#endif // HOF_HAVE_MDB

} // namespace

bool JetTable::available()
{
#ifdef HOF_HAVE_MDB
    return true;
#else
    return false;
#endif
}

int JetTable::columnIndex(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant JetTable::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return QVariant();
    return m_rows[row][column];
}

QVariant JetTable::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}

QStringList JetTable::tableNames(const QString &file)
{
#ifdef HOF_HAVE_MDB
    Handle mdb = openFile(file);
    QStringList names;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names.append(decodeText(mdb.get(), entry->object_name, qsizetype(qstrlen(entry->object_name))));
    }
    return names;
#else
    throw Failure(3706, QStringLiteral("Provider cannot be found: this build reads no Jet files ('") + file +
                            QStringLiteral("')."));
#endif
}

JetTable JetTable::read(const QString &file, const QString &table)
{
#ifdef HOF_HAVE_MDB
    Handle mdb = openFile(file);
    mdb_set_bind_size(mdb.get(), kBindSize);
    mdb_set_boolean_fmt_numbers(mdb.get());

    QByteArray tableName = table.toUtf8();
    Table def(mdb_read_table_by_name(mdb.get(), tableName.data(), MDB_TABLE));
    if (!def)
        throw Failure(kNoSuchTable, QStringLiteral("The Microsoft Jet database engine cannot find the input "
                                                   "table or query '") +
                                        table + QStringLiteral("'."));
    mdb_read_columns(def.get());
    mdb_rewind_table(def.get());

    JetTable out;
    const unsigned int count = def->num_cols;
    std::vector<std::vector<char>> buffers(count);
    std::vector<int> lengths(count, 0);
    std::vector<bool> bound(count, false);
    for (unsigned int i = 0; i < count; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
        out.m_columns.append(decodeText(mdb.get(), col->name, qsizetype(qstrlen(col->name))));
        if (col->col_type == MDB_OLE || col->col_type == MDB_BINARY || col->col_type == MDB_COMPLEX)
            continue;
        buffers[i].assign(kBindSize, '\0');
        if (mdb_bind_column(def.get(), int(i) + 1, buffers[i].data(), &lengths[i]) < 0)
            throw Failure(kNoSuchTable, QStringLiteral("Column ") + out.m_columns.last() +
                                            QStringLiteral(" of table ") + table +
                                            QStringLiteral(" cannot be read."));
        bound[i] = true;
    }
    out.m_name = decodeText(mdb.get(), def->name, qsizetype(qstrlen(def->name)));

    while (mdb_fetch_row(def.get())) {
        QVariantList values;
        values.reserve(count);
        for (unsigned int i = 0; i < count; ++i) {
            if (!bound[i]) {
                values.append(QVariant());
                continue;
            }
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
            const int len = lengths[i];
            const QString text = len > 0 ? decodeText(mdb.get(), buffers[i].data(), len) : QString();
            // A Yes/No value lives in the null mask; everything else of length
            // 0 was null.
            const bool present = col->col_type == MDB_BOOL || col->cur_value_len > 0;
            values.append(convert(mdb.get(), col, text, present ? len : 0));
            lengths[i] = 0;
        }
        out.m_rows.append(values);
    }
    return out;
#else
    Q_UNUSED(table);
    throw Failure(3706, QStringLiteral("Provider cannot be found: this build reads no Jet files ('") + file +
                            QStringLiteral("')."));
#endif
}

} // namespace hof
