/*
 * Adds to Qt's SQLite connections what the chain's statements expect: a character-counting left()
 * function, a lock wait that a canceller can end at once, and a rewrite of Access-style SQL text.
 * Each install function first fetches the native sqlite3 handle through rawHandle(), which throws
 * Failure when the driver is not SQLite or the connection is closed. The remaining helpers read a
 * statement's declared column types so that stored date texts can be told apart from ordinary
 * text.
 */
#include "database/SqliteSupport.h"

#include "database/StatementCanceller.h"
#include "foundation/Failure.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <chrono>
#include <sqlite3.h>

namespace hof {

namespace {

// Called as left(text, n). NULL in either argument gives NULL, and n of zero or less gives an
// empty text. Otherwise the result is the leading n UTF-8 characters, or the whole text when it
// has fewer.
void sqlLeft(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    const unsigned char *text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    if (!text || count <= 0) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    // Walk UTF-8 characters: a character starts at every byte that is not a
    // continuation byte (10xxxxxx).
    sqlite3_int64 seen = 0;
    // end becomes the byte offset after the n-th character. For "héllo" and n = 2, 'h' and the
    // two-byte 'é' are counted, and the loop stops on 'l' with end = 3.
    int end = 0;
    while (end < bytes) {
        if ((text[end] & 0xC0) != 0x80) {
            if (seen == count)
                break;
            ++seen;
        }
        ++end;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since they belong to the argument value.
    sqlite3_result_text(context, reinterpret_cast<const char *>(text), end, SQLITE_TRANSIENT);
}

// The busy handler: called again and again while another connection holds
// the lock; 0 gives up (the statement fails with "database is locked").
struct LockWait
{
    sqlite3 *db;
    std::chrono::milliseconds limit;
};

// A wait starts when SQLite calls with count 0. Each later call pauses at most 20 ms and never
// past the limit: with a 100 ms limit and 90 ms waited, the last pause is 10 ms. Returning 1 makes
// SQLite try the lock again.
int lockWait(void *data, int count)
{
    using Clock = std::chrono::steady_clock;
    const LockWait &wait = *static_cast<const LockWait *>(data);
    // A connection is used by one thread at a time: the start of its
    // current wait is kept per thread.
    thread_local Clock::time_point start;
    if (count == 0)
        start = Clock::now();
    const auto waited = Clock::now() - start;
    if (waited >= wait.limit)
        return 0;
    const auto pause = std::min<Clock::duration>(std::chrono::milliseconds(20), wait.limit - waited);
    // pauseForLock returns false once the watched run's limit has passed, which ends the wait
    // before its time.
    return StatementCanceller::pauseForLock(wait.db, std::chrono::ceil<std::chrono::milliseconds>(pause)) ? 1
                                                                                                          : 0;
}

// sqlite3_busy_handler cannot free its data; a function registered with
// the same data can, and SQLite deletes it when the connection closes.
void noFunction(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_null(context);
}

void deleteLockWait(void *data)
{
    delete static_cast<LockWait *>(data);
}

sqlite3 *rawHandle(const QSqlDatabase &db)
{
    // The driver hands its handle over as a QVariant; only a value whose type name is sqlite3* is
    // read as an SQLite handle.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Failure(-2147467259, QStringLiteral("Not an SQLite connection."));
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.data());
    // A null pointer inside a valid handle means the connection is closed.
    if (!raw)
        throw Failure(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    return raw;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

void SqliteSupport::installFunctions(const QSqlDatabase &db)
{
    sqlite3 *raw = rawHandle(db);
    // The function is registered for exactly two arguments, so sqlLeft is only reached with argc
    // 2. SQLITE_DETERMINISTIC declares that equal arguments always give the same result.
    const int rc = sqlite3_create_function_v2(raw, "left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              &sqlLeft, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw Failure(rc, QString::fromUtf8(sqlite3_errmsg(raw)));
}

void SqliteSupport::installLockWait(const QSqlDatabase &db, int waitMs)
{
    sqlite3 *raw = rawHandle(db);
    // From here SQLite owns the LockWait. It is deleted through the destroy callback of
    // hof_lock_wait when the connection closes.
    auto *wait = new LockWait{raw, std::chrono::milliseconds(waitMs)};
    int rc = sqlite3_create_function_v2(raw, "hof_lock_wait", 0, SQLITE_UTF8, wait, &noFunction, nullptr,
                                        nullptr, &deleteLockWait);
    // On failure SQLite has already called deleteLockWait.
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_handler(raw, &lockWait, wait);
    if (rc != SQLITE_OK)
        throw Failure(rc, QString::fromUtf8(sqlite3_errmsg(raw)));
}

sqlite3 *SqliteSupport::handle(const QSqlDatabase &db)
{
    return rawHandle(db);
}

QString SqliteSupport::rewrite(const QString &sql)
{
    // \G anchors the match at the offset given to match(), so only a literal that begins at the
    // current '#' is replaced. Month, day and time fields may have one or two digits, and the time
    // part is optional.
    static const QRegularExpression dateLiteral(
        QStringLiteral("\\G#(\\d{4}/\\d{1,2}/\\d{1,2}(?: +\\d{1,2}:\\d{1,2}(?::\\d{1,2})?)?)#"));
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted strings and identifiers are copied untouched; '' and "" inside
        // them are escaped quotes.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') ||
            c == QLatin1Char('`')) {
            // An unterminated quote or bracket copies the rest of the text unchanged; inside
            // brackets a doubled ']' is not an escape.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment is copied up to but not including its newline, which the next pass
            // copies as an ordinary character.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const QRegularExpressionMatch m = dateLiteral.match(sql, i);
            if (m.hasMatch()) {
                out += QLatin1Char('\'') + m.captured(1) + QLatin1Char('\'');
                i += m.capturedLength(0);
                continue;
            }
        }
        // Whole words are read so that a name such as leftover or left_x is never split.
        if (isIdentChar(c)) {
            qsizetype j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            // A word after a dot (t.left) is a qualified name and is kept. So is a left not
            // followed by '(' after any whitespace, so LEFT JOIN stays a join. Only the word
            // itself is replaced; the spaces and '(' are copied by later passes.
            const bool qualified = i > 0 && sql[i - 1] == QLatin1Char('.');
            if (!qualified && word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0) {
                qsizetype k = j;
                while (k < n && sql[k].isSpace())
                    ++k;
                if (k < n && sql[k] == QLatin1Char('(')) {
                    out += QStringLiteral("\"left\"");
                    i = j;
                    continue;
                }
            }
            out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString SqliteSupport::declaredType(const QSqlQuery &query, int column)
{
    const QSqlResult *result = query.result();
    if (!result)
        return {};
    const QVariant handle = result->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return {};
    sqlite3_stmt *stmt = *static_cast<sqlite3_stmt *const *>(handle.data());
    // A result that did not come from the SQLite driver, a missing statement or a column out of
    // range gives an empty type.
    if (!stmt || column < 0 || column >= sqlite3_column_count(stmt))
        return {};
    const char *type = sqlite3_column_decltype(stmt, column);
    // sqlite3_column_decltype gives null for a result column that is an expression rather than a
    // table column.
    return type ? QString::fromUtf8(type) : QString();
}

bool SqliteSupport::isDateType(const QString &declaredType)
{
    // The first word decides: "DATETIME", "timestamp(3)", "DATE NOT NULL".
    QString word;
    // The word is the letters up to the first non-letter, upper-cased: "timestamp(3)" gives
    // TIMESTAMP, and a type such as DATETIME2 gives DATETIME.
    for (const QChar c : declaredType.trimmed()) {
        if (!c.isLetter())
            break;
        word += c.toUpper();
    }
    return word == QLatin1String("DATE") || word == QLatin1String("DATETIME") ||
           word == QLatin1String("TIMESTAMP");
}

bool SqliteSupport::looksLikeStoredDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    // The length check rejects other sizes before the regular expression runs; the form needs
    // two-digit month, day, hour, minute and second.
    return text.size() == 19 && form.match(text).hasMatch();
}

} // namespace hof
