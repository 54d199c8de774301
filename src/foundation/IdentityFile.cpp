/*
 * Reads and writes the identity file. load leaves the state Absent when nothing is there and turns
 * each read or key-conflict failure into Refused with a reason naming the file. Otherwise it reads
 * the five keys and, for MenuConnectFile, the connection line from the named file. write checks
 * each value against what IniFile::valueFromText hands back, then saves UTF-8 text with owner-only
 * permissions.
 */
#include "foundation/IdentityFile.h"

#include "foundation/IniFile.h"
#include "foundation/PlainFile.h"
#include "foundation/SecretLine.h"
#include "foundation/SettingsStore.h"
#include "foundation/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace hof {

namespace {

const QString kSection = QStringLiteral("identity");

} // namespace

QString IdentityFile::path()
{
    return SettingsStore::folder() + QStringLiteral("/identity.ini");
}

IdentityFile IdentityFile::load(const QString &file)
{
    IdentityFile identity;
    // An empty argument means the user's own file; the chosen name is kept in identity.file so
    // every refusal reason can name it.
    identity.file = file.isEmpty() ? path() : file;
    // Marks the object being built as Refused and returns it, so each failure below is a single
    // return; fields already read stay filled.
    const auto refuse = [&identity](const QString &why) {
        identity.state = State::Refused;
        identity.why = QStringLiteral("身分檔 ") + identity.file + QStringLiteral(" 無法使用: ") + why;
        return identity;
    };
    // A dangling link is a broken setup, not a missing file.
    const QFileInfo info(identity.file);
    // A plain missing file stays Absent with its name set, not Refused.
    if (!info.exists() && !info.isSymLink())
        return identity;

    QString why;
    const std::optional<QByteArray> bytes = PlainFile::readSecret(identity.file, &why);
    if (!bytes)
        return refuse(why);
    const QString text = TextCodec::fromUtf8OrBig5(*bytes);
    const auto value = [&text](const char *key) {
        return IniFile::valueFromText(text, kSection, QString::fromLatin1(key)).trimmed();
    };
    identity.user = value("User");
    identity.group = value("Group");
    identity.application = value("Application");
    identity.menuConnect = value("MenuConnect");
    identity.menuConnectFile = value("MenuConnectFile");
    if (!identity.menuConnectFile.isEmpty()) {
        if (!identity.menuConnect.isEmpty())
            return refuse(QStringLiteral("MenuConnect 與 MenuConnectFile 只能有一個"));
        // A relative name is taken against the identity file's folder, an absolute one stays as it
        // is; menuConnectFile then holds the resolved path.
        identity.menuConnectFile = info.absoluteDir().absoluteFilePath(identity.menuConnectFile);
        const std::optional<QString> line = SecretLine::fromFile(identity.menuConnectFile, &why);
        if (!line)
            return refuse(why);
        identity.menuConnect = *line;
    }
    identity.state = State::Read;
    return identity;
}

bool IdentityFile::write(const IdentityFile &identity, QString *why, const QString &file)
{
    const QString target = file.isEmpty() ? path() : file;
    // With a file name set, only MenuConnectFile is written, so the result never holds both keys,
    // which load would refuse.
    const QString menuKey = identity.menuConnectFile.isEmpty() ? QStringLiteral("MenuConnect")
                                                               : QStringLiteral("MenuConnectFile");
    const QString menuValue =
        identity.menuConnectFile.isEmpty() ? identity.menuConnect : identity.menuConnectFile;
    const QList<QPair<QString, QString>> lines = {{QStringLiteral("User"), identity.user},
                                                  {QStringLiteral("Group"), identity.group},
                                                  {QStringLiteral("Application"), identity.application},
                                                  {menuKey, menuValue}};
    QByteArray text = "[identity]\n";
    for (const auto &[key, value] : lines) {
        // The reader keeps a value as written, up to its length limit.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
            value.size() > IniFile::kMaxValueLength || value != value.trimmed()) {
            *why = key + QStringLiteral(": 值不能有換行、前後空白或超過 ") +
                   QString::number(IniFile::kMaxValueLength) + QStringLiteral(" 個字元");
            return false;
        }
        // A value in matching quotes would lose them on reading.
        const bool quoted = value.size() >= 2 &&
                            (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                            value.back() == value.front();
        text += (key + QLatin1Char('=') + (quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value) +
                 QLatin1Char('\n'))
                    .toUtf8();
    }

    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath())) {
        *why = info.absolutePath() + QStringLiteral(": 無法建立資料夾");
        return false;
    }
    // The folder is limited to its owner too; the result is not checked.
    QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was; permissions are set before the text is written.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        out.write(text) != text.size() || !out.commit()) {
        *why = target + QStringLiteral(": ") + out.errorString();
        return false;
    }
    return true;
}

} // namespace hof
