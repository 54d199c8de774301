#pragma once

#include <QString>

namespace hof {

// Texts that reach a terminal or a log carry store names, file names and
// database messages that anyone who can write the chain database chooses.
// Control characters in them (terminal escape sequences above all) are
// shown as \xHH or \u{HHHH}; tabs and line breaks stay as they are.
class ControlText
{
public:
    static QString escaped(const QString &text);
};

} // namespace hof
