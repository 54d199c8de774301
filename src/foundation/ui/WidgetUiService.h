#pragma once

#include "foundation/UiService.h"

namespace hof {

// The screen service of the windowed program: Qt message boxes, the
// system's message dialog frmSure, the hourglass as an override cursor.
class WidgetUiService : public UiService
{
public:
    int messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override;
    bool dialogMessage(const DialogMessage &args) override;
    void beep() override;
    void setBusyCursor(bool busy) override;
    bool busyCursor() const override { return m_busy; }
    void processEvents() override;
    void exitProgram(int status) override;

    // Font families for Traditional Chinese texts, tried in this order.
    static QStringList chineseFontFamilies();

private:
    bool m_busy = false;
};

} // namespace hof
