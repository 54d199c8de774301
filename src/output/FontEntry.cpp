#include "output/FontEntry.h"

#include "output/ReportFonts.h"

#include <cmath>

namespace hof {

FontEntry::FontEntry(const QString &n, int size, bool b)
    : name(n), sizeTwips(size), bold(b), font(ReportFonts::reportFont(n, size, b)), metrics(font)
{
    ascent = metrics.ascent();
    descent = metrics.descent();
    height = std::ceil(ascent + descent);
}

float FontEntry::advancePair(QChar high, QChar low)
{
    const uint ucs4 = QChar::surrogateToUcs4(high, low);
    auto it = m_wideAdvances.find(ucs4);
    if (it != m_wideAdvances.end())
        return *it;
    const QChar pair[2] = {high, low};
    const float a = float(metrics.horizontalAdvance(QString(pair, 2)));
    m_wideAdvances.insert(ucs4, a);
    return a;
}

bool FontEntry::appendGlyphs(const QChar *s, qsizetype n, double x, double y, QList<quint32> &outGlyphs,
                             QList<QPointF> &outPositions)
{
    if (!m_rawLoaded) {
        m_rawLoaded = true;
        // Synthesised bold is left to the text painter.
        if (!bold)
            m_raw = QRawFont::fromFont(font);
    }
    if (!m_raw.isValid())
        return false;
    const qsizetype mark = outGlyphs.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        quint32 &g = m_glyphs[c.unicode()];
        if (g == kUnknown) {
            g = kNoGlyph;
            if (!c.isSurrogate() && m_raw.supportsCharacter(c)) {
                const QList<quint32> found = m_raw.glyphIndexesForString(QString(c));
                if (!found.isEmpty() && found.front() != 0)
                    g = found.front();
            }
        }
        if (g == kNoGlyph) {
            outGlyphs.resize(mark);
            outPositions.resize(mark);
            return false;
        }
        if (c != QLatin1Char(' ')) {
            outGlyphs.push_back(g);
            outPositions.emplace_back(x, y);
        }
        x += advance(c);
    }
    return true;
}

} // namespace hof
