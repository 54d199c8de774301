/*
 * Mounts and unmounts small tmpfs file systems for tests, fills one until it is full and lists
 * unexpected entries left in it. The first mount call that gets past the root check moves the
 * process into its own mount namespace and marks every mount there private, so later mounts stay
 * inside the process. fill writes 4096-byte blocks until a write fails, then shortens the file to
 * leave a chosen amount free. strays reports every name except the filler and the expected ones.
 */
#include "SmallTmpfs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace hof::test {

bool SmallTmpfs::mount(const QString &folder, int sizeKiB, QString *why, bool readOnly)
{
    // Kept across calls, so the namespace is made and made private only once per process; later
    // mounts reuse it.
    static bool privateNamespace = false;
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a tmpfs needs root");
        return false;
    }
    if (!privateNamespace) {
        if (::unshare(CLONE_NEWNS) != 0) {
            *why =
                QStringLiteral("no private mount namespace: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // Mounts made here must not reach the machine's namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            *why =
                QStringLiteral("cannot make mounts private: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        privateNamespace = true;
    }
    // For example, sizeKiB 64 gives "size=64k,mode=0777"; mode 0777 lets any user write at the
    // mount's root.
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0777";
    if (::mount("hoftest", QFile::encodeName(folder).constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                options.constData()) != 0) {
        *why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void SmallTmpfs::unmount(const QString &folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

bool SmallTmpfs::fill(const QString &folder, qint64 freeBytes)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    qint64 size = 0;
    for (;;) {
        // The loop ends when a write returns 0 or -1; errno then tells why it stopped.
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n <= 0)
            break;
        size += n;
    }
    // Only ENOSPC counts as success: the writes must have stopped because the file system is full,
    // not for another error.
    const bool full = errno == ENOSPC;
    // For example, 100 blocks written (409600 bytes) with freeBytes 8192 truncate the file to
    // 401408, freeing two blocks; fewer bytes written than freeBytes fails.
    const bool ok = full && size >= freeBytes && ::ftruncate(fd, size - freeBytes) == 0;
    ::close(fd);
    return ok;
}

QStringList SmallTmpfs::strays(const QString &folder, const QStringList &expected)
{
    // Hidden and system entries are listed too, so dot files left behind are reported.
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("filler"));
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

} // namespace hof::test
