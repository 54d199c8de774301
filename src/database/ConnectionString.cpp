#include "database/ConnectionString.h"

#include "foundation/Failure.h"
#include "foundation/PlainFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace hof {

namespace {

// ADO's "Invalid connection string attribute" / "Provider cannot be found".
constexpr int kBadConnectionString = -2147217843;
constexpr int kProviderNotFound = 3706;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

bool startsWithCI(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// "host,port" as SQL Server writes it; "(local)", "." and "localhost" are
// this workstation.
void splitServer(const QString &server, QString *host, int *port)
{
    QString h = server.trimmed();
    *port = -1;
    const qsizetype comma = h.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int p = h.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && p > 0)
            *port = p;
        h = h.left(comma).trimmed();
    }
    if (h.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        h = h.mid(4);
    if (h.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 || h == QLatin1String(".") ||
        h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || h.isEmpty())
        h = QStringLiteral("127.0.0.1");
    *host = h;
}

void appendOdbc(QString &out, const QString &key, const QString &value)
{
    out += key + QLatin1Char('=') + ConnectionString::odbcValue(value) + QLatin1Char(';');
}

} // namespace

ConnectionString::ConnectionString(const QString &text) : m_text(text)
{
    m_pairs = parse(text, &m_error);
    if (m_error.isEmpty() && m_pairs.isEmpty())
        m_error = QStringLiteral("The connection string is empty.");
}

QList<ConnectionString::Pair> ConnectionString::parse(const QString &text, QString *error)
{
    QList<Pair> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (isBlank(text[i]) || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';'))
            ++i;
        if (i >= n || text[i] != QLatin1Char('=')) {
            // The text itself is not repeated: after a password with an
            // unquoted ";" it would be the password's tail.
            *error = pairs.isEmpty()
                         ? QStringLiteral("Invalid connection string: its first part has no value.")
                         : QStringLiteral("Invalid connection string: a part after \"") + pairs.back().key +
                               QStringLiteral("\" has no value.");
            return {};
        }
        Pair pair;
        pair.key = text.mid(keyStart, i - keyStart).trimmed();
        if (pair.key.isEmpty()) {
            *error = QStringLiteral("Invalid connection string: a value without a name.");
            return {};
        }
        ++i; // '='
        while (i < n && isBlank(text[i]))
            ++i;
        pair.valueStart = i;
        if (i < n &&
            (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\'') || text[i] == QLatin1Char('{'))) {
            const QChar open = text[i];
            const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == close) {
                    if (i + 1 < n && text[i + 1] == close) { // doubled: one literal character
                        pair.value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                pair.value += text[i++];
            }
            if (!closed) {
                *error = QStringLiteral("Invalid connection string: the value of \"") + pair.key +
                         QStringLiteral("\" has no closing quote.");
                return {};
            }
            pair.valueEnd = i;
            while (i < n && isBlank(text[i]))
                ++i;
            if (i < n && text[i] != QLatin1Char(';')) {
                *error = QStringLiteral("Invalid connection string: text after the quoted value of \"") +
                         pair.key + QStringLiteral("\".");
                return {};
            }
        } else {
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            qsizetype end = i;
            while (end > pair.valueStart && isBlank(text[end - 1]))
                --end;
            pair.value = text.mid(pair.valueStart, end - pair.valueStart);
            pair.valueEnd = end;
        }
        pairs.append(pair);
    }
    return pairs;
}

QString ConnectionString::value(const QStringList &keys) const
{
    for (qsizetype i = m_pairs.size() - 1; i >= 0; --i) {
        for (const QString &k : keys) {
            if (m_pairs[i].key.compare(k, Qt::CaseInsensitive) == 0)
                return m_pairs[i].value;
        }
    }
    return {};
}

bool ConnectionString::contains(const QString &key) const
{
    for (const Pair &p : m_pairs) {
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ConnectionString::provider() const
{
    const QString p = value(QStringLiteral("Provider"));
    return p.isEmpty() ? QStringLiteral("MSDASQL.1") : p;
}

QString ConnectionString::dataSource() const
{
    return value(QStringList{QStringLiteral("Data Source"), QStringLiteral("Server"), QStringLiteral("Host"),
                             QStringLiteral("DSN"), QStringLiteral("DBQ")});
}

QString ConnectionString::odbcValue(const QString &value)
{
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
                             value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('=')) ||
                             (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back())));
    if (!needsBraces)
        return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

