#pragma once

#include <QString>

namespace hof::test {

// A small tmpfs on a folder of the test's own, in a private mount namespace
// of the test process (its child processes see it too; the rest of the
// machine does not). Needs root and mount namespaces.
class SmallTmpfs
{
public:
    // Mounts a tmpfs of sizeKiB on folder (read-only when asked); false with
    // the reason in *why when this machine or user cannot.
    static bool mount(const QString &folder, int sizeKiB, QString *why, bool readOnly = false);
    static void unmount(const QString &folder);
    // Writes the file "filler" in folder until the file system is full, then
    // gives back freeBytes (a multiple of 4096) of it.
    static bool fill(const QString &folder, qint64 freeBytes);
    // Names in folder other than "filler", hidden ones included.
    static QStringList strays(const QString &folder, const QStringList &expected);
};

} // namespace hof::test
