#include "foundation/ControlText.h"

namespace hof {

namespace {

bool isKept(char32_t c)
{
    return c == U'\t' || c == U'\n' || c == U'\r';
}

bool isControl(char32_t c)
{
    // C0, DEL, C1, and the Unicode line and paragraph separators and
    // bidirectional overrides that reorder what a terminal shows.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString ControlText::escaped(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Most texts have nothing to escape: no copy then.
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if ((isControl(c) && !isKept(c)) || QChar::isSurrogate(c))
            break;
    }
    if (i == n)
        return text;

    QString out = text.left(i);
    out.reserve(n + 16);
    for (; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(i + 1);
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c)) {
            // A lone half of a pair cannot be written in any encoding.
            out += QStringLiteral("\\u{") + QString::number(uint(c), 16).toUpper() + QLatin1Char('}');
        } else if (isControl(c) && !isKept(c)) {
            if (c < 0x100)
                out += QStringLiteral("\\x") +
                       QString::number(uint(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
            else
                out += QStringLiteral("\\u{") + QString::number(uint(c), 16).toUpper() + QLatin1Char('}');
        } else {
            out += QChar(c);
        }
    }
    return out;
}

} // namespace hof
