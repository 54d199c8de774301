// The window program started from the desktop menu, without the suite's
// menu program: the real executable, offscreen, with the user's identity
// file. Each start must get past the rights check to the main window's
// lists, however often it is started, and leave the identity file as it was.
#include "ProgramCopy.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace hof::test;

class tst_IdentityStart : public QObject
{
    Q_OBJECT

private slots:
    void startsEveryTime()
    {
        ProgramCopy copy;
        QVERIFY(copy.valid());
        copy.writeIdentity(QStringLiteral("User=T01\nGroup=G1\nApplication=ZM\nMenuConnect=") +
                           copy.menuConnection());
        const QByteArray identity = TestInstall::readFile(copy.identityFile());
        const QString trace = copy.root() + QStringLiteral("/trace.sql");

        for (int start = 1; start <= 2; ++start) {
            QFile::remove(trace);
            QProcessEnvironment env = copy.environment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("HOF_SQL_TRACE"), trace);
            // A desktop session has its own runtime folder, where the
            // single-instance lock lies.
            QVERIFY(QDir().mkpath(copy.root() + QStringLiteral("/run")));
            QFile::setPermissions(copy.root() + QStringLiteral("/run"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), copy.root() + QStringLiteral("/run"));
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(copy.home());
            p.start(copy.program(), QStringList());
            QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));

            // The main window's load step reads the category list only once
            // the rights check has let the user in; a refused start stops in
            // its message box before that (or ends).
            QElapsedTimer t;
            t.start();
            QString statements;
            while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
                statements = QString::fromUtf8(TestInstall::readFile(trace));
                if (statements.contains(QStringLiteral("From MenuType")))
                    break;
                p.waitForFinished(100);
            }
            const bool running = p.state() == QProcess::Running;
            p.terminate();
            if (!p.waitForFinished(10000)) {
                p.kill();
                p.waitForFinished();
            }
            const QString err = QString::fromLocal8Bit(p.readAllStandardError());
            QVERIFY2(running, qPrintable(QStringLiteral("start %1 ended: %2").arg(start).arg(err)));
            QVERIFY2(
                statements.contains(QStringLiteral("ID_Right")) &&
                    statements.contains(QStringLiteral("From MenuType")),
                qPrintable(
                    QStringLiteral("start %1, statements:\n%2\nstderr: %3").arg(start).arg(statements, err)));
            QVERIFY2(statements.indexOf(QStringLiteral("ID_Right")) <
                         statements.indexOf(QStringLiteral("From MenuType")),
                     qPrintable(statements));
            QCOMPARE(TestInstall::readFile(copy.identityFile()), identity);
        }
    }
};

QTEST_GUILESS_MAIN(tst_IdentityStart)
#include "tst_identitystart.moc"
