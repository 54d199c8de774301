#pragma once

#include <QString>

namespace hof {

// Reads one value of an initialisation file the way the Windows reader does:
// section and key names match without regard to letter case, blanks around
// the value are dropped, a value in matching quotes loses them, and the value
// is cut at 255 characters. A missing file, section or key gives empty text.
// A file that is not valid UTF-8 is read as Big5.
class IniFile
{
public:
    static QString value(const QString &file, const QString &section, const QString &key);
    // The same reading applied to the file's text.
    static QString valueFromText(const QString &text, const QString &section, const QString &key);

    static constexpr int kMaxValueLength = 255;
};

} // namespace hof
