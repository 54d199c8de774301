/*
 * Walks the text once, adding each character's advance in the font, and cuts a span when a
 * non-blank character would pass maxWidth. The cut goes at the last break point after the line's
 * start, or else right before that character. Break points lie around Chinese-style characters and
 * after blanks and commas. Each one records the trimmed end and width of the text before it, so
 * spans never end in blanks. newLine resets all per-line state.
 */
#include "output/LineBreaker.h"

#include "output/FontEntry.h"

namespace hof {

void LineBreaker::wrap(const QString &s, qsizetype off, qsizetype len, double maxWidth, FontEntry &f,
                       std::vector<Span> &out)
{
    out.clear();
    const QChar *p = s.constData();
    const qsizetype end = off + len;
    qsizetype lineStart = off;
    qsizetype i = off;
    double w = 0;             // width of lineStart..i
    double wTrim = 0;         // the same without trailing blanks
    qsizetype trimEnd = off;  // end of the last non-blank character
    qsizetype lastBreak = -1; // where the next line could start
    qsizetype breakEnd = off; // end of the text before lastBreak, blanks trimmed
    double widthAtBreak = 0;
    // Skips the blanks after a break so they belong to neither line. It clears lastBreak so a
    // break point is never carried into the next line.
    auto newLine = [&](qsizetype start) {
        lineStart = start;
        while (lineStart < end && p[lineStart] == QLatin1Char(' '))
            ++lineStart;
        i = lineStart;
        w = wTrim = 0;
        trimEnd = lineStart;
        lastBreak = -1;
    };
    while (i < end) {
        const QChar c = p[i];
        if (c == QLatin1Char('\n')) {
            out.push_back({lineStart, trimEnd - lineStart, wTrim});
            newLine(i + 1);
            continue;
        }
        if (c == QLatin1Char('\r')) {
            ++i;
            continue;
        }
        // A surrogate pair is measured as one character and stepped over by two.
        const bool pair = c.isHighSurrogate() && i + 1 < end && p[i + 1].isLowSurrogate();
        const double a = pair ? f.advancePair(c, p[i + 1]) : f.advance(c);
        // The i > lineStart test lets a line's first character overflow, so each pass moves on
        // even past a glyph wider than maxWidth. Blanks never force a cut. Example: "ab cd" at 10
        // each with maxWidth 40: the blank sets lastBreak 3, breakEnd 2, width 20, and 'd' would
        // reach 50, giving span "ab" (20) and a new line at "cd".
        if (c != QLatin1Char(' ') && i > lineStart && w + a > maxWidth) {
            if (lastBreak > lineStart) {
                out.push_back({lineStart, breakEnd - lineStart, widthAtBreak});
                newLine(lastBreak);
            } else {
                out.push_back({lineStart, i - lineStart, w});
                newLine(i);
            }
            continue;
        }
        if (breaksAround(c) && i > lineStart) {
            lastBreak = i;
            breakEnd = trimEnd;
            widthAtBreak = wTrim;
        }
        w += a;
        i += pair ? 2 : 1;
        if (c != QLatin1Char(' ')) {
            wTrim = w;
            trimEnd = i;
        }
        // Lists such as the chosen store ids break after their commas.
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || breaksAround(c)) {
            lastBreak = i;
            breakEnd = trimEnd;
            widthAtBreak = wTrim;
        }
    }
    // An empty text still yields one empty span, and a text ending in '\n' keeps the empty line
    // after it.
    if (lineStart < end || out.empty() || (len > 0 && p[end - 1] == QLatin1Char('\n')))
        out.push_back({lineStart, trimEnd - lineStart, wTrim});
}

} // namespace hof
