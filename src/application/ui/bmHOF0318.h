#pragma once

#include "database/RightsCheck.h"

class QApplication;
class QWidget;

namespace hof {

class fmHOF0318;
class Program;
class UiService;

// The start-up module of the window program.
class bmHOF0318
{
public:
    // The program's entry procedure: refuses a second copy, prepares the
    // configuration, the connection and the head-office settings, creates,
    // places and shows the main window. Returns the exit status of the
    // event loop, or at once when start-up ended the program. Boxes and the
    // end of the program go through service, the widget one when none is
    // given.
    static int Main(QApplication &app, Program &program, UiService *service = nullptr);

    // The main window once start-up created it; null again once it is gone.
    static fmHOF0318 *mainWindow();

    // How the rights check hides a button of a window: the child widget of
    // that object name, if the window has one, is made invisible.
    static HideControl controlHider(QWidget *window);
};

} // namespace hof
