#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace hof {

// An OLE2 compound file (the container of Excel 97-2003 workbooks) held in
// memory: every storage and stream by its path, parents before children.
// Reading and writing go through libgsf; streams we do not understand are
// carried over byte for byte.
class CompoundFile
{
public:
    struct Entry
    {
        QString path; // names joined by "/"
        bool storage = false;
        QByteArray data;
    };

    QList<Entry> entries;
    QByteArray classId; // of the root storage, 16 bytes or empty

    // Throws Failure when the file is missing or not a compound file.
    static CompoundFile read(const QString &file);
    // The same for a file image in memory; name is for messages.
    static CompoundFile fromBytes(const QByteArray &bytes, const QString &name);

    // Top-level stream by name; nullptr when absent.
    const QByteArray *stream(const QString &name) const;
    // Replaces a top-level stream or adds it.
    void setStream(const QString &name, const QByteArray &data);

    // The file image. Throws Failure.
    QByteArray toBytes() const;

    // Room a caller leaves in front of a stream for finishSingleStream.
    static constexpr qsizetype kHeaderSize = 512;
    // The quick way for a file of one top-level stream: image holds
    // kHeaderSize bytes of room and then a stream of at least 4096 bytes;
    // the header goes into the room and the directory and allocation tables
    // after the stream, so that image becomes the file image toBytes() would
    // give for {name: stream} and classId, byte for byte, without the stream
    // being copied. Reserve about 1/64 of the stream more than it needs.
    static void finishSingleStream(QByteArray &image, const QString &name, const QByteArray &classId);
    // The same for a stream written elsewhere: the header (kHeaderSize
    // bytes) that goes in front of a stream of streamSize bytes (at least
    // 4096) and the tables that follow it.
    static void singleStreamFrame(qsizetype streamSize, const QString &name, const QByteArray &classId,
                                  QByteArray &header, QByteArray &tail);
};

} // namespace hof
