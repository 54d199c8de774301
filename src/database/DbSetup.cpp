#include "database/DbSetup.h"

#include "database/ConnectionString.h"
#include "database/Dialect.h"
#include "database/Session.h"
#include "database/StatementCanceller.h"
#include "foundation/Config.h"
#include "foundation/ErrorReport.h"
#include "foundation/NumberText.h"
#include "foundation/SettingsStore.h"
#include "foundation/TextCodec.h"
#include "foundation/UiService.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace hof {

namespace {

constexpr int kConnectTimeout = 9;
constexpr int kMaxRetries = 3;
const QString kCrLf = QStringLiteral("\r\n");

std::function<bool()> &networkProbe()
{
    static std::function<bool()> probe;
    return probe;
}

double &retryPause()
{
    static double pause = -1;
    return pause;
}

// The code Encrypt works with: ASCII as it is, other characters by their
// Big5 (code page 950) bytes, a double-byte character as lead * 256 + trail.
uint charCode(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode();
    const QByteArray bytes = TextCodec::toBig5(QString(c));
    const QString back = TextCodec::fromBig5(bytes);
    if (back != QString(c) || bytes.isEmpty() || bytes.size() > 2)
        throw Failure(5, QStringLiteral("Invalid procedure call or argument: the character U+") +
                             QString::number(c.unicode(), 16).toUpper() +
                             QStringLiteral(" has no Big5 code."));
    if (bytes.size() == 1)
        return uchar(bytes[0]);
    return uint(uchar(bytes[0])) << 8 | uchar(bytes[1]);
}

QChar charFromCode(uint code)
{
    if (code < 0x80)
        return QChar(char16_t(code));
    QByteArray bytes;
    if (code > 0xFF)
        bytes.append(char(code >> 8));
    bytes.append(char(code & 0xFF));
    const QString decoded = TextCodec::fromBig5(bytes);
    // Only a code that names exactly one Big5 character, and names it back,
    // keeps the scrambling reversible.
    if (decoded.size() != 1 || TextCodec::toBig5(decoded) != bytes)
        throw Failure(5, QStringLiteral("Invalid procedure call or argument: code &H") +
                             QString::number(code, 16).toUpper() + QStringLiteral(" is no Big5 character."));
    return decoded[0];
}

} // namespace

void setNetworkProbeForTesting(std::function<bool()> probe)
{
    networkProbe() = std::move(probe);
}

void setConnectRetryPauseForTesting(double seconds)
{
    retryPause() = seconds;
}

QString PwdKey(const LocalConfig &config)
{
    const QString key = ReadIni(config.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("PwdKey"));
    return key.isEmpty() ? QString::fromLatin1(kDefaultPwdKey) : key;
}

bool NetworkAlive()
{
    if (networkProbe())
        return networkProbe()();
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool alive = false;
    for (const ifaddrs *ifa = list; ifa && !alive; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || (ifa->ifa_flags & IFF_LOOPBACK))
            continue;
        const bool up = (ifa->ifa_flags & IFF_UP) && (ifa->ifa_flags & IFF_RUNNING);
        const int family = ifa->ifa_addr->sa_family;
        alive = up && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return alive;
}

QString Encrypt(const QString &text, const QString &key)
{
    try {
        if (key.isEmpty())
            return text;
        QString out = text;
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = charFromCode(charCode(text[i]) ^ charCode(key[i % key.size()]));
        return out;
    } catch (...) {
        ReportError(QStringLiteral("Encrypt"));
        return QString();
    }
}

bool ChkDevEnv()
{
    try {
        return qEnvironmentVariable("HOF_DEVENV") == QLatin1String("1");
    } catch (...) {
        ReportError(QStringLiteral("ChkDevEnv"));
        return false;
    }
}

