#include "database/MessageCatalogue.h"

#include "database/ConnectionString.h"
#include "database/DbConnection.h"
#include "database/JetTable.h"
#include "database/SqliteLimits.h"
#include "foundation/Config.h"
#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/PlainFile.h"
#include "foundation/UiService.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace hof {

namespace {

const QString kLookupSql = QStringLiteral("Select * From Msg Where MsgID = ?");

// The catalogue as opened by InitMsgDB: an SQLite file behind a Jet
// connection string with its prepared lookup, or the rows of a Jet file's
// Msg table (the catalogue is small and nothing writes to it during a run).
struct Catalogue
{
    DbConnection gMsgCnn{QStringLiteral("gMsgCnn")};
    std::unique_ptr<QSqlQuery> gMsgCmd;
    // An SQLite catalogue's lookups are held to the Jet read's limits.
    std::unique_ptr<SqliteLimits> limits;
    std::optional<JetTable> jetMsg;

    bool isOpen() const { return gMsgCmd != nullptr || jetMsg.has_value(); }
    void close()
    {
        gMsgCmd.reset();
        gMsgCnn.close();
        limits.reset();
        jetMsg.reset();
    }
};

// Never destroyed: a Qt SQL connection must not outlive the driver plugin,
// which is unloaded before static objects are destroyed.
Catalogue &catalogue()
{
    static Catalogue *c = new Catalogue;
    return *c;
}

// The stored text for an id: nullopt when there is no row, a null QString
// for a null text. Throws Failure.
std::optional<QString> lookUp(const QString &id)
{
    Catalogue &c = catalogue();
    if (!c.isOpen())
        throw Failure(91, QStringLiteral("Object variable or With block variable not set: the message "
                                         "catalogue is not open."));
    if (c.jetMsg) {
        const JetTable &msg = *c.jetMsg;
        const int idColumn = msg.columnIndex(QStringLiteral("MsgID"));
        const int textColumn = msg.columnIndex(QStringLiteral("MsgText"));
        if (idColumn < 0 || textColumn < 0)
            throw Failure(-2147217904, QStringLiteral("No value given for one or more required parameters: "
                                                      "table Msg lacks MsgID or MsgText."));
        // Jet compares texts without regard to letter case.
        for (int r = 0; r < msg.rowCount(); ++r) {
            if (msg.value(r, idColumn).toString().compare(id, Qt::CaseInsensitive) == 0)
                return msg.value(r, textColumn).toString();
        }
        return std::nullopt;
    }

    QSqlQuery &q = *c.gMsgCmd;
    q.bindValue(0, id);
    c.limits->start();
    const bool ran = q.exec();
    const bool found = ran && q.next();
    if (!c.limits->overrun().isEmpty()) {
        q.finish();
        throw Failure(-2147217871, QStringLiteral("Query timeout expired: the message catalogue's Msg: ") +
                                       c.limits->overrun());
    }
    if (!ran)
        throw Failure::fromSqlError(q.lastError());
    if (!found) {
        q.finish();
        return std::nullopt;
    }
    const int textColumn = q.record().indexOf(QStringLiteral("MsgText"));
    if (textColumn < 0) {
        q.finish();
        throw Failure(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                           "requested name or ordinal: MsgText."));
    }
    const QVariant v = q.value(textColumn);
    q.finish();
    return v.isNull() ? QString() : v.toString();
}

QString lookUpAndFill(const QString &label, const QString &id, const std::optional<QVariant> &v1,
                      const std::optional<QVariant> &v2, const std::optional<QVariant> &v3)
{
    QString result;
    try {
        const std::optional<QString> text = lookUp(id);
        if (!text)
            return id;
        result = FillMsgPlaceholders(*text, v1, v2, v3);
        return result;
    } catch (...) {
        LogError(label);
        return QString();
    }
}

} // namespace

QString MsgDBPath(const LocalConfig &config)
{
    QString name = ReadIni(config.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("IDMSG"));
    if (name.isEmpty())
        name = QStringLiteral("IDMSG.MDB");
    return config.gsAppPath + QLatin1Char('/') + name;
}

QByteArray MsgDBJet3Charset(const LocalConfig &config)
{
    return JetTable::jet3Charset(
        ReadIni(config.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("Jet3Charset")));
}

void CloseMsgDB()
{
    catalogue().close();
}

bool InitMsgDB(const LocalConfig &config, const JetReadLimits &limits)
{
    bool result = false;
    try {
        Catalogue &c = catalogue();
        c.close();
        const QString path = MsgDBPath(config);
        if (ChkFileExist(path) && !PlainFile::isRegular(path))
            throw Failure(-2147467259, QStringLiteral("The message catalogue is no regular file: ") + path);
        if (!ChkFileExist(path)) {
            const QString msg = QStringLiteral("Error Open MSGDB") + QStringLiteral(":") + path;
            ui().messageBox(msg, MsgButtons::Ok, MsgIcon::Information, appTitle());
            return result;
        }

        if (ConnectionString::isSqliteFile(path)) {
            c.gMsgCnn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;data source=") +
                                          ConnectionString::quotedValue(path) + QStringLiteral(";"));
            c.gMsgCnn.setCommandTimeout(5);
            c.gMsgCnn.open();
            c.limits = std::make_unique<SqliteLimits>(limits.timeMs, limits.memoryBytes);
            c.limits->install(c.gMsgCnn.database());
            auto cmd = std::make_unique<QSqlQuery>(c.gMsgCnn.database());
            if (!cmd->prepare(kLookupSql))
                throw Failure::fromSqlError(cmd->lastError());
            c.gMsgCmd = std::move(cmd);
            // A Msg that is a view without end would hold every later
            // lookup to the limit: one lookup now finds it, as reading
            // a Jet catalogue whole does.
            lookUp(QString());
        } else {
            // A damaged file must not hang the start: it is read apart,
            // within a time and a memory limit.
            c.jetMsg = JetTable::readIsolated(path, QStringLiteral("Msg"), MsgDBJet3Charset(config), limits);
        }
        result = true;
        return result;
    } catch (...) {
        catalogue().close();
        ReportError(QStringLiteral("InitMsgDB"));
        return result;
    }
}

QString FillMsgPlaceholders(const QString &text, const std::optional<QVariant> &v1,
                            const std::optional<QVariant> &v2, const std::optional<QVariant> &v3)
{
    QString out = text;
    if (!v1)
        return out;
    out.replace(QStringLiteral("%%1"), v1->toString());
    if (!v2)
        return out;
    out.replace(QStringLiteral("%%2"), v2->toString());
    if (!v3)
        return out;
    out.replace(QStringLiteral("%%3"), v3->toString());
    return out;
}

QString LocalMsg(const QString &id, const std::optional<QVariant> &v1, const std::optional<QVariant> &v2,
                 const std::optional<QVariant> &v3)
{
    return lookUpAndFill(QStringLiteral("LocalMsg"), id, v1, v2, v3);
}

QString IDMSG(const QString &id, const std::optional<QVariant> &v1, const std::optional<QVariant> &v2,
              const std::optional<QVariant> &v3)
{
    return lookUpAndFill(QStringLiteral("IDMSG"), id, v1, v2, v3);
}

} // namespace hof
