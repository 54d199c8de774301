#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace hof {

// The one way the program writes a file the user named (CSV, workbooks,
// PDF): the bytes go into a temporary file beside the target, every write
// and the final flush are checked, the data is synced to the disk and only
// then renamed over the target. Whatever fails, the old target stays as it
// was and no temporary file is left behind.
//
// A target that exists and is not a regular file (a device, a folder, a
// FIFO, a socket) is refused, and so is a name ending in "/". A symbolic
// link is written through: the file it names is replaced and the link stays
// a link. While an OutputSet is open, commit() leaves the finished file
// waiting for the set's commit instead of renaming it.
class OutputFile
{
public:
    explicit OutputFile(const QString &target);
    ~OutputFile(); // discards the temporary file unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The checks open() makes, without creating anything: for a run that
    // checks all its targets before the work that fills them.
    static bool check(const QString &target, QString *error);

    // Checks the target and creates the temporary file in its folder.
    bool open();
    // Unbuffered: every write reaches the file or fails at once, and a
    // failed write makes commit() fail. Null before open().
    QIODevice *device();
    // Checks the writes, syncs and renames over the target.
    bool commit();
    // Why open() or commit() failed, in the program's words.
    QString errorString() const;

    // The file that is finally replaced: the target, or the file a link
    // names.
    QString finalPath() const;

    // Renames a finished temporary file over the file it replaces, unless
    // something other than a regular file took the name meanwhile. The
    // temporary file stays when it fails.
    static bool place(const QByteArray &tempPath, const QByteArray &finalPath, const QString &target,
                      QString *error);
    // The look place() takes first: false, and why, when the name now holds
    // something other than a regular file or a link.
    static bool placeable(const QByteArray &finalPath, const QString &target, QString *error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// open + write + commit; on failure *error (when given) holds the reason.
bool writeOutputFile(const QString &target, const QByteArray &bytes, QString *error);

} // namespace hof
