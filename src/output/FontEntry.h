#pragma once

#include "output/CodeUnitTable.h"
#include "output/FaceAdvances.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

namespace hof {

// One font of a report document with the metrics layout needs and the glyphs
// painting needs. Character widths are cached per code unit: the reports
// print the same few hundred characters over and over, and summing cached
// advances is a hundred times cheaper than measuring each string.
class FontEntry
{
public:
    // The face's metrics table comes from the shared tables when given.
    // Given a font of the same name and weight at another size, its face is
    // taken at this size instead of the font being looked up again.
    FontEntry(const QString &name, int sizeTwips, bool bold, FaceMetricsTables *tables = nullptr,
              FontEntry *sameFace = nullptr);

    QString name;
    int sizeTwips = 0;
    bool bold = false;
    QFont font;
    QFontMetricsF metrics;
    double ascent = 0;
    double descent = 0;
    double height = 0;
    int index = 0;  // place in the document's font list
    int latin = -1; // font for texts of Latin letters and digits only, -1 = this one

    // Advance of one character (a code unit of the basic plane).
    float advance(QChar c)
    {
        float &a = m_advances[c.unicode()];
        if (a < 0)
            a = measure(c);
        return a;
    }
    // Advance of a character outside the basic plane, given as its surrogates.
    float advancePair(QChar high, QChar low);

    double width(const QChar *s, qsizetype n)
    {
        double w = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
                w += advancePair(c, s[i + 1]);
                ++i;
            } else {
                w += advance(c);
            }
        }
        return w;
    }

    // Texts of characters the face has are painted as glyph runs, one per
    // font and page, instead of being shaped cell by cell; that is most of
    // the painting time of a table page. Appends the glyphs and positions of
    // a text starting at (x, y); false, with nothing appended, when the face
    // lacks a character.
    bool appendGlyphs(const QChar *s, qsizetype n, double x, double y, QList<quint32> &outGlyphs,
                      QList<QPointF> &outPositions);
    // The face the glyph runs are drawn with and widths are read from,
    // loaded on first use.
    const QRawFont &rawFont()
    {
        if (!m_faceLoaded)
            loadFace();
        return m_face;
    }

private:
    static constexpr quint32 kUnknown = 0xFFFFFFFFu;
    static constexpr quint32 kNoGlyph = 0xFFFFFFFEu;

    float measure(QChar c);
    // The glyph of a character in the font's first face, kNoGlyph when the
    // face lacks it (Qt then takes it from a fallback face).
    quint32 glyphOf(QChar c);
    void loadFace();

    CodeUnitTable<float> m_advances{-1.0f}; // negative = not measured yet
    QHash<uint, float> m_wideAdvances;      // characters outside the basic plane
    FaceMetricsTables *m_tables = nullptr;
    QRawFont m_face;
    FaceAdvances m_faceAdvances;
    bool m_faceLoaded = false;
    CodeUnitTable<quint32> m_glyphs{kUnknown};
};

} // namespace hof
