#include "app/Startup.h"

#include "app/Config.h"
#include "app/ErrorReport.h"
#include "app/Globals.h"
#include "app/HeadOffice.h"
#include "app/SettingsStore.h"
#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/DbSetup.h"
#include "db/Dialect.h"
#include "db/MessageCatalogue.h"
#include "common/UiService.h"

#include <QDir>
#include <QFileInfo>

namespace hof {

void Startup::SetProgramLocation(const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    gsAppPath = exe.absolutePath();
    gsExeName = exe.completeBaseName();
    if (gsExeName.isEmpty())
        gsExeName = QStringLiteral("HOF0318");
}

bool Startup::PrepareProgram(const QString &connectOverride)
{
    try {
        if (!QDir::setCurrent(gsAppPath))
            throw Failure(76, QStringLiteral("Path not found: ") + gsAppPath);
    } catch (...) {
        ReportError(QStringLiteral("sub_Main"));
        return false;
    }

    InitGlobal(QStringLiteral("IDPARAM.INI"));

    // A catalogue that cannot be opened has shown its own box; its texts are
    // then empty for the run.
    InitMsgDB();

    bool connected = false;
    if (connectOverride.isEmpty()) {
        connected = InitGCNT();
    } else {
        // Only the chain connection is replaced; the rights are still those
        // of the application id the menu program handed over.
        gsAPID =
            SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"));
        gsGCNT = connectOverride;
        connected = ConnectADO(gsGCNT, gCnn);
        if (connected) {
            SetDBType();
        } else {
            gsMsg = QStringLiteral("連線失敗!") + QStringLiteral("\r\n") + ConnectionString::masked(gsGCNT) + QStringLiteral("\r\n");
            ui().messageBox(gsMsg, MsgButtons::Ok, MsgIcon::Critical, appTitle());
            ui().exitProgram(1);
            return false;
        }
    }
    if (!connected || !gCnn.isOpen())
        return false;

    InitHOF();
    return true;
}

} // namespace hof
