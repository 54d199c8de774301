#include "foundation/OutputFile.h"

#include "foundation/OutputSet.h"
#include "foundation/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hof {

namespace {

// Why a system call failed, as the program tells its users.
QString reason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁碟空間不足");
    case EDQUOT:
        return QStringLiteral("超過磁碟配額");
    case EFBIG:
        return QStringLiteral("超過檔案大小上限");
    case EROFS:
        return QStringLiteral("唯讀的檔案系統");
    case EACCES:
    case EPERM:
        return QStringLiteral("沒有寫入權限");
    case EIO:
        return QStringLiteral("磁碟讀寫錯誤");
    case ENOENT:
        return QStringLiteral("資料夾不存在");
    case ENAMETOOLONG:
        return QStringLiteral("檔名太長");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Writes straight to a file descriptor through a buffer of its own that is
// flushed and checked here, never behind our back: the first failed write
// sticks, every later write fails, and the owner asks for it before the
// file may replace anything.
class FdDevice : public QIODevice
{
public:
    explicit FdDevice(int fd) : m_fd(fd) { m_buffer.reserve(kBuffer); }

    bool isSequential() const override { return true; }
    // The error number of the first failed write, 0 while all went well.
    int failure() const { return m_failure; }

    bool flushBuffer()
    {
        const bool ok = writeOut(m_buffer.constData(), m_buffer.size());
        m_buffer.resize(0); // keeps its room
        return ok;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_failure != 0)
            return -1;
        if (m_buffer.size() + len > kBuffer && !flushBuffer())
            return -1;
        // A block the buffer could not hold whole goes out as it is.
        if (len >= kBuffer)
            return writeOut(data, len) ? len : -1;
        m_buffer.append(data, qsizetype(len));
        if (m_buffer.size() >= kBuffer && !flushBuffer())
            return -1;
        return len;
    }

private:
    static constexpr qsizetype kBuffer = 64LL * 1024;

    bool writeOut(const char *p, qint64 left)
    {
        while (left > 0 && m_failure == 0) {
            const ssize_t n = ::write(m_fd, p, size_t(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            } else if (n == 0) {
                fail(EIO);
            } else {
                p += n;
                left -= n;
            }
        }
        return m_failure == 0;
    }

    void fail(int error)
    {
        m_failure = error;
        setErrorString(reason(error));
    }

    int m_fd;
    int m_failure = 0;
    QByteArray m_buffer;
};

// Anything but a regular file under the name is left alone: why, or empty
// for a regular file.
QString refusedKind(const struct stat &st, const QString &target)
{
    if (S_ISREG(st.st_mode))
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("輸出檔名是一個資料夾, 不能寫入: ") + target;
    return QStringLiteral("輸出檔名不是一般檔案 (裝置、管道或通訊端), 不能寫入: ") + target;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

struct OutputFile::Private
{
    QString target;
    QByteArray finalPath; // after following links
    QByteArray tempPath;
    int fd = -1;
    std::unique_ptr<FdDevice> device;
    QString error;
    bool committed = false;

    bool failWith(const QString &text)
    {
        error = text;
        discard();
        return false;
    }

    void discard()
    {
        device.reset();
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!tempPath.isEmpty()) {
            ::unlink(tempPath.constData());
            TemporaryFiles::remove(tempPath);
            tempPath.clear();
        }
    }

    // The checks of open() up to the temporary file: the name, the links,
    // what is under the name, the folder. Fills finalPath, exists and st.
    bool resolve();
    bool exists = false;
    struct stat st
    {
    };

    bool checkKind(const struct stat &st)
    {
        error = refusedKind(st, target);
        return error.isEmpty();
    }
};

OutputFile::OutputFile(const QString &target) : d(std::make_unique<Private>())
{
    d->target = target;
}

OutputFile::~OutputFile()
{
    if (!d->committed)
        d->discard();
}

bool OutputFile::Private::resolve()
{
    exists = false;
    if (target.isEmpty())
        return failWith(QStringLiteral("沒有指定輸出檔名"));
    // A name ending in "/" names a folder, even one that does not exist
    // yet; made absolute it would lose the slash and name a file.
    if (target.endsWith(QLatin1Char('/')))
        return failWith(QStringLiteral("輸出檔名是一個資料夾, 不能寫入: ") + target);

    // Follow links to the file they name; the links themselves stay.
    QByteArray path = QFile::encodeName(QDir::cleanPath(QFileInfo(target).absoluteFilePath()));
    for (int hops = 0;; ++hops) {
        if (hops > 40)
            return failWith(QStringLiteral("輸出檔的連結層數太多: ") + target);
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT)
                return failWith(QStringLiteral("無法開啟輸出檔:") + target + QStringLiteral(" (") +
                                reason(errno) + QLatin1Char(')'));
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return failWith(QStringLiteral("無法開啟輸出檔:") + target + QStringLiteral(" (") +
                            reason(errno) + QLatin1Char(')'));
        link.truncate(n);
        path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
        path = QFile::encodeName(QDir::cleanPath(QFile::decodeName(path)));
    }
    if (exists && !checkKind(st))
        return false;
    if (exists && ::access(path.constData(), W_OK) != 0 && errno == EACCES)
        return failWith(QStringLiteral("輸出檔是唯讀檔, 不能覆寫: ") + target);