bool ConnectionString::isSqliteFile(const QString &path)
{
    // Opening a FIFO would block; a device is no database either.
    static const QByteArray header("SQLite format 3\0", 16);
    return PlainFile::readHead(path, header.size()) == header;
}

DriverSettings ConnectionString::toDriver(int connectTimeoutSeconds, int commandTimeoutSeconds) const
{
    if (!isValid())
        throw Failure(kBadConnectionString, m_error);

    DriverSettings s;
    const QString prov = value(QStringLiteral("Provider"));
    const QString source = value(QStringLiteral("Data Source"));
    const QString user =
        value(QStringList{QStringLiteral("User ID"), QStringLiteral("Uid"), QStringLiteral("User"),
                          QStringLiteral("User Name"), QStringLiteral("Username")});
    const QString password = value(QStringList{QStringLiteral("Password"), QStringLiteral("Pwd")});

    auto sqliteFile = [&](const QString &file) {
        s.driver = QStringLiteral("QSQLITE");
        s.databaseName = file;
        s.fileMustExist = true;
        s.connectOptions =
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(connectTimeoutSeconds * 1000);
    };
    auto odbc = [&](const QString &connection) {
        s.driver = QStringLiteral("QODBC");
        s.databaseName = connection;
        // ODBC has no connection-level statement time limit that Qt can set;
        // the login time-out is what ADO's connection time-out means.
        s.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=") + QString::number(connectTimeoutSeconds);
    };

    // A PostgreSQL provider or ODBC driver anywhere in the string: libpq
    // directly, whatever the provider says. A string that reaches the server
    // only through a configured ODBC data source (psqlODBC's usual DSN names
    // carry "PostgreSQL" too) goes through that data source instead.
    const bool odbcProvider = prov.isEmpty() || startsWithCI(prov, QStringLiteral("MSDASQL"));
    const bool throughDsn = (contains(QStringLiteral("DSN")) || (odbcProvider && !source.isEmpty())) &&
                            !contains(QStringLiteral("Driver"));
    if (m_text.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) && !throughDsn) {
        s.driver = QStringLiteral("QPSQL");
        QString host = value(QStringList{QStringLiteral("Data Source"), QStringLiteral("Server"),
                                         QStringLiteral("Host"), QStringLiteral("Servername")});
        int port = -1;
        splitServer(host, &s.host, &port);
        const QString portText = value(QStringLiteral("Port"));
        if (!portText.isEmpty()) {
            bool ok = false;
            port = portText.trimmed().toInt(&ok);
            if (!ok || port <= 0)
                throw Failure(kBadConnectionString, QStringLiteral("Invalid connection string: the port \"") +
                                                        portText + QStringLiteral("\" is not a number."));
        }
        s.port = port;
        s.databaseName = value(QStringList{QStringLiteral("Database"), QStringLiteral("Initial Catalog"),
                                           QStringLiteral("dbname")});
        s.user = user;
        s.password = password;
        s.connectOptions = QStringLiteral("connect_timeout=") + QString::number(connectTimeoutSeconds);
        if (commandTimeoutSeconds > 0) {
            s.connectOptions += QStringLiteral(";options='-c statement_timeout=") +
                                QString::number(qint64(commandTimeoutSeconds) * 1000) + QStringLiteral("'");
        }
        return s;
    }

    if (prov.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0 ||
        startsWithCI(prov, QStringLiteral("SQLite."))) {
        if (source.isEmpty())
            throw Failure(kBadConnectionString,
                          QStringLiteral("Invalid connection string: no Data Source file."));
        sqliteFile(source);
        return s;
    }

    if (startsWithCI(prov, QStringLiteral("Microsoft.Jet.OLEDB")) ||
        startsWithCI(prov, QStringLiteral("Microsoft.ACE.OLEDB"))) {
        if (source.isEmpty())
            throw Failure(kBadConnectionString,
                          QStringLiteral("Invalid connection string: no Data Source file."));
        if (!QFileInfo(source).isFile())
            throw Failure(-2147467259,
                          QStringLiteral("Could not find file '") + source + QStringLiteral("'."));
        if (!isSqliteFile(source))
            throw Failure(kProviderNotFound,
                          QStringLiteral("'") + source +
                              QStringLiteral("' is a Jet database file; Jet files are read "
                                             "with mdbtools later."));
        sqliteFile(source);
        return s;
    }

    if (startsWithCI(prov, QStringLiteral("SQLOLEDB")) || startsWithCI(prov, QStringLiteral("SQLNCLI")) ||
        startsWithCI(prov, QStringLiteral("MSOLEDBSQL"))) {
        QString host;
        int port = -1;
        splitServer(value(QStringList{QStringLiteral("Data Source"), QStringLiteral("Server"),
                                      QStringLiteral("Address"), QStringLiteral("Addr")}),
                    &host, &port);
        QString text = QStringLiteral("DRIVER={FreeTDS};");
        appendOdbc(text, QStringLiteral("SERVER"), host);
        if (!host.contains(QLatin1Char('\\')))
            appendOdbc(text, QStringLiteral("PORT"), QString::number(port > 0 ? port : 1433));
        const QString catalog =
            value(QStringList{QStringLiteral("Initial Catalog"), QStringLiteral("Database")});
        if (!catalog.isEmpty())
            appendOdbc(text, QStringLiteral("DATABASE"), catalog);
        if (!user.isEmpty()) {
            appendOdbc(text, QStringLiteral("UID"), user);
            appendOdbc(text, QStringLiteral("PWD"), password);
        }
        text += QStringLiteral("TDS_Version=7.3");
        odbc(text);
        return s;
    }

    if (startsWithCI(prov, QStringLiteral("MSDAORA")) || startsWithCI(prov, QStringLiteral("OraOLEDB"))) {
        if (source.isEmpty())
            throw Failure(kProviderNotFound,
                          QStringLiteral("Oracle databases are reached through an ODBC data source named by "
                                         "Data Source; the connection string names none."));
        QString text;
        appendOdbc(text, QStringLiteral("DSN"), source);
        if (!user.isEmpty())
            appendOdbc(text, QStringLiteral("UID"), user);
        if (!password.isEmpty())
            appendOdbc(text, QStringLiteral("PWD"), password);
        odbc(text);
        return s;
    }

    // ODBC through MSDASQL, also ADO's default when no provider is named.
    if (startsWithCI(prov, QStringLiteral("MSDASQL")) || prov.isEmpty()) {
        QString text;
        bool named = false;
        for (const Pair &p : m_pairs) {
            const QString k = p.key;
            auto is = [&k](const char *name) {
                return k.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
            };
            if (is("Provider") || is("Persist Security Info") || is("Mode"))
                continue;
            if (is("Extended Properties")) {
                QString inner = p.value.trimmed();
                if (!inner.isEmpty()) {
                    if (!inner.endsWith(QLatin1Char(';')))
                        inner += QLatin1Char(';');
                    text += inner;
                    named = named || inner.contains(QLatin1String("DSN="), Qt::CaseInsensitive) ||
                            inner.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive);
                }
                continue;
            }
            QString key = p.key;
            if (is("Data Source"))
                key = QStringLiteral("DSN");
            else if (is("User ID"))
                key = QStringLiteral("UID");
            else if (is("Password"))
                key = QStringLiteral("PWD");
            else if (is("Initial Catalog"))
                key = QStringLiteral("DATABASE");
            if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0 ||
                key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0 ||
                key.compare(QLatin1String("FILEDSN"), Qt::CaseInsensitive) == 0)
                named = true;
            if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
                text += key + QStringLiteral("={") +
                        QString(p.value).replace(QLatin1Char('}'), QStringLiteral("}}")) +
                        QStringLiteral("};");
            else
                appendOdbc(text, key, p.value);
        }
        if (!named)
            throw Failure(
                kBadConnectionString,
                QStringLiteral("Invalid connection string: no ODBC data source or driver is named."));
        odbc(text);
        return s;
    }

    throw Failure(kProviderNotFound,
                  QStringLiteral("Provider cannot be found: \"") + prov + QStringLiteral("\"."));
}

