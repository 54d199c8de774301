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
};

} // namespace hof
