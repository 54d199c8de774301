#include "database/RightsCheck.h"

#include "database/ConnectionString.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/Dialect.h"
#include "database/MessageCatalogue.h"
#include "database/RecordSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/Globals.h"
#include "foundation/SettingsStore.h"
#include "foundation/UiService.h"

namespace hof {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSys = QStringLiteral("SYS");
const QString kId = QStringLiteral("ID");

// Closes the menu connection however the check ends.
struct MenuConnection
{
    DbConnection conn{QStringLiteral("IDMenuCnn")};
    ~MenuConnection() { conn.close(); }
};

} // namespace

QString DevMenuConnectionString()
{
    return QStringLiteral(
        "PROVIDER=SQLOLEDB;DATA SOURCE=(local);INITIAL CATALOG=ZOMAMENU;USER ID=SA;Password=;");
}

QString UserLookupSql(const QString &userId)
{
    return QStringLiteral("Select * from ID_User ") + QStringLiteral(" Where UserID = ") + QuotStr(userId);
}

QString RightLookupSql(const QString &grpId, const QString &apId, const QString &progId)
{
    // The program id is compared in upper case whatever the executable is
    // called.
    return QStringLiteral("Select * from ID_Right ") + QStringLiteral(" Where GrpID = ") + QuotStr(grpId) +
           QStringLiteral(" And APID = ") + QuotStr(apId) + QStringLiteral(" And ProgID = ") +
           QuotStr(progId).toUpper();
}

namespace {

bool checkRights(const QString &progId, QString &msg, const HideControl &hideControl,
                 const RightsIdentity *given)
{
    bool result = false;
    try {
        msg.clear();
        gsMenuCntStr =
            given ? given->menuCntStr : SettingsStore::GetSetting(kSys, kId, QStringLiteral("IDMENUCNTSTR"));

        if (ChkDevEnv()) {
            gsGrpID = QStringLiteral("IDKIT");
            gsUserID = QStringLiteral("IDKIT");
            gsMenuCntStr = DevMenuConnectionString();
            gsAFlag = QStringLiteral("Y");
            gsDFlag = QStringLiteral("Y");
            gsUFlag = QStringLiteral("Y");
            gsPFlag = QStringLiteral("Y");
            result = true;
            return result;
        }

        if (given) {
            // An unattended run names itself; a hand-over waiting for the
            // next start from the menu stays where it is.
            gsGrpID = given->grpId;
            gsUserID = given->userId;
        } else {
            gsGrpID = SettingsStore::GetSetting(kSys, kId, QStringLiteral("GrpID"));
            gsUserID = SettingsStore::GetSetting(kSys, kId, QStringLiteral("UserID"));

            // Only the first start after the menu program handed them over
            // finds them.
            for (const QString &key :
                 {QStringLiteral("IDMENUCNTSTR"), QStringLiteral("GrpID"), QStringLiteral("UserID")}) {
                if (!SettingsStore::SaveSetting(kSys, kId, key, QString()))
                    throw Failure(-2147024891, QStringLiteral("The hand-over value SYS/ID/") + key +
                                                   QStringLiteral(" cannot be cleared."));
            }
        }

        MenuConnection menu;
        if (!ConnectADO(gsMenuCntStr, menu.conn)) {
            // The connection string may carry a password: it is shown masked.
            msg =
                IDMSG(QStringLiteral("Connect_IDMENU_Fail")) + kCrLf + ConnectionString::masked(gsMenuCntStr);
            ui().messageBox(msg, MsgButtons::Ok, MsgIcon::Critical, appTitle());
            return result;
        }

        {
            RecordSet rs = menu.conn.execute(UserLookupSql(gsUserID));
            if (rs.eof()) {
                msg = LocalMsg(QStringLiteral("ErrorNoUserRec"));
                return result;
            }
            gsUserPWD = rs.text(QStringLiteral("UserPWD"));
        }

        QString qFlag;
        {
            RecordSet rs = menu.conn.execute(RightLookupSql(gsGrpID, gsAPID, progId));
            if (rs.eof()) {
                msg = LocalMsg(QStringLiteral("ErrorNoRightRec"));
                return result;
            }
            if (rs.text(QStringLiteral("RFlag")) == QLatin1String("N")) {
                msg = LocalMsg(QStringLiteral("ErrorNoRunRight"));
                return result;
            }
            gsAFlag = rs.text(QStringLiteral("AFlag"));
            gsDFlag = rs.text(QStringLiteral("DFlag"));
            gsUFlag = rs.text(QStringLiteral("UFlag"));
            qFlag = rs.text(QStringLiteral("QFlag"));
            gsPFlag = rs.text(QStringLiteral("PFlag"));
        }

        if (hideControl) {
            const struct
            {
                const QString &flag;
                QStringList controls;
            } buttons[] = {
                {gsAFlag, {QStringLiteral("cmdAddnew")}},
                {qFlag, {QStringLiteral("cmdQuery"), QStringLiteral("cmdBrowse")}},
                {gsUFlag, {QStringLiteral("cmdUpdate")}},
                {gsDFlag, {QStringLiteral("cmdDelete")}},
                {gsPFlag, {QStringLiteral("cmdPrint")}},
            };
            for (const auto &b : buttons) {
                if (b.flag == QLatin1String("Y"))
                    continue;
                for (const QString &name : b.controls) {
                    // A window without this control is passed over.
                    try {
                        hideControl(name);
                    } catch (...) {
                    }
                }
            }
        }
        result = true;
        return result;
    } catch (...) {
        ReportError(QStringLiteral("SetRight"));
        return false;
    }
}

} // namespace

bool SetRight(const QString &progId, QString &msg, const HideControl &hideControl)
{
    return checkRights(progId, msg, hideControl, nullptr);
}

bool SetRight(const QString &progId, QString &msg, const HideControl &hideControl,
              const RightsIdentity &identity)
{
    return checkRights(progId, msg, hideControl, &identity);
}

} // namespace hof
