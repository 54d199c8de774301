/*
 * Resolves a run's application id and rights identity from the command line, the settings store's
 * SYS/ID section and the user's identity file, in that order of precedence, and builds the refusal
 * text naming those places.
 */
#include "application/RunIdentity.h"

#include "foundation/SettingsStore.h"

namespace hof {

namespace {
const QString kSys = QStringLiteral("SYS");
const QString kId = QStringLiteral("ID");
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

bool RunIdentity::handOverWaiting()
{
    for (const QString &key :
         {QStringLiteral("IDMENUCNTSTR"), QStringLiteral("GrpID"), QStringLiteral("UserID")}) {
        // Any one of the three keys being non-empty counts as a waiting hand-over.
        if (!SettingsStore::GetSetting(kSys, kId, key).isEmpty())
            return true;
    }
    return false;
}

QString RunIdentity::applicationId(const QString &given, const IdentityFile &file)
{
    if (!given.isEmpty())
        return given;
    const QString stored = SettingsStore::GetSetting(kSys, kId, QStringLiteral("APID"));
    // A stored id wins; with no id stored and no identity file read, the result is empty.
    if (!stored.isEmpty() || !file.isRead())
        return stored;
    return file.application;
}

std::optional<RightsIdentity> RunIdentity::rights(const std::optional<RightsIdentity> &given,
                                                  const IdentityFile &file)
{
    if (given)
        return given;
    // No identity is returned while a hand-over waits, even when the file names a user.
    if (!file.namesUser() || handOverWaiting())
        return std::nullopt;
    return RightsIdentity{file.menuConnect, file.group, file.user};
}

QString RunIdentity::missingApplicationMessage(bool batch)
{
    QString msg = QStringLiteral("未設定應用系統代號 (APID)!") + kCrLf + QStringLiteral("已找過: ");
    if (batch)
        msg += QStringLiteral("選項 --apid, ");
    msg += SettingsStore::fileFor(kSys) + QStringLiteral(" 的 [ID] APID, ") + IdentityFile::path() +
           QStringLiteral(" 的 [identity] Application") + kCrLf +
           QStringLiteral("請系統管理人員用 hof-identity 設定本使用者的身分");
    return msg;
}

} // namespace hof