bool ConnectADO(const QString &cnstr, DbConnection &conn, int cmdTimeout)
{
    int retry = 0;
    for (;;) {
        try {
            conn.close();
            conn = DbConnection(conn.name());
            conn.setConnectionString(cnstr);
            conn.setConnectionTimeout(kConnectTimeout);
            conn.setCommandTimeout(cmdTimeout);
            conn.open();
            return true;
        } catch (...) {
            // Past a run's time limit no further attempt is made.
            if (retry < kMaxRetries && !StatementCanceller::limitPassed()) {
                ++retry;
                WriteLog(QStringLiteral("Retry count = ") + QString::number(retry));
                Wait(retryPause() >= 0 ? retryPause() : 1.0);
                continue;
            }
            // The record names the connection without its password.
            LogError(QStringLiteral("ConnectADO:") + ConnectionString::masked(cnstr));
            return false;
        }
    }
}

void ShowConnectFailure(const QString &cnstr)
{
    const QString msg = QStringLiteral("連線失敗!") + kCrLf + ConnectionString::masked(cnstr) + kCrLf;
    ui().messageBox(msg, MsgButtons::Ok, MsgIcon::Critical, appTitle());
}

bool InitGCNT(const LocalConfig &config, Session &session, DbConnection &chain, Dialect &dialect,
              const QString &appId, const QVariant &cmdTimeout)
{
    bool result = false;
    try {
        if (ChkDevEnv()) {
            session.gsGCNT = ReadIni(config.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
            if (!ConnectADO(session.gsGCNT, chain)) {
                ui().messageBox(QStringLiteral("連線失敗!") + kCrLf +
                                    ConnectionString::masked(session.gsGCNT),
                                MsgButtons::Ok, MsgIcon::None, appTitle());
                ui().exitProgram(1);
                return result;
            }
            dialect = SetDBType(chain);
            result = true;
            session.gsAPID = QStringLiteral("ZM");
            return result;
        }

        session.gsAPID = appId.isEmpty()
                             ? SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                                         QStringLiteral("APID"))
                             : appId;
        session.gsGCNT =
            SettingsStore::GetSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), session.gsAPID);
        session.gsDBPwd = Encrypt(
            SettingsStore::GetSetting(QStringLiteral("ID_KIT"), QStringLiteral("DBPWD"), session.gsAPID),
            PwdKey(config));

        if (session.gsGCNT.isEmpty()) {
            const QString msg = QStringLiteral("未設定連線字串!") + kCrLf +
                                QStringLiteral("請系統管理人員檢查主選單系統設定");
            ui().messageBox(msg, MsgButtons::Ok, MsgIcon::Critical, appTitle());
            ui().exitProgram(1);
            return result;
        }

        if (session.gsGCNT.contains(QLatin1String("Password="), Qt::CaseInsensitive)) {
            // A stored password wins over the scrambled one.
        } else if (session.gsGCNT.indexOf(QLatin1String(".Jet."), 0, Qt::CaseInsensitive) > 0) {
            session.gsGCNT = session.gsGCNT + QStringLiteral(";Jet OLEDB:Database Password=") +
                             ConnectionString::quotedValue(session.gsDBPwd) + QStringLiteral(";");
        } else {
            // Quoted when needed: a password holding ";" must neither be cut
            // short nor add pairs of its own.
            session.gsGCNT = session.gsGCNT + QStringLiteral(";Password=") +
                             ConnectionString::quotedValue(session.gsDBPwd) + QStringLiteral(";");
        }

        int timeout = 0;
        if (cmdTimeout.isValid() && !cmdTimeout.isNull())
            timeout = int(NumberText::cellValue(cmdTimeout.toString()));

        if (ConnectADO(session.gsGCNT, chain, timeout)) {
            dialect = SetDBType(chain);
            result = true;
            return result;
        }

        if (NetworkAlive()) {
            ShowConnectFailure(session.gsGCNT);
        } else {
            DialogMessage dialog;
            dialog.message = QStringLiteral("連線失敗!") + kCrLf +
                             QStringLiteral("[原因]網路已斷線, 請檢查集線器/路由器!!");
            dialog.title = QString();
            dialog.okCaption = QStringLiteral("確定");
            dialog.cancelCaption = QStringLiteral("取消");
            dialog.answerKind = QStringLiteral("N");
            dialog.shortSize = false;
            ui().dialogMessage(dialog);
        }
        ui().exitProgram(1);
        return result;
    } catch (...) {
        ReportError(QStringLiteral("basADODB_InitGCNT"));
        return result;
    }
}

} // namespace hof
