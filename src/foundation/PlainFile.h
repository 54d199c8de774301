#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace hof {

// Files the program reads that someone else may have put in its way: a
// FIFO or a device named as a logo, a catalogue or an INI file would block
// the program in open() or feed it without end. Such names are refused
// before any reading starts; only a regular file of a sane size is read.
class PlainFile
{
public:
    // True when the path names a regular file (links followed); never opens it.
    static bool isRegular(const QString &path);

    // The whole file, when it is a regular file of at most maxBytes. The
    // file is opened without blocking and checked on the open descriptor,
    // so a name swapped for a FIFO in between is refused as well. On refusal
    // returns nothing and puts the reason into *why.
    static std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *why = nullptr);

    // As read(), only the first bytes of a file of any size: for telling
    // what kind of file it is.
    static std::optional<QByteArray> readHead(const QString &path, qint64 bytes, QString *why = nullptr);

    // As read(), for a file holding a secret: it must also belong to the
    // user running the program and give no rights to group or others.
    static std::optional<QByteArray> readSecret(const QString &path, QString *why = nullptr);

    // Appends the bytes to a file others may put things in the way of (the
    // logs, a trace): created when missing (never its folder), opened
    // without blocking, and written only when it is a regular file, so a
    // FIFO, a device or a folder under the name costs the bytes, never a
    // hang. False on any failure, the reason in *why.
    static bool append(const QString &path, const QByteArray &bytes, QString *why = nullptr);
};

} // namespace hof
