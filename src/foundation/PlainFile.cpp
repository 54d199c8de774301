/*
 * Reads and appends files through raw descriptors so the kind of file is checked before any byte
 * moves. readChecked serves read, readHead and readSecret; they differ in the size limit, in the
 * owner and mode checks, and in whether a larger file is cut short instead of refused. append
 * looks at the name, opens it, then checks again on the descriptor. Each failure leaves a sentence
 * in *why when one is given.
 */
#include "foundation/PlainFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hof {

namespace {

// The size ceiling for readSecret: a secret file above 64 KiB is refused, not cut short.
constexpr qint64 kSecretMaxBytes = 64LL * 1024;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// The whole file up to maxBytes (a longer one is refused), or only its
// first maxBytes when headOnly.
std::optional<QByteArray> readChecked(const QString &path, qint64 maxBytes, bool secret, QString *why,
                                      bool headOnly = false)
{
    if (path.isEmpty()) {
        setWhy(why, QStringLiteral("沒有指定檔案"));
        return std::nullopt;
    }
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps open() from waiting on a FIFO with no writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setWhy(why, path + QStringLiteral(": ") + systemError(errno));
        return std::nullopt;
    }
    // Closes the descriptor on every return path below, the successful one included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        setWhy(why, path + QStringLiteral(": ") + systemError(errno));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        setWhy(why, path + QStringLiteral(": 不是一般檔案, 不讀取"));
        return std::nullopt;
    }
    if (st.st_size > maxBytes && !headOnly) {
        setWhy(why, path + QStringLiteral(": 檔案過大 (") + QString::number(qint64(st.st_size)) +
                        QStringLiteral(" 位元組), 不讀取"));
        return std::nullopt;
    }
    if (secret) {
        // The owner must be the effective user, and any group or other bit, even execute alone,
        // refuses the file: mode 0640 fails, 0600 passes.
        if (st.st_uid != ::geteuid()) {
            setWhy(why, path + QStringLiteral(": 檔案的擁有者不是執行者, 不讀取"));
            return std::nullopt;
        }
        if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            setWhy(why, path + QStringLiteral(": 其他使用者可以讀取此檔案 (請改為 chmod 600), 不讀取"));
            return std::nullopt;
        }
    }

    QByteArray bytes;
    // The buffer holds min(size, maxBytes): a 1 MB file read for its head with bytes 16 gets 16,
    // and an empty file gives an empty array without any read.
    bytes.resize(qsizetype(qMin<qint64>(st.st_size, maxBytes)));
    qsizetype done = 0;
    // The file may grow after fstat; anything past the checked size is not read.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setWhy(why, path + QStringLiteral(": ") + systemError(errno));
            return std::nullopt;
        }
        // End of file before the stat size, when the file shrank meanwhile, ends the loop;
        // truncate keeps only what arrived.
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace

bool PlainFile::isRegular(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<QByteArray> PlainFile::read(const QString &path, qint64 maxBytes, QString *why)
{
    return readChecked(path, maxBytes, false, why);
}

bool PlainFile::append(const QString &path, const QByteArray &bytes, QString *why)
{
    if (path.isEmpty()) {
        setWhy(why, QStringLiteral("沒有指定檔案"));
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    // Whatever is not a regular file is not even opened: opening a device
    // may do something by itself.
    struct stat st
    {
    };
    // A name that does not exist yet fails stat and goes on to open with O_CREAT; the 0666 mode is
    // narrowed by the umask.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        setWhy(why, path + QStringLiteral(": 不是一般檔案, 不寫入"));
        return false;
    }
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        setWhy(why, path + QStringLiteral(": ") + systemError(errno));
        return false;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The name may have been swapped between the look and the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setWhy(why, path + QStringLiteral(": 不是一般檔案, 不寫入"));
        return false;
    }
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as EIO, so the loop cannot spin without progress.
        if (n <= 0) {
            setWhy(why, path + QStringLiteral(": ") + systemError(n < 0 ? errno : EIO));
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

std::optional<QByteArray> PlainFile::readHead(const QString &path, qint64 bytes, QString *why)
{
    return readChecked(path, bytes, false, why, true);
}

std::optional<QByteArray> PlainFile::readSecret(const QString &path, QString *why)
{
    return readChecked(path, kSecretMaxBytes, true, why);
}

} // namespace hof