namespace {

bool isSecretKey(const QString &key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0;
}

// Where secrets sit in a text, as [from, to) ranges of it.
struct Span
{
    qsizetype from;
    qsizetype to;
};

// scheme://user:password@host...: the password between the first ":" after
// the user and the last "@" before the host.
void urlSpans(const QString &text, QList<Span> &spans)
{
    qsizetype from = 0;
    while ((from = text.indexOf(QLatin1String("://"), from)) >= 0) {
        const qsizetype start = from + 3;
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace() && text[end] != QLatin1Char(';') &&
               text[end] != QLatin1Char('"') && text[end] != QLatin1Char('\''))
            ++end;
        const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
        if (at >= start) {
            const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
            if (colon >= 0 && colon < at)
                spans.append(Span{colon + 1, at});
        }
        from = end;
    }
}

// A password key of any form the program is given: ADO and ODBC pairs
// (";"), libpq's key=value list (blanks), URL query parameters ("?", "&"),
// and such a list quoted inside another one's value.
void pairSpans(const QString &text, QList<Span> &spans)
{
    static const QRegularExpression key(
        QStringLiteral("(?<![^\\s;?&\"'{(,])(?:jet oledb:database password|password|pwd)\\s*=\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = key.globalMatch(text);
    while (it.hasNext()) {
        const qsizetype start = it.next().capturedEnd();
        qsizetype end = start;
        const QChar open = start < text.size() ? text[start] : QChar();
        if (open == QLatin1Char('\'') || open == QLatin1Char('"') || open == QLatin1Char('{')) {
            // Quoted: to the closing quote, past doubled or (libpq)
            // backslashed ones; unclosed, to the end.
            const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
            end = start + 1;
            while (end < text.size()) {
                if (text[end] == QLatin1Char('\\') && open == QLatin1Char('\'')) {
                    end += 2;
                    continue;
                }
                if (text[end] == close) {
                    if (end + 1 < text.size() && text[end + 1] == close) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
            end = qMin(end, text.size());
        } else {
            while (end < text.size() && !text[end].isSpace() && text[end] != QLatin1Char(';') &&
                   text[end] != QLatin1Char('&') && text[end] != QLatin1Char('#') &&
                   text[end] != QLatin1Char('"') && text[end] != QLatin1Char('\''))
                ++end;
        }
        if (end > start)
            spans.append(Span{start, end});
    }
}

// Overlapping and touching ranges become one, in order.
QList<Span> merged(QList<Span> spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.from < b.from; });
    QList<Span> out;
    for (const Span &span : std::as_const(spans)) {
        if (!out.isEmpty() && span.from <= out.back().to)
            out.back().to = qMax(out.back().to, span.to);
        else
            out.append(span);
    }
    return out;
}

} // namespace

QString ConnectionString::quotedValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('{')) && value.trimmed() == value)
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QList<std::pair<qsizetype, qsizetype>> ConnectionString::secretRanges(const QString &text)
{
    QList<Span> spans;
    QString error;
    const QList<Pair> pairs = parse(text, &error);
    if (!error.isEmpty()) {
        // Not a readable list of pairs: where the password ends cannot be
        // told (it may hold ";"), so everything after a password key goes.
        static const char *const keys[] = {"Jet OLEDB:Database Password", "Password", "Pwd"};
        for (const char *key : keys) {
            const QString k = QLatin1String(key) + QLatin1Char('=');
            const qsizetype at = text.indexOf(k, 0, Qt::CaseInsensitive);
            if (at >= 0) {
                spans.append(Span{at + k.size(), text.size()});
                break;
            }
        }
    }
    for (const Pair &p : pairs) {
        if (isSecretKey(p.key))
            spans.append(Span{p.valueStart, p.valueEnd});
    }
    pairSpans(text, spans);
    urlSpans(text, spans);
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const Span &span : merged(spans))
        ranges.append({span.from, span.to});
    return ranges;
}

