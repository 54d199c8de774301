// Writing a file the user named: whole or not at all, on real file systems
// and real special files made in temporary folders.
#include "foundation/OutputFile.h"
#include "foundation/OutputSet.h"

#include "SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace hof;
using hof::test::SmallTmpfs;

namespace {

// Placed at a target before a test. A refused or failed write must leave exactly these bytes in
// place.
const QByteArray kOld("the earlier report, which must survive\n");

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only, not from the calling test, so a failed setup
// is recorded as a test failure while the caller goes on.
void writeRaw(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// File type and contents of a name, links not followed: what must not
// change when a target is refused.
QByteArray stateOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArrayLiteral("absent");
    // The mode in octal covers both the file type and the permission bits, and the device number
    // tells device nodes apart. Regular files add their contents and links add their target, so a
    // refused write that changed any of these is caught.
    QByteArray state = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(quint64(st.st_rdev));
    if (S_ISREG(st.st_mode))
        state += ' ' + readAll(path);
    if (S_ISLNK(st.st_mode))
        state += ' ' + QFile::encodeName(QFile::symLinkTarget(path));
    return state;
}

// Leaves a Unix socket file at path. Returns false when socket() fails or the encoded name does
// not fit in sun_path; the >= comparison keeps room for the terminating zero, which the
// zero-filled addr supplies.
bool makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    // Once bound, the socket file stays on disk after close, which is all the test needs.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

class TstOutputFile : public QObject
{
    Q_OBJECT

private slots:
    void targets_data();
    void targets();
    void fullDisk_data();
    void fullDisk();
    void fileSizeLimit();
    void writersOfTheSameFile();
    void outputSetAllOrNone_data();
    void outputSetAllOrNone();
};

void TstOutputFile::targets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message");
    // Rows expecting success carry no message. Refused rows expect both check() and the write
    // error to contain the given text.
    QTest::newRow("new file") << QStringLiteral("new") << true << QString();
    QTest::newRow("earlier longer file, its mode kept") << QStringLiteral("file") << true << QString();
    // For the link rows the bytes must land in real.xls, and the target name must still be a link
    // afterwards.
    QTest::newRow("link to a file") << QStringLiteral("link") << true << QString();
    QTest::newRow("link to a link to a file") << QStringLiteral("link2") << true << QString();
    // The link's target is created, not the link replaced by a file.
    QTest::newRow("link to a file not there yet") << QStringLiteral("dangling") << true << QString();
    QTest::newRow("folder") << QStringLiteral("folder") << false << QStringLiteral("是一個資料夾");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << false << QStringLiteral("不是一般檔案");
    QTest::newRow("socket") << QStringLiteral("socket") << false << QStringLiteral("不是一般檔案");
    // A character device with major 1 and minor 7. It is made only when running as root; otherwise
    // the row is skipped.
    QTest::newRow("device node (c 1 7)")
        << QStringLiteral("device") << false << QStringLiteral("不是一般檔案");
    QTest::newRow("link to a FIFO") << QStringLiteral("linkfifo") << false << QStringLiteral("不是一般檔案");
    QTest::newRow("missing folder") << QStringLiteral("nofolder") << false << QStringLiteral("資料夾不存在");
    QTest::newRow("read-only file system")
        << QStringLiteral("rofs") << false << QStringLiteral("唯讀的檔案系統");
    QTest::newRow("read-only folder") << QStringLiteral("rodir") << false << QStringLiteral("沒有寫入權限");
    QTest::newRow("empty name") << QStringLiteral("empty") << false << QStringLiteral("沒有指定輸出檔名");
    // Made absolute, such a name would lose its slash and name a file.
    QTest::newRow("name ending in /, nothing there")
        << QStringLiteral("slash") << false << QStringLiteral("是一個資料夾");
    // A regular file exists under the name without the slash. The trailing slash still makes the
    // name a folder, and that file must not change.
    QTest::newRow("name ending in /, a file without it")
        << QStringLiteral("slashfile") << false << QStringLiteral("是一個資料夾");
}

