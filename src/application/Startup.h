#pragma once

#include <QString>

namespace hof {

class Program;
struct LocalConfig;

// The program's start-up, in this order:
//   1. single-instance test (SingleInstance)       — bmHOF0318 only
//   2. the program folder becomes the current folder
//   3. InitGlobal with "IDPARAM.INI"
//   4. InitMsgDB: the message catalogue
//   5. InitGCNT: the chain connection and the dialect
//   6. InitHOF: business date and head-office settings
//   7. the main window is created                    — bmHOF0318 only
//   8. SetRight: the user's rights               — bmHOF0318 / batch run
//   9. FormToBottomRight, 10. show                   — bmHOF0318 only
// Steps 2 to 6 are shared by the window program and batch runs. A batch run
// takes no single-instance lock: scheduled runs may overlap each other and a
// user's open window.
class Startup
{
public:
    // Program folder and program id from the running executable's path.
    static void SetProgramLocation(LocalConfig &config, const QString &executablePath);
    // Steps 2 to 6. connectOverride replaces the stored connection string for
    // this run (batch --connect), appId the application id (batch --apid).
    // Between 4 and 5 the user's identity file is read and the application
    // id settled: a file others can read, or no application id anywhere in a
    // batch run or beside an identity file, ends the start with its own
    // message. Returns false when no connection was made; the reason has
    // been shown and the program asked to end.
    static bool PrepareProgram(Program &program, const QString &connectOverride = QString(),
                               const QString &appId = QString(), bool batch = false);
};

} // namespace hof
