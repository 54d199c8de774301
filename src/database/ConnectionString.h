#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace hof {

// What a Qt SQL driver needs to open the database a connection string names.
struct DriverSettings
{
    QString driver;       // "QSQLITE", "QPSQL", "QODBC"
    QString databaseName; // file, database, or the ODBC connection text
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString connectOptions;
    bool fileMustExist = false; // file databases are opened, never created
};

// A connection string in the suite's ADO form: key=value pairs separated by
// ";", keys without regard to letter case, values optionally in double
// quotes (or braces, as ODBC writes driver names). The suite's menu program
// stores these strings for Windows providers; this class reads them and says
// which Qt driver reaches the same database.
class ConnectionString
{
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString &text);

    const QString &text() const { return m_text; }
    // False when the text is not a list of key=value pairs; error() says why.
    bool isValid() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // The value of the last pair whose key is one of the names (letter case
    // ignored); empty when none. The last one wins, as in ADO, so a password
    // appended to a stored string replaces a stored one.
    QString value(const QStringList &keys) const;
    QString value(const QString &key) const { return value(QStringList{key}); }
    bool contains(const QString &key) const;

    // The provider name as written ("SQLOLEDB.1", "Microsoft.Jet.OLEDB.4.0",
    // "SQLite"); ADO's default "MSDASQL.1" when the string names none.
    QString provider() const;
    // The server, file or ODBC data source the string names.
    QString dataSource() const;

    // The Qt driver and its settings. Throws Failure when the string cannot
    // be opened on this platform (unknown provider, real Jet file, Oracle
    // without an ODBC data source, unparseable text).
    DriverSettings toDriver(int connectTimeoutSeconds, int commandTimeoutSeconds) const;

    // The text with every password value replaced by "***": for logs and
    // boxes, which must never show the password. The one routine for every
    // form a connection is given in: ADO and ODBC pairs (Password, Pwd,
    // Jet OLEDB:Database Password), URLs with user info
    // (scheme://user:password@host) or query parameters (?password=...),
    // libpq's blank-separated key=value list, and any of them inside
    // another's value; in a text that cannot be read as pairs, everything
    // after a password key goes.
    static QString masked(const QString &text);
    // A driver's own message about the connection: masked, and every
    // password of the connection string (3 characters or more) blotted out
    // wherever the driver quoted it.
    static QString maskedMessage(const QString &message, const QString &connection);
    // Where masked() puts "***": [first, end) positions in the text.
    static QList<std::pair<qsizetype, qsizetype>> secretRanges(const QString &text);
    // A value as it must be written into a connection string: in double
    // quotes (inner ones doubled) when it holds ";", quotes, a brace or
    // leading or trailing blanks, so it cannot end early or add pairs.
    static QString quotedValue(const QString &value);

    // True when the file starts with the SQLite header "SQLite format 3\0".
    static bool isSqliteFile(const QString &path);

    // An ODBC connection-string value, braced when it needs to be.
    static QString odbcValue(const QString &value);

private:
    struct Pair
    {
        QString key;
        QString value;
        qsizetype valueStart = 0; // position of the value as written (quotes included)
        qsizetype valueEnd = 0;
    };
    static QList<Pair> parse(const QString &text, QString *error);

    QString m_text;
    QList<Pair> m_pairs;
    QString m_error;
};

} // namespace hof
