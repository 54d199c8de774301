// The files a batch run writes: all of them or none, never a file under a
// name that names a folder, no half-written hidden file when the run is
// stopped by a signal.
#include "BatchInstall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace hof;
using namespace hof::test;

namespace {

// Drives the report program through BatchInstall in child processes and inspects the output folder
// afterwards. Each test first fills its target files with kEarlier and snapshots the folder's
// sorted names with namesIn. After the run it compares both. An unchanged kEarlier body and an
// unchanged name list mean nothing was written, replaced or left behind, while a body different
// from kEarlier means the file was rewritten. m_install is built once in initTestCase, and each
// test starts from a folder that freshFolder empties. The signal test builds its own larger
// installation once.
const QByteArray kEarlier("an earlier report the user keeps\n");

// Truncates, so a file already present ends up with exactly these bytes; a failed open or short
// write is recorded as a failure of the current row.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as a marker text that never equals kEarlier, so a removed
    // target fails the comparisons instead of passing as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// The names in a folder, hidden ones included.
QStringList namesIn(const QString &folder)
{
    // Hidden and system entries are listed so a leftover dot-named temporary or a device node
    // shows up; sorting makes two listings comparable with QCOMPARE.
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

class tst_BatchOutputs : public QObject
{
    Q_OBJECT

    std::unique_ptr<BatchInstall> m_install;
    QString m_folder;

    // Removes whatever an earlier row left under the install root and makes the folder again,
    // empty; returns an empty string when it cannot be made, which every caller checks before
    // building paths on it.
    QString freshFolder(const QString &name)
    {
        const QString folder = m_install->root() + QLatin1Char('/') + name;
        QDir(folder).removeRecursively();
        if (!QDir().mkpath(folder))
            return QString();
        return folder;
    }

private slots:
    // A non-empty error() here stops the whole test case, since every test except the signal one
    // runs this installation.
    void initTestCase()
    {
        m_install = std::make_unique<BatchInstall>();
        QVERIFY2(m_install->error().isEmpty(), qPrintable(m_install->error()));
    }

    // In each row --pdf and --csv name files already holding kEarlier, and the third output fails
    // in its own way; the run must exit 1 with the row's message and leave both files alone.
    void failedRunLeavesEveryEarlierFile_data()
    {
        QTest::addColumn<QString>("option"); // the third output, which fails
        QTest::addColumn<QString>("place");  // what stands under its name
        QTest::addColumn<QString>("message");
        QTest::newRow("--xls names a folder")
            << QStringLiteral("--xls") << QStringLiteral("folder") << QStringLiteral("是一個資料夾");
        QTest::newRow("--xlsx names a device node")
            << QStringLiteral("--xlsx") << QStringLiteral("device") << QStringLiteral("不是一般檔案");
        QTest::newRow("--xlsx in a folder that is not there")
            << QStringLiteral("--xlsx") << QStringLiteral("nofolder") << QStringLiteral("資料夾不存在");
        // Found only while writing, after the PDF and the CSV were written.
        QTest::newRow("--xls from a damaged Report.xls")
            << QStringLiteral("--xls") << QStringLiteral("template") << QStringLiteral("Report.xls 無法使用");
    }
    void failedRunLeavesEveryEarlierFile()
    {
        QFETCH(QString, option);
        QFETCH(QString, place);
        QFETCH(QString, message);
        const QString folder = freshFolder(QStringLiteral("allornone"));
        QVERIFY(!folder.isEmpty());
        const QString pdf = folder + QStringLiteral("/a.pdf");
        const QString csv = folder + QStringLiteral("/a.csv");
        // The option without its two dashes gives the extension, so --xls becomes folder/a.xls.
        QString third = folder + QStringLiteral("/a.") + option.mid(2);
        writeFile(pdf, kEarlier);
        writeFile(csv, kEarlier);
        const QString templateFile = m_install->root() + QStringLiteral("/BIN/Report.xls");
        // Set up before any QSKIP or failing check, so the Report.xls the template row writes is
        // removed on every way out and cannot affect later rows.
        auto removeTemplate = qScopeGuard([&] { QFile::remove(templateFile); });
        if (place == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(third));
        } else if (place == QLatin1String("device")) {
            // Making a character device node needs root, so the row is skipped for other users
            // rather than failed.
            if (::geteuid() != 0)
                QSKIP("making a device node needs root");
            // Our own node of the zero device, in the test's folder.
            QCOMPARE(::mknod(QFile::encodeName(third).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
        } else if (place == QLatin1String("nofolder")) {
            // The missing subfolder is only named, never created.
            third = folder + QStringLiteral("/missing/a.xlsx");
        } else if (place == QLatin1String("template")) {
            writeFile(templateFile, QByteArray(3000, '\x5a'));
        }
        // Taken after setup, so a folder or device node made for the third output is part of the
        // expected listing.
        const QStringList before = namesIn(folder);

        const BatchInstall::Run r = m_install->run(m_install->reportArgs(
            {QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv, option, third}));
        QVERIFY2(r.finished, "the run ended");
        // Exit 1 for a failed output, set apart from the 2 that nameEndingInSlashIsAUsageError
        // expects for a usage error.
        QVERIFY2(r.exitCode == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(readFile(pdf), kEarlier);
        QCOMPARE(readFile(csv), kEarlier);
        // Equal listings mean no new file and no leftover temporary, and that whatever stood under
        // the third output's name is still there.
        QCOMPARE(namesIn(folder), before);
    }

    void allOutputsOfARunThatWorked()
    {
        const QString folder = freshFolder(QStringLiteral("all"));
        QVERIFY(!folder.isEmpty());
        QStringList args;
        for (const char *option : {"--pdf", "--csv", "--xls", "--xlsx"}) {
            // option + 2 skips the two dashes, so --xlsx gives a.xlsx.
            const QString file = folder + QStringLiteral("/a.") + QString::fromLatin1(option + 2);
            writeFile(file, kEarlier);
            args << QString::fromLatin1(option) << file;
        }
        const BatchInstall::Run r = m_install->run(m_install->reportArgs(args));
        QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        // Exactly the four targets; a temporary left beside them would add a dot-named entry.
        QCOMPARE(namesIn(folder), (QStringList{QStringLiteral("a.csv"), QStringLiteral("a.pdf"),
                                               QStringLiteral("a.xls"), QStringLiteral("a.xlsx")}));
        // Every target began as kEarlier, so a differing body shows that the run replaced each
        // one.
        for (const QString &name : namesIn(folder))
            QVERIFY2(readFile(folder + QLatin1Char('/') + name) != kEarlier, qPrintable(name));
    }

    // A name ending in a slash is tried in five forms: a new name, a missing folder, an existing
    // folder, the --csv=NAME form and an existing file's name. Each must be refused with exit 2
    // before anything is written.
    void nameEndingInSlashIsAUsageError_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("name"); // relative to the run's folder
        QTest::newRow("--xlsx out.xlsx/") << QStringLiteral("--xlsx") << QStringLiteral("out.xlsx/");
        QTest::newRow("--xls folder not there/") << QStringLiteral("--xls") << QStringLiteral("nodir/");
        QTest::newRow("--pdf existing folder/") << QStringLiteral("--pdf") << QStringLiteral("sub/");
        QTest::newRow("--csv=out.csv/") << QStringLiteral("--csv=") << QStringLiteral("out.csv/");
        QTest::newRow("--pdf a file's name/") << QStringLiteral("--pdf") << QStringLiteral("kept.pdf/");
    }
    void nameEndingInSlashIsAUsageError()
    {
        QFETCH(QString, option);
        QFETCH(QString, name);
        const QString folder = freshFolder(QStringLiteral("slash"));
        QVERIFY(!folder.isEmpty());
        QVERIFY(QDir().mkdir(folder + QStringLiteral("/sub")));
        writeFile(folder + QStringLiteral("/kept.pdf"), kEarlier);
        const QStringList before = namesIn(folder);
        // An option ending in '=' is joined with its name into one argument, as --csv=out.csv/;
        // the other options take the name as a separate argument.
        const QStringList given =
            option.endsWith(QLatin1Char('=')) ? QStringList{option + name} : QStringList{option, name};
        // Started directly on a QProcess so the working directory can be the row's folder, which
        // the relative names resolve against.
        QProcess p;
        p.setWorkingDirectory(folder);
        p.setProcessEnvironment(m_install->environment());
        p.start(m_install->program(), m_install->reportArgs(given));
        const BatchInstall::Run r = BatchInstall::finish(p, 60000);
        QVERIFY2(r.exitCode == 2, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(QStringLiteral("names a folder")), qPrintable(r.err));
        // Unchanged listings of the folder and of sub show that no output was made under any name,
        // and kept.pdf keeps its bytes.
        QCOMPARE(namesIn(folder), before);
        QCOMPARE(namesIn(folder + QStringLiteral("/sub")), QStringList());
        QCOMPARE(readFile(folder + QStringLiteral("/kept.pdf")), kEarlier);
    }

    void signalDuringAWriteLeavesNoTemporaryFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("TERM") << int(SIGTERM);
        QTest::newRow("INT") << int(SIGINT);
        QTest::newRow("HUP") << int(SIGHUP);
    }
    void signalDuringAWriteLeavesNoTemporaryFile()
    {
        QFETCH(int, signal);
        // A chain whose store-period PDF takes a while to write.
        static std::unique_ptr<BatchInstall> big;
        if (!big) {
            DemoChainOptions o = BatchInstall::smallChain();
            o.stores = 30;
            o.items = 240;
            big = std::make_unique<BatchInstall>(o);
        }
        QVERIFY2(big->error().isEmpty(), qPrintable(big->error()));
        const QString folder = big->root() + QStringLiteral("/signal");
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString pdf = folder + QStringLiteral("/r.pdf");
        writeFile(pdf, kEarlier);

        QProcess p;
        big->start(p, big->reportArgs({QStringLiteral("--pdf"), pdf}, QStringLiteral("store-period")),
                   big->environment());
        QVERIFY(p.waitForStarted());
        // The temporary file appears beside the target when the writing
        // starts, and grows.
        QElapsedTimer timer;
        timer.start();
        QString temporary;
        // Scans every 2 ms for up to 60000 ms and stops early once the child is no longer running.
        // A non-empty .r.pdf.* entry shows the PDF is being written; if the run ends before one is
        // seen, the QVERIFY below fails the row.
        while (temporary.isEmpty() && timer.elapsed() < 60000 && p.state() == QProcess::Running) {
            for (const QString &name : namesIn(folder)) {
                if (name.startsWith(QStringLiteral(".r.pdf.")) &&
                    QFileInfo(folder + QLatin1Char('/') + name).size() > 0)
                    temporary = name;
            }
            if (temporary.isEmpty())
                QThread::msleep(2);
        }
        QVERIFY2(!temporary.isEmpty(), "the run was seen writing its PDF");
        ::kill(pid_t(p.processId()), signal);
        const BatchInstall::Run r = BatchInstall::finish(p, 30000);
        QVERIFY2(r.finished, "the run ended");
        // The run must end with 128 plus the signal number; for SIGTERM, 15, that is 143.
        QCOMPARE(r.exitCode, 128 + signal);
        QCOMPARE(readFile(pdf), kEarlier);
        // Only the target remains, still holding kEarlier: the temporary was removed, not renamed
        // over it.
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("r.pdf")});
    }
};

QTEST_GUILESS_MAIN(tst_BatchOutputs)
#include "tst_batchoutputs.moc"
