/*
 * Replaces the UI service for its lifetime, appending every box and dialog to shown and answering
 * from the queued answers first.
 */
#include "RecordingUi.h"

namespace hof::test {

RecordingUi::RecordingUi()
{
    m_previous = setUiService(this);
}

RecordingUi::~RecordingUi()
{
    setUiService(m_previous);
}

int RecordingUi::messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    Shown s;
    s.kind = Shown::Box;
    s.text = text;
    s.title = title;
    s.icon = icon;
    s.buttons = buttons;
    shown.append(s);
    if (!boxAnswers.isEmpty())
        return boxAnswers.takeFirst();
    // With no queued answer, a YesNo box gets vbYes and every other button set gets vbOK.
    return buttons == MsgButtons::YesNo ? vbYes : vbOK;
}

bool RecordingUi::dialogMessage(const DialogMessage &args)
{
    Shown s;
    s.kind = Shown::Dialog;
    s.text = args.message;
    s.title = args.title;
    s.dialog = args;
    shown.append(s);
    return dialogAnswers.isEmpty() ? true : dialogAnswers.takeFirst();
}

// Leaves the answer queues and the busy state as they are.
void RecordingUi::clear()
{
    shown.clear();
    busyChanges.clear();
    beeps = 0;
    eventPumps = 0;
    exitStatus = -1;
    exitRequests = 0;
}

} // namespace hof::test