void TstOutputFile::targets()
{
    QFETCH(QString, kind);
    QFETCH(bool, written);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    QString target = folder + QStringLiteral("/報表.xls");
    // realFile differs from target only in the link rows, where it is real.xls. In the slash rows
    // it is the name without the slash, whose state must stay unchanged.
    QString realFile = target; // where the new bytes must land
    // Every name allowed to remain in the folder at the end; the final strays() comparison expects
    // nothing besides these.
    QStringList names{QStringLiteral("報表.xls")};
    const QByteArray bytes("new bytes of the report\n");
    const QByteArray path = QFile::encodeName(target);

    if (kind == QLatin1String("file")) {
        // Twice the old text, longer than the new bytes, so a write that did not truncate would
        // leave an old tail. Mode 0640 is set here so the test can check that the replacement
        // keeps it.
        writeRaw(target, kOld + kOld);
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup));
    } else if (kind.startsWith(QLatin1String("link")) || kind == QLatin1String("dangling")) {
        realFile = folder + QStringLiteral("/real.xls");
        names.append(QStringLiteral("real.xls"));
        if (kind == QLatin1String("linkfifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(realFile).constData(), 0644), 0);
        else if (kind != QLatin1String("dangling"))
            writeRaw(realFile, kOld);
        if (kind == QLatin1String("link2")) {
            // The links are relative and resolve inside the temporary folder. link2 chains the
            // target to middle.xls and middle.xls to real.xls.
            QVERIFY(QFile::link(QStringLiteral("real.xls"), folder + QStringLiteral("/middle.xls")));
            names.append(QStringLiteral("middle.xls"));
            QVERIFY(QFile::link(QStringLiteral("middle.xls"), target));
        } else {
            QVERIFY(QFile::link(QStringLiteral("real.xls"), target));
        }
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(target));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    } else if (kind == QLatin1String("socket")) {
        QVERIFY(makeSocket(target));
    } else if (kind == QLatin1String("device")) {
        if (::geteuid() != 0)
            QSKIP("making a device node needs root");
        // Our own node for the zero device, in the temporary folder.
        QCOMPARE(::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    } else if (kind == QLatin1String("nofolder")) {
        // The parent folder is missing, so nothing may be created and names is empty.
        target = folder + QStringLiteral("/沒有這個資料夾/報表.xls");
        names.clear();
    } else if (kind == QLatin1String("rofs")) {
        QString why;
        // This row needs a small file system mounted over the folder. Where mounting is not
        // possible, the reason is printed and the row is skipped.
        if (!SmallTmpfs::mount(folder, 64, &why, true))
            QSKIP(qPrintable(why));
    } else if (kind == QLatin1String("rodir")) {
        if (::geteuid() == 0)
            QSKIP("folder permissions do not bind the superuser (the read-only file system row covers it)");
        writeRaw(target, kOld);
        // The folder stays readable and searchable but not writable: the existing file can be
        // reached, but no new entry can be made beside it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (kind == QLatin1String("empty")) {
        target.clear();
        names.clear();
    } else if (kind == QLatin1String("slash") || kind == QLatin1String("slashfile")) {
        if (kind == QLatin1String("slashfile"))
            writeRaw(target, kOld);
        else
            names.clear();
        realFile = target;
        // realFile keeps the name without the slash, so the later state check covers the file that
        // exists under it.
        target += QLatin1Char('/');
    }
    // The states are taken before the attempt, so a refused row can prove that neither the name
    // nor what it points at changed.
    const QByteArray before = stateOf(target);
    const QByteArray realBefore = stateOf(realFile);
    // Zero-initialised, because stat fails for rows where realFile does not exist. Only the file
    // row reads it.
    struct stat oldSt
    {
    };
    ::stat(QFile::encodeName(realFile).constData(), &oldSt);

    // The check made before a run's work gives the same verdict.
    QString checked;
    // For every row, check() must give the same verdict as the write that follows.
    QCOMPARE(OutputFile::check(target, &checked), written);
    QVERIFY2(written || checked.contains(message), qPrintable(checked));

    QString error;
    const bool ok = writeOutputFile(target, bytes, &error);
    // Write permission is restored, and the mount removed, right after the write and before any
    // comparison can return early, so the temporary folder can still be removed.
    if (kind == QLatin1String("rodir"))
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (kind == QLatin1String("rofs"))
        SmallTmpfs::unmount(folder);
    QCOMPARE(ok, written);
    if (written) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(readAll(realFile), bytes);
        if (realFile != target)
            QVERIFY(QFileInfo(target).isSymLink());
        if (kind == QLatin1String("file")) {
            struct stat st
            {
            };
            QCOMPARE(::stat(path.constData(), &st), 0);
            // Only the permission bits, including setuid, setgid and sticky, are compared; the
            // file type and inode may differ after replacement.
            QCOMPARE(st.st_mode & 07777, oldSt.st_mode & 07777);
        }
    } else {
        QVERIFY2(error.contains(message), qPrintable(error));
        // The empty-name row has no path for the message to contain.
        if (!target.isEmpty())
            QVERIFY2(error.contains(target), qPrintable(error));
        QCOMPARE(stateOf(target), before);
        QCOMPARE(stateOf(realFile), realBefore);
    }
    // After unmounting, the rofs row's folder no longer shows what was on the mount.
    if (kind != QLatin1String("rofs"))
        QCOMPARE(SmallTmpfs::strays(folder, names), QStringList());
}

