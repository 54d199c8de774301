#pragma once

#include <QList>
#include <QString>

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
    // boxes, which must never show the password.
    static QString masked(const QString &text);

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
