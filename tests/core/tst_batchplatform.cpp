// A batch run started from a desktop session's environment (cron, ssh)
// names a window system that is not there; it must run all the same. And
// a run loads what its outputs need, not every library the program can use.
#include "BatchInstall.h"
#include "BatchInstallation.h"
#include "SampleXlsTemplate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

using namespace hof;
using namespace hof::test;

// Runs the report program in child processes and checks what it needs from the system it runs on.
// One test removes DISPLAY and WAYLAND_DISPLAY, then names a window system through QT_QPA_PLATFORM
// or through Qt options placed before the report arguments. It requires exit 0, a non-empty CSV,
// no platform-plugin complaint and no core file. The other test sets glibc's LD_DEBUG=files so the
// loader logs each library it opens, and requires each of three late libraries in that log exactly
// when the row lists it. Both tests share the installation made in initTestCase and clear its work
// folder on each row.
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

    // The rows give a plain name, a misspelt one, a semicolon list, -platform and --platform given
    // first, -platform against an offscreen setting, and a plugin path that does not exist; an
    // empty platform removes the variable instead.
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
        // Both display variables go, as in a cron or ssh session, so no window system can be
        // reached whatever platform is named.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (platform.isEmpty())
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // Cleared and remade on each row so the size check below sees only this run's CSV.
        const QString work = m_install->root() + QStringLiteral("/work");
        QDir(work).removeRecursively();
        QVERIFY(QDir().mkpath(work));
        const QString csv = work + QStringLiteral("/day.csv");
        // Qt's options go first, where a desktop launcher puts them.
        const BatchInstall::Run r =
            m_install->run(qtArgs + m_install->reportArgs({QStringLiteral("--csv"), csv}), env, 60000);
        QVERIFY2(r.finished, "the run ended");
        QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        // Checked besides the exit code, so a run that completes after complaining about a
        // platform plugin still fails.
        QVERIFY2(!r.err.contains(QStringLiteral("platform plugin")), qPrintable(r.err));
        QVERIFY2(QFile(csv).size() > 0, qPrintable(csv));
        // No core file where the run started either.
        QCOMPARE(QDir(m_install->root()).entryList({QStringLiteral("core*")}, QDir::Files), QStringList());
    }

    void loadsALibraryOnlyForTheFilesThatNeedIt_data()
    {
        // Option and file alternate, as --csv day.csv, so the odd indexes hold file names.
        QTest::addColumn<QStringList>("outputs"); // each FILE a name in the run's folder
        QTest::addColumn<bool>("sample");         // a Report.xls beside the program
        QTest::addColumn<QStringList>("loaded");
        const QString pq = QStringLiteral(HOF_LIBPQ_LIBRARY);
        const QString gsf = QStringLiteral(HOF_GSF_LIBRARY);
        const QString xlsx = QStringLiteral(HOF_XLSXWRITER_LIBRARY);
        // CSV, PDF and XLS without a Report.xls need none of the three libraries; .xlsx needs
        // libxlsxwriter; .xls on a Report.xls template needs libgsf.
        QTest::newRow("csv, pdf and xls")
            << QStringList{QStringLiteral("--csv"),   QStringLiteral("day.csv"), QStringLiteral("--pdf"),
                           QStringLiteral("day.pdf"), QStringLiteral("--xls"),   QStringLiteral("day.xls")}
            << false << QStringList();
        QTest::newRow("xlsx") << QStringList{QStringLiteral("--xlsx"), QStringLiteral("day.xlsx")} << false
                              << QStringList{xlsx};
        QTest::newRow("xls on Report.xls")
            << QStringList{QStringLiteral("--xls"), QStringLiteral("day.xls")} << true << QStringList{gsf};
    }
    void loadsALibraryOnlyForTheFilesThatNeedIt()
    {
        // The PostgreSQL client, libgsf and libxlsxwriter bring over thirty
        // libraries of their own, which a run on SQLite writing the usual
        // files does not pay to load.
        QFETCH(QStringList, outputs);
        QFETCH(bool, sample);
        QFETCH(QStringList, loaded);
        const QString work = m_install->root() + QStringLiteral("/work");
        QDir(work).removeRecursively();
        QVERIFY(QDir().mkpath(work));
        const QString templateFile = m_install->root() + QStringLiteral("/BIN/Report.xls");
        // Removes any Report.xls an earlier row left, so only rows with sample set have one.
        QFile::remove(templateFile);
        if (sample)
            SampleXlsTemplate::write(templateFile);
        // Turns each odd entry into a path in the work folder, so day.csv becomes work/day.csv.
        for (qsizetype i = 1; i < outputs.size(); i += 2)
            outputs[i] = work + QLatin1Char('/') + outputs[i];

        QProcessEnvironment env = m_install->environment();
        // glibc's loader writes its log to LD_DEBUG_OUTPUT with the process id appended to the
        // name, hence the loader.* pattern read below.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), work + QStringLiteral("/loader"));
        const BatchInstall::Run r = m_install->run(m_install->reportArgs(outputs), env, 60000);
        // Removed before any check can fail, so a failing row never leaves the template to the
        // rows after it.
        QFile::remove(templateFile);
        QVERIFY2(r.finished && r.exitCode == 0,
                 qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        for (qsizetype i = 1; i < outputs.size(); i += 2)
            QVERIFY2(QFile(outputs[i]).size() > 0, qPrintable(outputs[i]));

        // The loader's account of the run: "file=NAME [0];  ..." per library.
        QString account;
        QDirIterator it(work, {QStringLiteral("loader.*")}, QDir::Files);
        while (it.hasNext())
            account += BatchInstallation::readText(it.next());
        // Every row expects libQt6Gui in the log, so its absence means no log was read and the
        // checks below would prove nothing.
        QVERIFY2(account.contains(QStringLiteral("file=libQt6Gui")), "the loader's account was written");
        const QStringList late{QStringLiteral(HOF_LIBPQ_LIBRARY), QStringLiteral(HOF_GSF_LIBRARY),
                               QStringLiteral(HOF_XLSXWRITER_LIBRARY)};
        for (const QString &library : late) {
            // The trailing space matches the whole name followed by the loader's next field, not a
            // longer name that begins with it.
            const bool wasLoaded = account.contains(QStringLiteral("file=") + library + QLatin1Char(' '));
            QVERIFY2(wasLoaded == loaded.contains(library),
                     qPrintable(library + (wasLoaded ? QStringLiteral(" was loaded")
                                                     : QStringLiteral(" was not loaded"))));
        }
    }
};

QTEST_GUILESS_MAIN(tst_BatchPlatform)
#include "tst_batchplatform.moc"
