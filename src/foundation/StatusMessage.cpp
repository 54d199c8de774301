/*
 * Shows a message on a status target with a full flood that is held briefly, beeps, then clears,
 * and reports any exception instead of letting it reach the caller.
 */
#include "foundation/StatusMessage.h"

#include "foundation/ErrorReport.h"
#include "foundation/UiService.h"

namespace hof {

void DispElaMsg(StatusTarget &panel, const QVariant &msg, int beeps)
{
    try {
        panel.setCaption(msg.toString());
        panel.setFloodPercent(100);
        UiService &service = ui();
        service.processEvents();
        for (int i = 0; i < beeps; ++i)
            service.beep();
        if (panel.watched())
            Wait(0.2);
        panel.setFloodPercent(0);
    } catch (...) {
        ReportError(QStringLiteral("DispElaMsg"));
    }
}

} // namespace hof
