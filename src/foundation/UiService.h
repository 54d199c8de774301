#pragma once

#include <QString>

namespace hof {

// Message box icons and buttons, numbered as the suite's other programs number them.
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgButtons { Ok = 0, OkCancel = 1, YesNo = 4 };

// Message box answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Arguments of the system's own message dialog (frmSure's SHOWMSG) when core
// code asks for it; the window layer shows the real dialog.
struct DialogMessage
{
    QString message;
    QString title = QStringLiteral("訊息視窗");
    QString answerKind = QStringLiteral("Y"); // "N" shows only the first button
    QString okCaption = QStringLiteral("確定");
    QString cancelCaption = QStringLiteral("取消");
    bool shortSize = false;
};

// Everything the core asks of the screen goes through this one service:
// message boxes, the message dialog, the beep, the mouse pointer, letting
// pending window events run and ending the program. The program installs the
// window implementation; batch runs install one that writes to standard error;
// tests install one that records what would have been shown.
class UiService
{
public:
    virtual ~UiService();

    // Shows a modal box and returns the answer (vbOK, vbYes, ...); 0 when no
    // box could be shown.
    virtual int messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) = 0;
    // The system's message dialog; true for the first button.
    virtual bool dialogMessage(const DialogMessage &args) = 0;
    virtual void beep() = 0;
    // The hourglass while long work runs; false restores the default arrow.
    virtual void setBusyCursor(bool busy) = 0;
    virtual bool busyCursor() const = 0;
    virtual void processEvents() = 0;
    // Ends the program at once with the exit status. The caller returns right
    // after this call: a test's service records the request instead of exiting.
    virtual void exitProgram(int status) = 0;
};

// The installed service; a console service until another is installed.
UiService &ui();
// Installs a service (not owned) and returns the previous one; nullptr
// restores the console service.
UiService *setUiService(UiService *service);

// Writes boxes and dialogs to standard error and answers with the first
// button: used by batch runs and before any window exists.
class ConsoleUiService : public UiService
{
public:
    int messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override;
    bool dialogMessage(const DialogMessage &args) override;
    void beep() override {}
    void setBusyCursor(bool busy) override { m_busy = busy; }
    bool busyCursor() const override { return m_busy; }
    void processEvents() override;
    void exitProgram(int status) override;

private:
    bool m_busy = false;
};

} // namespace hof
