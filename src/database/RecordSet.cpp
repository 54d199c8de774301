/*
 * Runs one SQL statement through a forward-only QSqlQuery and exposes its result one record at a
 * time. RecordSet::open rewrites the statement for SQLite, times and traces it, and records each
 * column's name, declared type and whether it holds dates. It also builds a case-blind name index,
 * then moves onto the first record of a select. Reads go through checkIndex, which requires a
 * known column, an open query and a current record; moveNext advances until eof. text turns each
 * runtime value type into fixed text, and plainDecimal normalises numeric columns that a driver
 * delivers as strings.
 */
#include "database/RecordSet.h"

#include "database/SqliteSupport.h"
#include "database/StatementCanceller.h"
#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace hof {

namespace {

// ADO's numbers for these situations, so logs read as they always did.
constexpr int kItemNotFound = 3265;
constexpr int kNoCurrentRecord = 3021;
constexpr int kObjectClosed = 3704;

// The statement trace: one line per statement run, newlines made blanks,
// then a tab and the time it took in milliseconds. Switched on by naming a
// file in HOF_SQL_TRACE; the statement is the one the program built.
void traceStatement(const QString &sql, qint64 ms)
{
    // The variable is read on every statement, so with it unset the trace costs one environment
    // lookup and nothing is written.
    const QString file = qEnvironmentVariable("HOF_SQL_TRACE");
    if (file.isEmpty())
        return;
    QString line = sql;
    // The CRLF pair is replaced first so it becomes one blank, not two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line += QLatin1Char('\t') + QString::number(ms) + QLatin1Char('\n');
    AppendToFile(file, line.toUtf8());
}

// Decides from the column's declared type only; Bool, dates and strings are not numbers here.
bool isNumberType(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A decimal number written by a driver ("12.50", "-0.000", "007", "1E+3")
// in plain form: no exponent, no leading or trailing zeros. Exact for plain
// digits, so large amounts keep every digit. Anything else comes back as it was.
QString plainDecimal(const QString &text)
{
    // Captures sign, whole digits and fraction digits; both digit groups may be empty, so the next
    // line insists on at least one digit, sending "-" or "." to the fallback.
    static const QRegularExpression digits(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = digits.match(text);
    if (m.hasMatch() && (m.capturedLength(2) > 0 || m.capturedLength(3) > 0)) {
        QString whole = m.captured(2);
        QString fraction = m.captured(3);
        // Leading zeros go but one digit stays: "007" gives "7", and "000" gives "0".
        while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
            whole.remove(0, 1);
        if (whole.isEmpty())
            whole = QStringLiteral("0");
        // Trailing fraction zeros go: "12.50" gives "12.5"; "-0.000" leaves whole "0" and no
        // fraction.
        while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
            fraction.chop(1);
        QString out = whole;
        if (!fraction.isEmpty())
            out += QLatin1Char('.') + fraction;
        // A zero is returned without its sign, so "-0.000" becomes "0", not "-0".
        if (out == QLatin1String("0"))
            return out;
        return (m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString()) + out;
    }
    // Forms the pattern rejects, such as "1E+3", are parsed as a double and rewritten by
    // NumberText::plain; text that is no number comes back unchanged.
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? NumberText::plain(d) : text;
}

} // namespace

RecordSet::RecordSet() = default;
RecordSet::RecordSet(RecordSet &&other) noexcept = default;
RecordSet &RecordSet::operator=(RecordSet &&other) noexcept = default;
RecordSet::~RecordSet() = default;

RecordSet RecordSet::open(const QSqlDatabase &db, const QString &sql, bool sqlite)
{
    RecordSet rs;
    rs.m_statement = sql;
    rs.m_sqlite = sqlite;
    // Checked before any query exists, so a closed connection fails with kObjectClosed and nothing
    // is traced.
    if (!db.isValid() || !db.isOpen())
        throw Failure(kObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));

    StatementCanceller::beforeStatement(db);
    rs.m_query = std::make_unique<QSqlQuery>(db);
    // Forward-only lets the driver drop records already read; RecordSet only ever moves forward,
    // so nothing needs them again.
    rs.m_query->setForwardOnly(true);
    // Only the executed text is rewritten; the trace and statement() keep the program's own text.
    const QString run = sqlite ? SqliteSupport::rewrite(sql) : sql;
    QElapsedTimer timer;
    timer.start();
    const bool ok = rs.m_query->exec(run);
    traceStatement(sql, timer.elapsed());
    if (!ok) {
        const QSqlError error = rs.m_query->lastError();
        rs.m_query.reset();
        throw Failure::fromSqlError(error);
    }
    rs.m_rowsAffected = rs.m_query->isSelect() ? -1 : rs.m_query->numRowsAffected();

    const QSqlRecord record = rs.m_query->record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        rs.m_names.append(field.name());
        rs.m_types.append(field.metaType());
        // SQLite hands dates over as text or numbers, so its columns also count as dates when
        // their declared type says so.
        bool date =
            field.metaType().id() == QMetaType::QDate || field.metaType().id() == QMetaType::QDateTime;
        if (sqlite && !date)
            date = SqliteSupport::isDateType(SqliteSupport::declaredType(*rs.m_query, i));
        rs.m_dateColumns.append(date);
    }
    // Keep the first of duplicate names, as ADO finds the first.
    for (int i = int(rs.m_names.size()) - 1; i >= 0; --i)
        rs.m_index.insert(rs.m_names[i].toLower(), i);

