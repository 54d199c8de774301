#pragma once

#include <QByteArray>
#include <QtGlobal>

class QRawFont;

namespace hof {

class FaceMetricsTables;

// Advance widths of a TrueType face read from its horizontal metrics table,
// scaled in the fixed-point steps FreeType takes for an unhinted face: the
// very figures Qt's font metrics give for that face, without FreeType
// loading and scaling each glyph's outline first (which is most of the time
// a document's first pages spend measuring text).
class FaceAdvances
{
public:
    FaceAdvances() = default;
    // Answers nothing (usable() false) for a face it could not answer for
    // exactly: outlines other than TrueType's, variable faces, a pixel size
    // that is not whole, tables missing or short. The metrics table comes
    // from the shared tables when given.
    explicit FaceAdvances(const QRawFont &face, FaceMetricsTables *tables = nullptr);

    bool usable() const { return m_scale > 0; }

    // Advance in pixels of a glyph of the face; negative when there is
    // none to give.
    float advance(quint32 glyph) const;

private:
    QByteArray m_hmtx;
    quint32 m_longMetrics = 0; // entries with an advance of their own
    qint64 m_scale = 0;        // font units to pixels, 16.16
};

} // namespace hof
