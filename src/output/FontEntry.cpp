#include "output/FontEntry.h"

#include "output/ReportFonts.h"

#include <cmath>

namespace hof {

FontEntry::FontEntry(const QString &n, int size, bool b, FaceMetricsTables *tables, FontEntry *sameFace)
    : name(n), sizeTwips(size), bold(b), font(ReportFonts::reportFont(n, size, b)), metrics(font),
      m_tables(tables)
{
    // Looking a font up again (fontconfig's substitution and match for
    // every new size) costs more than all the measuring of a small
    // document; the same face at another size is Qt's copy of it.
    if (sameFace && sameFace->rawFont().isValid()) {
        m_face = sameFace->rawFont();
        m_face.setPixelSize(size);
    }
    // A face Qt cannot copy to another size (no real font at all) is left
    // to the look-up.
    if (m_face.isValid() && m_face.pixelSize() == qreal(size)) {
        m_faceLoaded = true;
        m_faceAdvances = FaceAdvances(m_face, m_tables);
        ascent = m_face.ascent();
        descent = m_face.descent();
    } else {
        m_face = QRawFont();
        ascent = metrics.ascent();
        descent = metrics.descent();
    }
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

void FontEntry::loadFace()
{
    m_faceLoaded = true;
    m_face = QRawFont::fromFont(font);
    m_faceAdvances = FaceAdvances(m_face, m_tables);
}

quint32 FontEntry::glyphOf(QChar c)
{
    quint32 &g = m_glyphs[c.unicode()];
    if (g == kUnknown) {
        if (!m_faceLoaded)
            loadFace();
        g = kNoGlyph;
        if (!c.isSurrogate() && m_face.isValid() && m_face.supportsCharacter(c)) {
            const QList<quint32> found = m_face.glyphIndexesForString(QString(c));
            if (!found.isEmpty() && found.front() != 0)
                g = found.front();
        }
    }
    return g;
}

float FontEntry::measure(QChar c)
{
    // Qt measures a character with the face its script resolves to. For
    // the scripts of the reports' texts (figures, punctuation, Latin,
    // Chinese) that is the font's first face whenever it has the character,
    // and its metrics table gives Qt's figure exactly; anything else, and
    // characters the face lacks, are measured by Qt.
    const QChar::Script script = c.script();
    const bool firstFace =
        script == QChar::Script_Common || script == QChar::Script_Latin || script == QChar::Script_Han;
    if (firstFace && c.category() != QChar::Mark_NonSpacing) {
        const quint32 g = glyphOf(c);
        if (g != kNoGlyph) {
            const float a = m_faceAdvances.advance(g);
            if (a >= 0)
                return a;
        }
    }
    return float(metrics.horizontalAdvance(c));
}

bool FontEntry::appendGlyphs(const QChar *s, qsizetype n, double x, double y, QList<quint32> &outGlyphs,
                             QList<QPointF> &outPositions)
{
    // Synthesised bold is left to the text painter.
    if (bold)
        return false;
    const qsizetype mark = outGlyphs.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        const quint32 g = glyphOf(c);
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
