#include "application/Startup.h"

#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/Dialect.h"
#include "database/HeadOffice.h"
#include "database/MessageCatalogue.h"
#include "foundation/Config.h"
#include "foundation/ErrorReport.h"
#include "foundation/Globals.h"
#include "foundation/SettingsStore.h"
#include "foundation/UiService.h"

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
            ShowConnectFailure(gsGCNT);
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
