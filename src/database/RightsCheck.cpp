/*
 * Checks whether the current user may run a program and loads that user's rights into the Session.
 * Both SetRight overloads go to checkRights, which takes group, user and menu connection string
 * from a given identity, or from the SYS/ID settings hand-over, which it then clears. A
 * development environment short-circuits with every flag "Y". Otherwise it connects to the menu
 * database, reads the user's password and the group's right row, and refuses with a catalogue
 * message when either is missing or running is denied. Buttons whose flag is not "Y" are hidden
 * through the callback, and any exception is reported under "SetRight" and gives false.
 */
#include "database/RightsCheck.h"

#include "database/ConnectionString.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/Dialect.h"
#include "database/MessageCatalogue.h"
#include "database/RecordSet.h"
#include "foundation/ErrorReport.h"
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
    // The destructor closes the connection on every path out of checkRights, including an
    // exception unwinding to its catch.
    DbConnection conn{QStringLiteral("IDMenuCnn")};
    ~MenuConnection() { conn.close(); }
};

} // namespace

QString DevMenuConnectionString()
{
    // The fixed connection string used in place of the configured one when ChkDevEnv is true.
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

bool checkRights(Session &session, const QString &progId, QString &msg, const HideControl &hideControl,
                 const RightsIdentity *given)
{
    bool result = false;
    try {
        msg.clear();
        // Read before the development check, which then overwrites it.
        session.gsMenuCntStr =
            given ? given->menuCntStr : SettingsStore::GetSetting(kSys, kId, QStringLiteral("IDMENUCNTSTR"));

        // This path touches no database and never calls hideControl.
        if (ChkDevEnv()) {
            session.gsGrpID = QStringLiteral("IDKIT");
            session.gsUserID = QStringLiteral("IDKIT");
            session.gsMenuCntStr = DevMenuConnectionString();
            session.gsAFlag = QStringLiteral("Y");
            session.gsDFlag = QStringLiteral("Y");
            session.gsUFlag = QStringLiteral("Y");
            session.gsPFlag = QStringLiteral("Y");
            result = true;
            return result;
        }

        if (given) {
            // An unattended run names itself; a hand-over waiting for the
            // next start from the menu stays where it is.
            session.gsGrpID = given->grpId;
            session.gsUserID = given->userId;
        } else {
            // Read before the clearing below, which would otherwise erase them.
            session.gsGrpID = SettingsStore::GetSetting(kSys, kId, QStringLiteral("GrpID"));
            session.gsUserID = SettingsStore::GetSetting(kSys, kId, QStringLiteral("UserID"));

            // Only the first start after the menu program handed them over
            // finds them.
            for (const QString &key :
                 {QStringLiteral("IDMENUCNTSTR"), QStringLiteral("GrpID"), QStringLiteral("UserID")}) {
                // A key that cannot be cleared throws, so the check is reported and fails with msg
                // empty, although group and user are already in the session.
                if (!SettingsStore::SaveSetting(kSys, kId, key, QString()))
                    throw Failure(-2147024891, QStringLiteral("The hand-over value SYS/ID/") + key +
                                                   QStringLiteral(" cannot be cleared."));
            }
        }

        MenuConnection menu;
        // A failed connection sets msg and shows a critical box but is not passed to ReportError.
        if (!ConnectADO(session.gsMenuCntStr, menu.conn)) {
            // The connection string may carry a password: it is shown masked.
            msg = IDMSG(QStringLiteral("Connect_IDMENU_Fail")) + kCrLf +
                  ConnectionString::masked(session.gsMenuCntStr);
            ui().messageBox(msg, MsgButtons::Ok, MsgIcon::Critical, appTitle());
            return result;
        }

        {
            // Each record set lives in its own block, so its query is released before the next
            // statement runs.
            RecordSet rs = menu.conn.execute(UserLookupSql(session.gsUserID));
            if (rs.eof()) {
                msg = LocalMsg(QStringLiteral("ErrorNoUserRec"));
                return result;
            }
            session.gsUserPWD = rs.text(QStringLiteral("UserPWD"));
        }

        QString qFlag;
        {
            RecordSet rs = menu.conn.execute(RightLookupSql(session.gsGrpID, session.gsAPID, progId));
            if (rs.eof()) {
                msg = LocalMsg(QStringLiteral("ErrorNoRightRec"));
                return result;
            }
            // Only an exact "N" refuses running; an empty or any other RFlag lets the check go on.
            if (rs.text(QStringLiteral("RFlag")) == QLatin1String("N")) {
                msg = LocalMsg(QStringLiteral("ErrorNoRunRight"));
                return result;
            }
            session.gsAFlag = rs.text(QStringLiteral("AFlag"));
            session.gsDFlag = rs.text(QStringLiteral("DFlag"));
            session.gsUFlag = rs.text(QStringLiteral("UFlag"));
            qFlag = rs.text(QStringLiteral("QFlag"));
            session.gsPFlag = rs.text(QStringLiteral("PFlag"));
        }

        if (hideControl) {
            // Each flag is held by reference, so the table reads the values just stored; QFlag
            // stays local and is not kept in the session.
            const struct
            {
                const QString &flag;
                QStringList controls;
            } buttons[] = {
                {session.gsAFlag, {QStringLiteral("cmdAddnew")}},
                {qFlag, {QStringLiteral("cmdQuery"), QStringLiteral("cmdBrowse")}},
                {session.gsUFlag, {QStringLiteral("cmdUpdate")}},
                {session.gsDFlag, {QStringLiteral("cmdDelete")}},
                {session.gsPFlag, {QStringLiteral("cmdPrint")}},
            };
            for (const auto &b : buttons) {
                // Only an exact "Y" keeps a button; "N", empty or "y" hides it.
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

bool SetRight(Session &session, const QString &progId, QString &msg, const HideControl &hideControl)
{
    // Without an identity the settings hand-over is read and cleared.
    return checkRights(session, progId, msg, hideControl, nullptr);
}

bool SetRight(Session &session, const QString &progId, QString &msg, const HideControl &hideControl,
              const RightsIdentity &identity)
{
    return checkRights(session, progId, msg, hideControl, &identity);
}

} // namespace hof
