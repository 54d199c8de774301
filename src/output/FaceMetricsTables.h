#pragma once

#include <QByteArray>
#include <QHash>

class QRawFont;

namespace hof {

// The horizontal metrics tables of the faces a document's fonts use, each
// read once: the fonts of a report are one or two faces at several sizes and
// weights, and a Chinese face's table is a hundred kilobytes.
class FaceMetricsTables
{
public:
    // The face's 'hmtx' table; empty when it has none.
    QByteArray horizontalMetrics(const QRawFont &face);

private:
    QHash<QByteArray, QByteArray> m_tables; // by the face's name and header
};

} // namespace hof
