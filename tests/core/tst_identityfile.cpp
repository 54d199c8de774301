// The identity file as hof-identity writes it and the program reads it back:
// values kept exactly, the file private to its owner, and what is refused.
#include "foundation/IdentityFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace hof;

class tst_IdentityFile : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a MenuConnect value with characters that carry meaning in a key=value line:
    // semicolons and equals signs inside the value, quotes around the whole value, and non-ASCII
    // text. The value must come back character for character.
    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QString>("menuConnect");
        QTest::newRow("semicolons and equals signs")
            << QStringLiteral("Provider=PostgreSQL;Server=db;Database=menu;User ID=hof;Password=\"a;b=c\"");
        QTest::newRow("a value in quotes of its own")
            << QStringLiteral("\"Provider=SQLite;Data Source=/m.db\"");
        QTest::newRow("Chinese text") << QStringLiteral("Provider=SQLite;Data Source=/資料/主選單.db");
    }
    void writtenValuesReadBack()
    {
        QFETCH(QString, menuConnect);
        QTemporaryDir dir;
        // The sub folder does not exist in the fresh temporary folder, so a successful write also
        // shows that write() makes the missing parent folder.
        const QString file = dir.path() + QStringLiteral("/sub/identity.ini");
        IdentityFile written;
        written.user = QStringLiteral("店員01");
        written.group = QStringLiteral("STORE");
        written.application = QStringLiteral("ZM");
        written.menuConnect = menuConnect;
        QString why;
        QVERIFY2(IdentityFile::write(written, &why, file), qPrintable(why));

        struct stat st;
        // The permission bits, masked to 0777, must be exactly 0600: read and write for the owner,
        // nothing for group or others.
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));

        // load() reads back the file just written. When isRead() is false, the reason is in why,
        // which the failure message prints.
        const IdentityFile read = IdentityFile::load(file);
        QVERIFY2(read.isRead(), qPrintable(read.why));
        QCOMPARE(read.user, written.user);
        QCOMPARE(read.group, written.group);
        QCOMPARE(read.application, written.application);
        QCOMPARE(read.menuConnect, menuConnect);
    }

    void unwritableValuesAreRefused()
    {
        QTemporaryDir dir;
        IdentityFile identity;
        // Written as is, the newline would start a second line that sets MenuConnect. write() must
        // instead refuse the whole identity, name the field with a "User:" prefix, and leave no
        // file behind.
        identity.user = QStringLiteral("A\nMenuConnect=evil");
        QString why;
        QVERIFY(!IdentityFile::write(identity, &why, dir.path() + QStringLiteral("/identity.ini")));
        QVERIFY2(why.startsWith(QStringLiteral("User:")), qPrintable(why));
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/identity.ini")));
    }

    // No file is no identity; a file in the way that is not a private
    // regular file is a refusal naming it.
    void absentAndRefused()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/identity.ini");
        // With nothing at the path, the state is Absent, not Refused.
        QCOMPARE(IdentityFile::load(file).state, IdentityFile::State::Absent);

        // A symlink to a file that does not exist: the name is there but leads nowhere, and the
        // refusal must contain the path.
        QVERIFY(QFile::link(dir.path() + QStringLiteral("/gone.ini"), file));
        IdentityFile dangling = IdentityFile::load(file);
        QCOMPARE(dangling.state, IdentityFile::State::Refused);
        QVERIFY2(dangling.why.contains(file), qPrintable(dangling.why));
        // Removing the link frees the name for the FIFO case that follows.
        QVERIFY(QFile::remove(file));

        // The FIFO has owner-only mode, so only its file type can cause the refusal checked below.
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        const IdentityFile fifo = IdentityFile::load(file);
        QCOMPARE(fifo.state, IdentityFile::State::Refused);
        QVERIFY2(fifo.why.contains(QStringLiteral("不是一般檔案")), qPrintable(fifo.why));
    }
};

QTEST_GUILESS_MAIN(tst_IdentityFile)
#include "tst_identityfile.moc"
