/*
 * Maps a connection's provider to one fixed set of SQL dialect texts, and builds the quoted string
 * and date literals that statements use. SetDBType takes the seven-letter code from ProviderCode,
 * or the caller's kind when one is given. It walks kRows in order until a code matches or it
 * reaches the final row, whose code is null, and copies that row's texts into a Dialect. QuotStr
 * turns any value into an apostrophe-quoted literal. QuotDate uses the Dialect's gsDateQuote to
 * choose between plain quote characters and a TO_DATE call.
 */
#include "database/Dialect.h"

#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/NumberText.h"

namespace hof {

namespace {

// One row per provider code; a null code marks the fallback row that ends the search in SetDBType.
struct DialectRow
{
    const char *code;
    const char *dbType;
    const char *nowFunc;
    const char *dateQuote;
    const char *wildcard;
    const char *identitySQL;
};

// Compared in this order; the last row is for every other provider.
const DialectRow kRows[] = {
    {"SQLOLED", "MS_SQL", "getDate()", "'", "%", " SELECT @@IDENTITY AS 'NewRNo' "},
    {"MSDAORA", "ORACLE", "SYSDATE", "TO_DATE", "%", " SELECT @@IDENTITY AS 'NewRNo' "},
    {"MSDASQL", "PG_SQL", "now()", "'", "%", " SELECT lastval() AS NewRNo "},
    {"MICROSO", "ACCESS", "now()", "#", "%", " SELECT @@IDENTITY AS 'NewRNo' "},
    {"POSTGRE", "PG_SQL", "now()", "'", "%", " SELECT lastval() AS NewRNo "},
    {nullptr, "SQL_DB", "getDate()", "'", "%", " SELECT @@IDENTITY AS 'NewRNo' "},
};

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// For example, provider "SQLOLEDB.1" gives "SQLOLED". A connection string naming PostgreSQL at any
// position after the first gives "POSTGRE", whatever the provider is.
QString ProviderCode(const QString &providerName, const QString &connectionString)
{
    // A PostgreSQL provider or ODBC driver named after the first character.
    if (connectionString.indexOf(QLatin1String("PostgreSQL"), 0, Qt::CaseInsensitive) > 0)
        return QStringLiteral("POSTGRE");
    // Names shorter than seven letters come back whole and uppercased. They match no row unless
    // they happen to equal a code.
    return providerName.left(7).toUpper();
}

Dialect SetDBType(const DbConnection &conn, const QString &kind)
{
    Dialect dialect;
    try {
        QString code = ProviderCode(conn.provider(), conn.connectionString());
        // The kind is compared case-sensitively, so "sqloled" matches no row and gets the SQL_DB
        // fallback.
        if (!kind.isEmpty())
            code = kind;
        const DialectRow *row = kRows;
        // The loop always stops on a real row, because the last row has a null code. For example,
        // "MSDASQL" stops on the third row and gives PG_SQL.
        while (row->code && code != QLatin1String(row->code))
            ++row;
        dialect.gsDBType = text(row->dbType);
        dialect.gsNowFunc = text(row->nowFunc);
        dialect.gsDateQuote = text(row->dateQuote);
        dialect.gsWildcard = text(row->wildcard);
        dialect.gsIdentitySQL = text(row->identitySQL);
    } catch (...) {
        ReportError(QStringLiteral("basADODB_SetDBType"));
    }
    return dialect;
}

QString QuotStr(const QString &value)
{
    QString v = value;
    // Doubling comes before trimming, so "O'Neil " becomes 'O''Neil'.
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Only blanks are trimmed; tabs and line breaks are part of the value.
    qsizetype start = 0;
    qsizetype end = v.size();
    while (start < end && v[start] == QLatin1Char(' '))
        ++start;
    while (end > start && v[end - 1] == QLatin1Char(' '))
        --end;
    return QLatin1Char('\'') + v.mid(start, end - start) + QLatin1Char('\'');
}

QString QuotStr(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("''");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Floating values go through NumberText::plain before quoting; other types use their own
        // toString.
        return QuotStr(NumberText::plain(value.toDouble()));
    case QMetaType::QDate:
        return QuotStr(value.toDate().toString(QStringLiteral("yyyy/MM/dd")));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight is written as a date only; any other time adds HH:mm:ss.
        return QuotStr(dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy/MM/dd"))
                                                : dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    }
    default:
        return QuotStr(value.toString());
    }
}

QString QuotDate(const QVariant &value, const Dialect &dialect, const QString &kind)
{
    QString result;
    try {
        const std::optional<QDateTime> when = ParseDateValue(value);
        if (!when || !when->isValid()) {
            result = QStringLiteral("NULL");
            return result;
        }
        const QString stamp = when->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const QString &quote = dialect.gsDateQuote;
        // The Oracle form ignores the quote text. Otherwise the quote wraps the stamp on both
        // sides, for example #stamp# for ACCESS.
        if (quote == QLatin1String("TO_DATE") || kind == QLatin1String("MSDAORA"))
            result = QStringLiteral("TO_DATE('") + stamp + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
        else
            result = quote + stamp + quote;
    } catch (...) {
        // On an exception the result stays empty, not "NULL".
        ReportError(QStringLiteral("QuotDate"));
    }
    return result;
}

} // namespace hof
