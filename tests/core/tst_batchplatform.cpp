// A batch run started from a desktop session's environment (cron, ssh)
// names a window system that is not there; it must run all the same.
#include "BatchInstall.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace hof;
using namespace hof::test;

class tst_BatchPlatform : public QObject
{
    Q_OBJECT

    std::unique_ptr<BatchInstall> m_install;

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<BatchInstall>();
        QVERIFY2(m_install->error().isEmpty(), qPrintable(m_install->error()));
    }

    void runsWithoutDisplayWhateverThePlatform_data()
    {
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, or unset when empty
        QTest::addColumn<QStringList>("qtArgs");
        QTest::newRow("QT_QPA_PLATFORM=xcb") << QStringLiteral("xcb") << QStringList();
        QTest::newRow("QT_QPA_PLATFORM=wayland") << QStringLiteral("wayland") << QStringList();
        QTest::newRow("QT_QPA_PLATFORM misspelt") << QStringLiteral("xbc") << QStringList();
        QTest::newRow("QT_QPA_PLATFORM list") << QStringLiteral("wayland;xcb") << QStringList();
        QTest::newRow("-platform xcb first")
            << QString() << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")};
        QTest::newRow("--platform wayland")
            << QString() << QStringList{QStringLiteral("--platform"), QStringLiteral("wayland")};
        QTest::newRow("-platform over QT_QPA_PLATFORM=offscreen")
            << QStringLiteral("offscreen") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")};
        QTest::newRow("-platformpluginpath elsewhere")
            << QStringLiteral("xcb")
            << QStringList{QStringLiteral("-platformpluginpath"), QStringLiteral("/nowhere")};
    }
    void runsWithoutDisplayWhateverThePlatform()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, qtArgs);
        QProcessEnvironment env = m_install->environment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (platform.isEmpty())
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        const QString work = m_install->root() + QStringLiteral("/work");
        QDir(work).removeRecursively();
        QVERIFY(QDir().mkpath(work));
        const QString csv = work + QStringLiteral("/day.csv");
        // Qt's options go first, where a desktop launcher puts them.
        const BatchInstall::Run r =
            m_install->run(qtArgs + m_install->reportArgs({QStringLiteral("--csv"), csv}), env, 60000);
        QVERIFY2(r.finished, "the run ended");
        QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(!r.err.contains(QStringLiteral("platform plugin")), qPrintable(r.err));
        QVERIFY2(QFile(csv).size() > 0, qPrintable(csv));
        // No core file where the run started either.
        QCOMPARE(QDir(m_install->root()).entryList({QStringLiteral("core*")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_BatchPlatform)
#include "tst_batchplatform.moc"