QString ConnectionString::masked(const QString &text)
{
    QString out;
    qsizetype copied = 0;
    for (const auto &[from, to] : secretRanges(text)) {
        out.append(QStringView(text).mid(copied, from - copied));
        out.append(QStringLiteral("***"));
        copied = to;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

QString ConnectionString::maskedMessage(const QString &message, const QString &connection)
{
    QString out = masked(message);
    // A driver may quote the password alone, or in the spelling it was
    // handed: unquoted, or with its URL escapes undone. Texts of one or two
    // characters would blot out ordinary words and are left to the patterns.
    for (const auto &[from, to] : secretRanges(connection)) {
        QString secret = connection.mid(from, to - from);
        QStringList spellings{secret};
        if (secret.size() >= 2 &&
            (secret.front() == QLatin1Char('"') || secret.front() == QLatin1Char('\'') ||
             secret.front() == QLatin1Char('{'))) {
            const QChar close = secret.front() == QLatin1Char('{') ? QLatin1Char('}') : secret.front();
            QString inner = secret.mid(1, secret.endsWith(close) ? secret.size() - 2 : secret.size() - 1);
            spellings.append(inner.replace(QString(2, close), QString(close)));
        }
        spellings.append(QUrl::fromPercentEncoding(secret.toUtf8()));
        for (const QString &spelling : std::as_const(spellings)) {
            if (spelling.size() >= 3 && spelling != QLatin1String("***"))
                out.replace(spelling, QStringLiteral("***"));
        }
    }
    return out;
}

} // namespace hof
