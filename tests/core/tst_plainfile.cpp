// Files the program reads may have been replaced by FIFOs, devices or huge
// files by whoever can write the configuration or the chain database.
#include "foundation/PlainFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace hof;

// Each test works inside one temporary folder that lives as long as the test object, so files made
// by one row can still be there for the next row.
class tst_PlainFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Creates or truncates the file, writes the bytes, then applies the permissions. The
    // permissions are set only after writing, so a read-only mode never stops the write.
    void write(const QString &file, const QByteArray &bytes, QFile::Permissions perms)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QVERIFY(f.setPermissions(perms));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Every special file is refused at once: none of them may block.
    void specialFilesAreRefusedWithoutBlocking_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("character device") << QStringLiteral("device");
        QTest::newRow("directory") << QStringLiteral("dir");
        QTest::newRow("link to a fifo") << QStringLiteral("link");
    }
    // A fifo opened for reading waits for a writer, so any call that opened one would hang. The
    // 5000 ms bound on the timer catches that. Each call must refuse the file and give no value.
    void specialFilesAreRefusedWithoutBlocking()
    {
        QFETCH(QString, kind);
        const QString name = m_dir.filePath(kind);
        const QByteArray native = QFile::encodeName(name);
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        } else if (kind == QLatin1String("device")) {
            // A node of our own in the temporary folder, like /dev/zero.
            if (::mknod(native.constData(), S_IFCHR | 0644, makedev(1, 5)) != 0)
                QSKIP("mknod needs root");
        } else if (kind == QLatin1String("dir")) {
            QVERIFY(QDir().mkpath(name));
        } else {
            // The fifo is made beside the link under a ".target" name, so the link points to a
            // real fifo.
            const QString fifo = name + QStringLiteral(".target");
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
            QVERIFY(QFile::link(fifo, name));
        }
        QElapsedTimer timer;
        timer.start();
        QString why;
        QVERIFY(!PlainFile::isRegular(name));
        // A refusal must give a reason through the optional out-parameter, not only an empty
        // result.
        QVERIFY(!PlainFile::read(name, 1024, &why).has_value());
        QVERIFY2(!why.isEmpty(), "a reason is given");
        QVERIFY(!PlainFile::readSecret(name, &why).has_value());
        QVERIFY2(timer.elapsed() < 5000, "returns at once");
    }

    // The size limit is inclusive: 100 bytes pass with a limit of 100 but fail with 99, and the
    // refusal names the file as oversized. A missing file and an empty path both give no value.
    void regularFilesAreReadWithinTheirSize()
    {
        const QString file = path("logo.png");
        write(file, QByteArray(100, 'x'), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        QCOMPARE(PlainFile::read(file, 100).value_or(QByteArray()), QByteArray(100, 'x'));
        QString why;
        QVERIFY(!PlainFile::read(file, 99, &why).has_value());
        QVERIFY2(why.contains(QStringLiteral("過大")), qPrintable(why));
        QVERIFY(!PlainFile::read(path("missing"), 100).has_value());
        QVERIFY(!PlainFile::read(QString(), 100).has_value());
        QVERIFY(PlainFile::read(path("logo.png"), 100)->size() == 100);
    }

    void secretsOnlyFromOwnerOnlyFiles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0600") << 0600 << true;
        QTest::newRow("0400") << 0400 << true;
        QTest::newRow("0640") << 0640 << false;
        QTest::newRow("0604") << 0604 << false;
        QTest::newRow("0620 group may write") << 0620 << false;
    }
    // readSecret takes only files with no group or other permission bits. So 0600 and 0400 pass,
    // while 0640, 0604 and 0620 fail with a reason telling the user to run chmod 600.
    void secretsOnlyFromOwnerOnlyFiles()
    {
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        const QString file = path("connect.txt");
        // Starts each row from a fresh file.
        QFile::remove(file);
        write(file, "Provider=SQLite;Data Source=/x.db\n", QFile::ReadOwner | QFile::WriteOwner);
        // chmod applies the row's exact mode after write has left the file owner read/write.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
        QString why;
        const std::optional<QByteArray> text = PlainFile::readSecret(file, &why);
        QCOMPARE(text.has_value(), accepted);
        if (!accepted)
            QVERIFY2(why.contains(QStringLiteral("chmod 600")), qPrintable(why));
        // Restores owner read/write so the next row's write can open the file again; the 0400 row
        // would otherwise leave it read-only.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
};

QTEST_GUILESS_MAIN(tst_PlainFile)
#include "tst_plainfile.moc"
