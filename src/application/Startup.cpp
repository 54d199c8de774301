#include "application/Startup.h"

#include "application/Program.h"
#include "application/RunIdentity.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/Dialect.h"
#include "database/HeadOffice.h"
#include "database/MessageCatalogue.h"
#include "foundation/Config.h"
#include "foundation/ErrorReport.h"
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

bool Startup::PrepareProgram(Program &program, const QString &connectOverride, const QString &appId,
                             bool batch)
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

    // Without the menu program the identity file says who the user is; a
    // start with neither goes on to the boxes the menu program's absence
    // has always given.
    program.identity = IdentityFile::load();
    if (program.identity.state == IdentityFile::State::Refused) {
        ui().messageBox(program.identity.why, MsgButtons::Ok, MsgIcon::Critical, appTitle());
        ui().exitProgram(1);
        return false;
    }
    QString apid;
    if (!ChkDevEnv()) {
        apid = RunIdentity::applicationId(appId, program.identity);
        // Without an application id the rights lookup could only blame the
        // group.
        if (apid.isEmpty() && (batch || program.identity.isRead())) {
            ui().messageBox(RunIdentity::missingApplicationMessage(batch), MsgButtons::Ok, MsgIcon::Critical,
                            appTitle());
            ui().exitProgram(1);
            return false;
        }
    }

    bool connected = false;
    if (connectOverride.isEmpty()) {
        connected = InitGCNT(config, program.session, program.gCnn, program.dialect, apid);
    } else {
        // Only the chain connection is replaced; the rights are still those
        // of the application id.
        program.session.gsAPID = apid;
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
