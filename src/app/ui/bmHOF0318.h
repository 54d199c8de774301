#pragma once

class QApplication;

namespace hof {

class fmHOF0318;

// The start-up module of the window program.
class bmHOF0318
{
public:
    // The program's entry procedure: refuses a second copy, prepares the
    // configuration, the connection and the head-office settings, creates,
    // places and shows the main window. Returns the exit status of the
    // event loop, or at once when start-up ended the program.
    static int Main(QApplication &app);

    // The main window once start-up created it.
    static fmHOF0318 *mainWindow();
};

} // namespace hof
