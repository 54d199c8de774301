#pragma once

#include "foundation/UiService.h"

#include <QList>
#include <QString>

namespace hof::test {

// Records everything the program would show, so a test can assert exactly
// which boxes appeared with which texts. Install it for the scope of a test:
//
//     RecordingUi ui;               // installs itself, restores on destruction
//     ...run code...
//     QCOMPARE(ui.shown.size(), 1);
//     QCOMPARE(ui.shown[0].text, ...);
class RecordingUi : public UiService
{
public:
    struct Shown
    {
        enum Kind { Box, Dialog } kind = Box;
        QString text;
        QString title;
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::Ok;
        DialogMessage dialog;
    };

    RecordingUi();
    ~RecordingUi() override;

    int messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override;
    bool dialogMessage(const DialogMessage &args) override;
    void beep() override { ++beeps; }
    void setBusyCursor(bool busy) override
    {
        m_busy = busy;
        busyChanges.append(busy);
    }
    bool busyCursor() const override { return m_busy; }
    void processEvents() override { ++eventPumps; }
    void exitProgram(int status) override
    {
        exitStatus = status;
        ++exitRequests;
    }

    // Answers given to boxes in order; when empty, boxes answer with their
    // first button (vbOK or vbYes) and dialogs with true.
    QList<int> boxAnswers;
    QList<bool> dialogAnswers;

    QList<Shown> shown;
    QList<bool> busyChanges;
    int beeps = 0;
    int eventPumps = 0;
    int exitStatus = -1;
    int exitRequests = 0;

    void clear();

private:
    UiService *m_previous = nullptr;
    bool m_busy = false;
};

} // namespace hof::test