void TstOutputFile::fullDisk_data()
{
    QTest::addColumn<int>("freeKiB");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("written");
    QTest::newRow("no block free, a small file") << 0 << 100 << false;
    // The workbook of the report: its first 8 KiB fit, the rest does not.
    QTest::newRow("8 KiB free, a 10,752-byte file") << 8 << 10752 << false;
    // Too large for the write to succeed at all, so write() itself must return -1, as checked
    // below.
    QTest::newRow("8 KiB free, a file larger than any buffer") << 8 << 300000 << false;
    QTest::newRow("room enough") << 64 << 10752 << true;
}

void TstOutputFile::fullDisk()
{
    QFETCH(int, freeKiB);
    QFETCH(int, size);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QString why;
    // A 512 KiB file system, so filling it to a few KiB is quick. Where it cannot be mounted, the
    // row is skipped.
    if (!SmallTmpfs::mount(dir.path(), 512, &why))
        QSKIP(qPrintable(why));
    const QString target = dir.path() + QStringLiteral("/report.xls");
    writeRaw(target, kOld);
    // fill is given the bytes to leave free: freeKiB times 1024.
    QVERIFY(SmallTmpfs::fill(dir.path(), freeKiB * 1024));

    QByteArray bytes(size, 'n');
    // The bytes go through device() into a pending copy, and the target changes only when commit()
    // succeeds.
    OutputFile out(target);
    QVERIFY(out.open());
    // A write that already fails says so at once.
    const qint64 wrote = out.device()->write(bytes);
    if (size > 100000)
        QCOMPARE(wrote, -1);
    const bool committed = out.commit();
    // The error, the contents and any stray names are all taken before unmounting, since the files
    // go away with the mount.
    const QString error = out.errorString();
    const QByteArray after = readAll(target);
    const QStringList strays = SmallTmpfs::strays(dir.path(), {QStringLiteral("report.xls")});
    SmallTmpfs::unmount(dir.path());

    QCOMPARE(committed, written);
    QCOMPARE(strays, QStringList());
    if (written) {
        QCOMPARE(after, bytes);
    } else {
        // A failed commit leaves the earlier file whole, and the error names the target.
        QCOMPARE(after, kOld);
        QVERIFY2(error.contains(QStringLiteral("磁碟空間不足")), qPrintable(error));
        QVERIFY2(error.contains(target), qPrintable(error));
    }
}

