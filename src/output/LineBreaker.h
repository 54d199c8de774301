#pragma once

#include <QString>

#include <vector>

namespace hof {

class FontEntry;

// Breaks a text into the lines that fit a width: at blanks, after commas,
// between Chinese characters, and inside a word only when the word alone is
// wider than the line. A new line character always breaks; the blanks where
// a line breaks belong to neither line.
class LineBreaker
{
public:
    // A piece of a text that fits on one line.
    struct Span
    {
        qsizetype off = 0;
        qsizetype len = 0;
        double width = 0;
    };

    // The lines of s[off, off + len) in the font, into out (emptied first).
    static void wrap(const QString &s, qsizetype off, qsizetype len, double maxWidth, FontEntry &f,
                     std::vector<Span> &out);

    // True when the text has no place to break: no blank, comma or new line
    // and no Chinese character, as a number, a code or a date. Such a text
    // is never split over lines; a reader taking the first line of "40986"
    // over "39" would read the wrong figure.
    static bool isOneWord(const QChar *s, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\n') ||
                c == QLatin1Char('\r') || breaksAround(c))
                return false;
        }
        return n > 0;
    }

    // Chinese, Japanese and Korean text may break between any two characters.
    static bool breaksAround(QChar c)
    {
        const ushort u = c.unicode();
        return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
               (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF);
    }
};

} // namespace hof
