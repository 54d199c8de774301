#include "foundation/StderrStatus.h"

#include "foundation/ControlText.h"
#include "foundation/TextCodec.h"

namespace hof {

StderrStatus::StderrStatus(std::FILE *stream, bool shown) : m_stream(stream ? stream : stderr), m_shown(shown)
{
}

void StderrStatus::setCaption(const QString &caption)
{
    m_caption = caption;
    // Callers clear the bar with an empty caption; that is no news.
    if (caption.isEmpty() || !m_shown)
        return;
    const QByteArray bytes = TextCodec::toLocale(ControlText::escaped(caption)) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream);
    std::fflush(m_stream);
}

} // namespace hof
