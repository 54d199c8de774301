#include "output/FaceMetricsTables.h"

#include <QRawFont>

namespace hof {

QByteArray FaceMetricsTables::horizontalMetrics(const QRawFont &face)
{
    // A face file is told from another of the same name by its header
    // (revision, check sum, dates of creation and change).
    const QByteArray key =
        face.familyName().toUtf8() + '\0' + face.styleName().toUtf8() + '\0' + face.fontTable("head");
    auto it = m_tables.constFind(key);
    if (it == m_tables.constEnd())
        it = m_tables.insert(key, face.fontTable("hmtx"));
    return *it;
}

} // namespace hof