    // A statement without a result has no records, so it starts at eof; a select is left on its
    // first record, or at eof when empty.
    if (rs.m_query->isSelect())
        rs.fetch();
    else
        rs.m_eof = true;
    return rs;
}

void RecordSet::fetch()
{
    // next() is false both at the end and on a driver error; lastError tells the two apart.
    m_eof = !m_query->next();
    if (m_eof && m_query->lastError().isValid())
        throw Failure::fromSqlError(m_query->lastError());
}

void RecordSet::moveNext()
{
    if (!m_query)
        throw Failure(kObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    // Moving past the end throws instead of staying at eof, so loops must test eof before calling
    // this.
    if (m_eof)
        throw Failure(kNoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    fetch();
}

void RecordSet::close()
{
    if (m_query) {
        m_query->finish();
        m_query.reset();
    }
    // Column names stay after closing, so a later read passes the index check and fails with
    // kObjectClosed.
    m_eof = true;
}

QString RecordSet::fieldName(int index) const
{
    return index >= 0 && index < m_names.size() ? m_names[index] : QString();
}

int RecordSet::indexOf(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

void RecordSet::checkIndex(int index) const
{
    // An unknown name reaches here as -1 from indexOf and fails as item not found, before the
    // closed and eof checks.
    if (index < 0 || index >= m_names.size())
        throw Failure(kItemNotFound,
                      QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal."));
    if (!m_query)
        throw Failure(kObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    if (m_eof)
        throw Failure(kNoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

QVariant RecordSet::value(int index) const
{
    checkIndex(index);
    return m_query->value(index);
}

QVariant RecordSet::value(const QString &name) const
{
    return value(indexOf(name));
}

bool RecordSet::isNull(const QString &name) const
{
    const int i = indexOf(name);
    checkIndex(i);
    return m_query->isNull(i);
}

QString RecordSet::text(const QString &name) const
{
    return text(indexOf(name));
}

QString RecordSet::text(int i) const
{
    const QVariant v = value(i);
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        // Signed and unsigned integers are widened separately, so large unsigned values are not
        // wrapped to negatives.
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::plain(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    case QMetaType::QByteArray:
        // Byte values are decoded as UTF-8 text.
        return QString::fromUtf8(v.toByteArray());
    default:
        break;
    }
    const QString s = v.toString();
    // Remaining types, such as exact decimals delivered as strings, are normalised when the
    // declared type is a number: "12.50" gives "12.5".
    return isNumberType(m_types[i]) ? plainDecimal(s) : s;
}

bool RecordSet::isDateField(int index) const
{
    if (index < 0 || index >= m_dateColumns.size())
        return false;
    if (m_dateColumns[index])
        return true;
    // An SQLite expression (Max(DDate), a CASE) has no declared type; its
    // value is a date when it has the stored date form.
    if (m_sqlite && m_query && !m_eof && m_types[index].id() == QMetaType::QString) {
        const QVariant v = m_query->value(index);
        return v.typeId() == QMetaType::QString && SqliteSupport::looksLikeStoredDate(v.toString());
    }
    return false;
}

bool RecordSet::isNumberField(int index) const
{
    // By declared type alone; the current value is not inspected.
    return index >= 0 && index < m_types.size() && isNumberType(m_types[index]);
}

double RecordSet::number(int index) const
{
    // Goes through text, so a field's number follows the same conversion as the cell text.
    return NumberText::cellValue(text(index));
}

double RecordSet::number(const QString &name) const
{
    return NumberText::cellValue(text(name));
}

} // namespace hof