    const QByteArray folder = folderOf(path);
    struct stat dirSt;
    if (::stat(folder.constData(), &dirSt) != 0 || !S_ISDIR(dirSt.st_mode))
        return failWith(QStringLiteral("輸出檔的資料夾不存在: ") + target);
    finalPath = path;
    return true;
}

bool OutputFile::check(const QString &target, QString *error)
{
    OutputFile file(target);
    bool ok = file.d->resolve();
    // The temporary file will be made in the folder.
    if (ok && ::access(folderOf(file.d->finalPath).constData(), W_OK | X_OK) != 0) {
        file.d->error = QStringLiteral("無法開啟輸出檔:") + target + QStringLiteral(" (") + reason(errno) +
                        QLatin1Char(')');
        ok = false;
    }
    if (!ok && error)
        *error = file.d->error;
    return ok;
}

bool OutputFile::open()
{
    d->discard();
    d->committed = false;
    d->error.clear();
    if (!d->resolve())
        return false;
    const bool exists = d->exists;
    const struct stat st = d->st;
    const QByteArray path = d->finalPath;
    const QByteArray folder = folderOf(path);

    // The temporary file sits beside the target, so that the rename is
    // atomic; its name stays within the file system's 255 bytes.
    QByteArray name = nameOf(path);
    if (name.size() > 200)
        name.truncate(200);
    QByteArray pattern = folder + "/." + name + ".XXXXXX";
    {
        // Made and listed for removal on a signal in one step.
        const TemporaryFiles::SignalsHeld held;
        d->fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (d->fd >= 0)
            TemporaryFiles::add(pattern);
    }
    if (d->fd < 0)
        return d->failWith(QStringLiteral("無法開啟輸出檔:") + d->target + QStringLiteral(" (") +
                           reason(errno) + QLatin1Char(')'));
    d->tempPath = pattern;

    // The new file keeps the old one's permissions; a new name gets the
    // usual ones.
    if (exists) {
        ::fchmod(d->fd, st.st_mode & 07777);
        if (::geteuid() == 0 && ::fchown(d->fd, st.st_uid, st.st_gid) != 0) {
            // Root keeps the file its own; the content is what matters.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(d->fd, 0666 & ~mask);
    }
    d->device = std::make_unique<FdDevice>(d->fd);
    d->device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

QIODevice *OutputFile::device()
{
    return d->device.get();
}

bool OutputFile::commit()
{
    if (!d->device)
        return d->failWith(d->error.isEmpty() ? QStringLiteral("輸出檔沒有開啟: ") + d->target : d->error);
    const auto writeFailed = [this](int error) {
        return d->failWith(QStringLiteral("無法寫入輸出檔:") + d->target + QStringLiteral(" (") +
                           reason(error) + QStringLiteral(", 原來的檔案未變更)"));
    };
    if (!d->device->flushBuffer())
        return writeFailed(d->device->failure());
    d->device->close();
    if (::fsync(d->fd) != 0)
        return writeFailed(errno);
    const int fd = d->fd;
    d->fd = -1;
    if (::close(fd) != 0)
        return writeFailed(errno);

    // The other outputs of the run are not all written yet: the file waits
    // for them in the set.
    if (OutputSet *set = OutputSet::current()) {
        set->hold(d->tempPath, d->finalPath, d->target);
        d->tempPath.clear();
        d->committed = true;
        d->device.reset();
        return true;
    }
    QString error;
    if (!place(d->tempPath, d->finalPath, d->target, &error))
        return d->failWith(error);
    d->tempPath.clear();
    d->committed = true;
    d->device.reset();
    return true;
}

bool OutputFile::placeable(const QByteArray &finalPath, const QString &target, QString *error)
{
    // The name may have been taken by something else meanwhile.
    struct stat st;
    if (::lstat(finalPath.constData(), &st) == 0 && !S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode)) {
        *error = refusedKind(st, target);
        return false;
    }
    return true;
}

bool OutputFile::place(const QByteArray &tempPath, const QByteArray &finalPath, const QString &target,
                       QString *error)
{
    if (!placeable(finalPath, target, error))
        return false;
    if (::rename(tempPath.constData(), finalPath.constData()) != 0) {
        *error = QStringLiteral("無法以新檔取代輸出檔:") + target + QStringLiteral(" (") + reason(errno) +
                 QLatin1Char(')');
        return false;
    }
    TemporaryFiles::remove(tempPath);
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folderOf(finalPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

QString OutputFile::errorString() const
{
    return d->error;
}

QString OutputFile::finalPath() const
{
    return QFile::decodeName(d->finalPath);
}

bool writeOutputFile(const QString &target, const QByteArray &bytes, QString *error)
{
    OutputFile out(target);
    bool ok = out.open();
    if (ok) {
        // A failed write sticks to the device; commit() reports it.
        out.device()->write(bytes);
        ok = out.commit();
    }
    if (!ok && error)
        *error = out.errorString();
    return ok;
}

} // namespace hof
