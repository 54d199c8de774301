/*
 * Forwards each write to the target and keeps the bytes it took, trimmed from the front to the
 * last keep.
 */
#include "output/TailKeepingDevice.h"

namespace hof {

TailKeepingDevice::TailKeepingDevice(QIODevice *target, qsizetype keep) : m_target(target), m_keep(keep)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TailKeepingDevice::readData(char *, qint64)
{
    return -1;
}

qint64 TailKeepingDevice::writeData(const char *data, qint64 size)
{
    const qint64 done = m_target->write(data, size);
    if (done < size)
        m_failed = true;
    // A refused or empty write leaves the count and the tail as they were.
    if (done <= 0)
        return done;
    m_written += done;
    m_tail.append(data, qsizetype(done));
    if (m_tail.size() > m_keep)
        m_tail.remove(0, m_tail.size() - m_keep);
    return done;
}

} // namespace hof
