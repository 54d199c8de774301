#include "application/ui/bmHOF0318.h"

#include "application/Program.h"
#include "application/QtTranslations.h"
#include "application/RunIdentity.h"
#include "application/SingleInstance.h"
#include "application/Startup.h"
#include "database/MessageCatalogue.h"
#include "database/RightsCheck.h"
#include "foundation/ErrorReport.h"
#include "foundation/UiService.h"
#include "foundation/ui/WidgetUiService.h"
#include "foundation/ui/WindowHelpers.h"
#include "output/ReportFonts.h"
#include "output/ui/ExportHandlers.h"
#include "output/ui/frmPrint.h"
#include "reports/ui/fmHOF0318.h"

#include <QApplication>
#include <QPointer>

namespace hof {

namespace {
// The window deletes itself on close; the pointer then reads null.
QPointer<fmHOF0318> g_mainWindow;
} // namespace

fmHOF0318 *bmHOF0318::mainWindow()
{
    return g_mainWindow;
}

HideControl bmHOF0318::controlHider(QWidget *window)
{
    return [window](const QString &name) {
        if (auto *w = window->findChild<QWidget *>(name))
            w->setVisible(false);
    };
}

int bmHOF0318::Main(QApplication &app, Program &program, UiService *service)
{
    // 1. A second copy ends at once: no window, no message, no log line.
    static SingleInstance lock(program.config.programId());
    if (!lock.acquire())
        return 0;

    if (!service) {
        static WidgetUiService widgets;
        service = &widgets;
    }
    setUiService(service);

    // Before the first box: its standard buttons read 是/否/確定/取消. Without
    // the catalogue the program still runs, with Qt's English texts.
    QtTranslations::install();

    // The reports name Windows font faces; the window font must not depend on
    // the user's locale either.
    ReportFonts::install();
    app.setFont(ReportFonts::uiFont(11.25));
    frmPrint::installPreviewHost(program.config.programId());
    ExportHandlers::install(program.config);

    // 2 to 6: program folder, configuration, message catalogue, connection,
    // head-office settings.
    if (!Startup::PrepareProgram(program))
        return 1;

    try {
        // 7. The main window; its load step fills the lists and shows it.
        g_mainWindow = new fmHOF0318(program.chain());
        g_mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    } catch (...) {
        ReportError(QStringLiteral("sub_Main"));
        return 1;
    }

    // 8. The user's rights, before the load step so that it sees the user
    // and the flags. A refused user sees one box and the program ends.
    // Without a hand-over the identity file says who the user is, at every
    // start.
    QString msg;
    const std::optional<RightsIdentity> who = RunIdentity::rights(std::nullopt, program.identity);
    const bool allowed =
        who ? SetRight(program.session, program.config.programId(), msg, controlHider(g_mainWindow), *who)
            : SetRight(program.session, program.config.programId(), msg, controlHider(g_mainWindow));
    if (!allowed) {
        try {
            msg = msg + QStringLiteral("\r\n") + LocalMsg(QStringLiteral("ProgStopRun"));
            ui().messageBox(msg, MsgButtons::Ok, MsgIcon::Critical, appTitle());
        } catch (...) {
            ReportError(QStringLiteral("sub_Main"));
        }
        ui().exitProgram(1);
        return 1;
    }

    try {
        g_mainWindow->Form_Load();
        // 9. Placement failures are ignored inside the helper.
        FormToBottomRight(g_mainWindow);
        // 10.
        g_mainWindow->show();
    } catch (...) {
        ReportError(QStringLiteral("sub_Main"));
        if (!g_mainWindow || !g_mainWindow->isVisible())
            return 1;
    }
    return app.exec();
}

} // namespace hof
