#pragma once

#include <QString>

namespace hof {

// Qt's own texts — the standard buttons of message boxes, the file and
// printer dialogs — in Traditional Chinese whatever the user's locale, as
// every other word of the program is. The program's own captions are not
// touched.
class QtTranslations
{
public:
    // Installs Qt's zh_TW catalogue on the application once. False when the
    // catalogue is not installed: the standard texts then stay English.
    static bool install();
    // The catalogue file that install() loads, empty when there is none.
    static QString catalogueFile();
};

} // namespace hof
