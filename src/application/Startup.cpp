#include "application/Startup.h"

#include "application/Program.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/Dialect.h"
#include "database/HeadOffice.h"
#include "database/MessageCatalogue.h"
#include "foundation/Config.h"
#include "foundation/ErrorReport.h"
#include "foundation/SettingsStore.h"
#include "foundation/UiService.h"

#include <QDir>
#include <QFileInfo>

namespace hof {

void Startup::SetProgramLocation(LocalConfig &config, const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    config.gsAppPath = exe.absolutePath();
    config.gsExeName = exe.completeBaseName();
    if (config.gsExeName.isEmpty())
        config.gsExeName = QStringLiteral("HOF0318");
}

bool Startup::PrepareProgram(Program &program, const QString &connectOverride)
{
    LocalConfig &config = program.config;
    try {
        if (!QDir::setCurrent(config.gsAppPath))
            throw Failure(76, QStringLiteral("Path not found: ") + config.gsAppPath);
    } catch (...) {
        ReportError(QStringLiteral("sub_Main"));
        return false;
    }

    InitGlobal(config, QStringLiteral("IDPARAM.INI"));
    program.session.gsUserID = config.gsUserID;

    // A catalogue that cannot be opened has shown its own box; its texts are
    // then empty for the run.
    InitMsgDB(config);

    bool connected = false;
    if (connectOverride.isEmpty()) {
        connected = InitGCNT(config, program.session, program.gCnn, program.dialect);
    } else {
        // Only the chain connection is replaced; the rights are still those
        // of the application id the menu program handed over.
        program.session.gsAPID =
            SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"));
        program.session.gsGCNT = connectOverride;
        connected = ConnectADO(program.session.gsGCNT, program.gCnn);
        if (connected) {
            program.dialect = SetDBType(program.gCnn);
        } else {
            ShowConnectFailure(program.session.gsGCNT);
            ui().exitProgram(1);
            return false;
        }
    }
    if (!connected || !program.gCnn.isOpen())
        return false;

    InitHOF(config, program.gCnn, program.dialect, program.settings);
    return true;
}

} // namespace hof
