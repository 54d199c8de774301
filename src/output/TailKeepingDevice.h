#pragma once

#include <QByteArray>
#include <QIODevice>

namespace hof {

// Passes every write on to another device and keeps the last bytes written,
// so that what a writer closed its output with (a PDF file's trailer) can be
// read back although the target cannot be read.
class TailKeepingDevice : public QIODevice
{
public:
    // Open for writing at once; keeps the last `keep` bytes.
    TailKeepingDevice(QIODevice *target, qsizetype keep);

    QByteArray tail() const { return m_tail; }
    // Bytes written so far.
    qint64 written() const { return m_written; }
    // Whether the target refused a write or took only part of one.
    bool failed() const { return m_failed; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice *m_target;
    qsizetype m_keep;
    QByteArray m_tail;
    qint64 m_written = 0;
    bool m_failed = false;
};

} // namespace hof