void TstOutputFile::fileSizeLimit()
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/report.csv");
    writeRaw(target, kOld);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit low = old;
    // A soft limit of 8192 bytes, below the 20,000 written. SIGXFSZ is ignored, so going over the
    // limit makes the write fail instead of ending the test process.
    low.rlim_cur = 8192;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
    QString error;
    const bool ok = writeOutputFile(target, QByteArray(20000, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!ok);
    QVERIFY2(error.contains(QStringLiteral("超過檔案大小上限")), qPrintable(error));
    QCOMPARE(readAll(target), kOld);
    QCOMPARE(SmallTmpfs::strays(dir.path(), {QStringLiteral("report.csv")}), QStringList());
}

void TstOutputFile::writersOfTheSameFile()
{
    // Interleaved as two runs at once would be: each file is whole, the last
    // one committed wins, and one never committed leaves no trace.
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/report.pdf");
    writeRaw(target, kOld);
    // Each writer keeps its own pending copy, so none of them sees the others' bytes.
    OutputFile first(target);
    OutputFile second(target);
    QVERIFY(first.open());
    QVERIFY(second.open());
    {
        OutputFile abandoned(target);
        QVERIFY(abandoned.open());
        // abandoned goes out of scope without commit(), and no trace of its 5000 bytes may remain.
        abandoned.device()->write(QByteArray(5000, 'c'));
    }
    first.device()->write(QByteArray(70000, 'a'));
    second.device()->write(QByteArray(30000, 'b'));
    QCOMPARE(readAll(target), kOld);
    // second commits before first, so the final file is first's full 70,000 bytes, not a mix of
    // the two.
    QVERIFY(second.commit());
    QCOMPARE(readAll(target), QByteArray(30000, 'b'));
    QVERIFY(first.commit());
    QCOMPARE(readAll(target), QByteArray(70000, 'a'));
    QCOMPARE(SmallTmpfs::strays(dir.path(), {QStringLiteral("report.pdf")}), QStringList());
}

void TstOutputFile::outputSetAllOrNone_data()
{
    QTest::addColumn<QString>("end"); // how the set ends
    QTest::newRow("committed") << QStringLiteral("commit");
    QTest::newRow("ended without commit") << QStringLiteral("abandon");
    // The second target is replaced by a folder after both writes but before the set commits.
    QTest::newRow("second target became a folder") << QStringLiteral("folder");
}

void TstOutputFile::outputSetAllOrNone()
{
    QFETCH(QString, end);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.path() + QStringLiteral("/a.pdf");
    const QString second = dir.path() + QStringLiteral("/a.csv");
    writeRaw(first, kOld);
    writeRaw(second, kOld);
    const QByteArray bytes("new bytes\n");
    bool committed = false;
    QString error;
    {
        // While set is in scope, writeOutputFile() only prepares each file. The files take their
        // place on set.commit(), and leaving the scope without commit discards them.
        OutputSet set;
        QVERIFY(writeOutputFile(first, bytes, &error));
        QVERIFY(writeOutputFile(second, bytes, &error));
        // Written, not yet in place.
        QCOMPARE(readAll(first), kOld);
        QCOMPARE(readAll(second), kOld);
        if (end == QLatin1String("folder")) {
            QVERIFY(QFile::remove(second));
            QVERIFY(QDir().mkdir(second));
        }
        // The abandon row never commits, so the set ends by going out of scope.
        if (end != QLatin1String("abandon"))
            committed = set.commit(&error);
    }
    QCOMPARE(committed, end == QLatin1String("commit"));
    if (committed) {
        QCOMPARE(readAll(first), bytes);
        QCOMPARE(readAll(second), bytes);
    } else {
        // Every name is looked at before the first rename.
        QCOMPARE(readAll(first), kOld);
        // The refusal names the folder problem. a.csv is now a folder, so its contents are not
        // compared.
        if (end == QLatin1String("folder"))
            QVERIFY2(error.contains(QStringLiteral("是一個資料夾")), qPrintable(error));
        else
            QCOMPARE(readAll(second), kOld);
    }
    // Whatever the ending, no temporary file may be left beside the two targets.
    QCOMPARE(SmallTmpfs::strays(dir.path(), {QStringLiteral("a.pdf"), QStringLiteral("a.csv")}),
             QStringList());
}

QTEST_GUILESS_MAIN(TstOutputFile)
#include "tst_outputfile.moc"
