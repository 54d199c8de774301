// Test labels: db
// A batch report is written whole or not at all: output targets that fail,
// damaged chain databases and catalogues, a log folder that is gone.
#include "BatchInstallation.h"
#include "ContainsCheck.h"
#include "JetDamage.h"
#include "SmallTmpfs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace hof;
using namespace hof::test;

// Each test damages one thing the program writes to or reads from, runs a batch report, and checks
// exit status, stderr and what is left on disk.
class tst_DbBatchFaults : public QObject, public BatchInstallation
{
    Q_OBJECT

private:
    // Describes a path without following symlinks: absent, or its mode in octal and its device
    // number, plus the whole content of a regular file; a FIFO made with 0644 starts with 10644,
    // so equal states before and after show the path was not replaced, changed in kind or
    // rewritten.
    static QByteArray fileState(const QString &path)
    {
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QByteArrayLiteral("absent");
        QByteArray state = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(quint64(st.st_rdev));
        QFile f(path);
        // Only regular files are read, because opening a FIFO for reading would wait for a writer;
        // a symlink is described by its own lstat() mode and is not opened.
        if (S_ISREG(st.st_mode) && f.open(QIODevice::ReadOnly))
            state += ' ' + f.readAll();
        return state;
    }

private slots:
    void initTestCase() { setUp(); }

    // Each row gives the kind of target in place, the output option, the expected exit status and
    // a stderr fragment; only the link row expects success.
    void outputFaults_data()
    {
        QTest::addColumn<QString>("place");  // what the target is and where
        QTest::addColumn<QString>("option"); // --csv, --xls or --pdf
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString full = QStringLiteral("磁碟空間不足");
        // A disk with no free space at all is tried for each of the three writers.
        for (const char *option : {"--csv", "--xls", "--pdf"}) {
            const QString o = QString::fromLatin1(option);
            QTest::addRow("full disk, %s", option) << QStringLiteral("full") << o << 1 << full;
        }
        // With 8 KiB free instead of none, the failure can come after some bytes were accepted;
        // the target must still be left as it was.
        QTest::newRow("8 KiB free, --xls") << QStringLiteral("8k") << QStringLiteral("--xls") << 1 << full;
        QTest::newRow("8 KiB free, --pdf") << QStringLiteral("8k") << QStringLiteral("--pdf") << 1 << full;
        QTest::newRow("file size limit, --pdf")
            << QStringLiteral("fsize") << QStringLiteral("--pdf") << 1 << QStringLiteral("超過檔案大小上限");
        QTest::newRow("read-only file system, --csv")
            << QStringLiteral("rofs") << QStringLiteral("--csv") << 1 << QStringLiteral("唯讀的檔案系統");
        // Creating a device node needs root, so these rows are skipped otherwise.
        QTest::newRow("device node, --xls")
            << QStringLiteral("device") << QStringLiteral("--xls") << 1 << QStringLiteral("不是一般檔案");
        QTest::newRow("device node, --pdf")
            << QStringLiteral("device") << QStringLiteral("--pdf") << 1 << QStringLiteral("不是一般檔案");
        QTest::newRow("FIFO, --csv") << QStringLiteral("fifo") << QStringLiteral("--csv") << 1
                                     << QStringLiteral("不是一般檔案");
        QTest::newRow("folder, --pdf")
            << QStringLiteral("folder") << QStringLiteral("--pdf") << 1 << QStringLiteral("是一個資料夾");
        // The damaged file is the program's own Report.xls, not the target, so its message names
        // the template.
        QTest::newRow("damaged template, --xls") << QStringLiteral("template") << QStringLiteral("--xls") << 1
                                                 << QStringLiteral("Report.xls 無法使用");
        // A symlink to a file the user keeps is an accepted target: the report goes into kept.csv
        // and the link remains.
        QTest::newRow("link to an earlier file, --csv")
            << QStringLiteral("link") << QStringLiteral("--csv") << 0 << QString();
    }

    void outputFaults()
    {
        QFETCH(QString, place);
        QFETCH(QString, option);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString folder = root() + QStringLiteral("/faults");
        QVERIFY(QDir().mkpath(folder));
        // The suffix is the option without its dashes, so --xls gives report.xls.
        QString target = folder + QStringLiteral("/report.") + option.mid(2);
        QString written = target; // the file that receives the report
        // names lists every entry allowed to remain in the folder after the run; anything else
        // counts as a stray.
        QStringList names{QFileInfo(target).fileName()};
        QString why;
        bool mounted = false;
        QString exe;
        QStringList prefix;
        const QByteArray earlier("an earlier report the user keeps\n");
        // Puts an earlier report at a path, so an unchanged state afterwards proves the failed run
        // neither truncated nor replaced it.
        const auto writeEarlier = [&](const QString &path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(earlier);
        };
        if (place == QLatin1String("full") || place == QLatin1String("8k") ||
            place == QLatin1String("rofs")) {
            const bool readOnly = place == QLatin1String("rofs");
            // mount() puts its reason for failing into why, and the row is skipped with that text.
            if (!SmallTmpfs::mount(folder, 1024, &why, readOnly))
                QSKIP(qPrintable(why));
            mounted = true;
            // Nothing can be written into a read-only mount, so the target stays absent and the
            // folder must stay empty.
            if (readOnly) {
                names.clear();
            } else {
                writeEarlier(target);
                // fill() leaves 8192 bytes free for the 8k rows and none for the full-disk rows.
                QVERIFY(SmallTmpfs::fill(folder, place == QLatin1String("8k") ? 8192 : 0));
            }
        } else if (place == QLatin1String("fsize")) {
            writeEarlier(target);
            // The program runs under prlimit with a file size limit of 8192 bytes; prefix goes
            // before the report arguments, and prlimit becomes the executable that is started.
            exe = QStringLiteral("prlimit");
            prefix = QStringList{QStringLiteral("--fsize=8192"), QStringLiteral("--"), program()};
        } else if (place == QLatin1String("device")) {
            if (::geteuid() != 0)
                QSKIP("making a device node needs root");
            // A character device node with mode 0666 at the target path.
            QCOMPARE(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
        } else if (place == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        } else if (place == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(target));
        } else if (place == QLatin1String("template")) {
            writeEarlier(target);
            // The installed template is overwritten with 3000 identical bytes; it is removed after
            // the run.
            QFile t(root() + QStringLiteral("/BIN/Report.xls"));
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write(QByteArray(3000, '\x5a'));
        } else if (place == QLatin1String("link")) {
            // The target becomes a relative link to kept.csv in the same folder, and written is
            // the real file the report goes into.
            written = folder + QStringLiteral("/kept.csv");
            names.append(QStringLiteral("kept.csv"));
            writeEarlier(written);
            QVERIFY(QFile::link(QStringLiteral("kept.csv"), target));
        }
        // The state is taken after all preparation, so a failed run must leave exactly what the
        // row set up.
        const QByteArray before = fileState(target);

        const Run r = run(prefix + reportArgs({option, target}), QString(), exe);
        // Every state is read before the unmount, because the files on the tmpfs disappear with
        // it.
        const QByteArray after = fileState(target);
        const QByteArray writtenAfter = fileState(written);
        const bool linkKept = QFileInfo(target).isSymLink();
        const QStringList strays = SmallTmpfs::strays(folder, names);
        // Cleanup comes before the checks because a failing QVERIFY returns at once and would
        // leave the mount and files behind for the tests that follow.
        if (mounted)
            SmallTmpfs::unmount(folder);
        QFile::remove(root() + QStringLiteral("/BIN/Report.xls"));
        QDir(folder).removeRecursively();

        QVERIFY2(r.exitCode == exitCode, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        // strays() must find nothing beyond names, so no temporary or half-written file may
        // remain, on success or on failure.
        QCOMPARE(strays, QStringList());
        // On success the link must still be a link, and the file it points to must hold the report
        // text.
        if (exitCode == 0) {
            QVERIFY(linkKept);
            HOF_VERIFY_CONTAINS(writtenAfter, QStringLiteral("分店進銷存日報表").toUtf8());
        } else {
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            // The template message names Report.xls, so only the other rows must also name the
            // target path.
            if (place != QLatin1String("template"))
                QVERIFY2(r.err.contains(target), qPrintable(r.err));
            // A failed run leaves the target as it was byte for byte, or absent if it was absent.
            QCOMPARE(after, before);
        }
    }

    // Each report gets one row per table it reads, with that table dropped; two rows rename a
    // column, and two replace the whole database file.
    void missingTableOrDamagedDatabaseWritesNoFile_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("damage");
        const struct
        {
            const char *report;
            const char *table;
        } reads[] = {
            {"single-day", "PRODRPT"},
            {"single-day", "MenuItem"},
            {"single-day", "STORE"},
            {"single-day", "MenuType"},
            {"store-period", "PRODRPT"},
            {"store-period", "MenuItem"},
            {"gross-profit", "po_i"},
            {"gross-profit", "Matlist"},
            {"gross-profit", "PRODRPT"},
            {"production-usage", "MATLIST"},
            {"production-usage", "MATUSAGE"},
            {"production-usage", "PRODRPT"},
            {"distribution-usage", "MATLIST"},
            {"distribution-usage", "MATUSAGE"},
            {"distribution-usage", "ProdPlan"},
        };
        // Rows are named like single-day without PRODRPT, and their damage is the DROP TABLE
        // statement for that table.
        for (const auto &r : reads)
            QTest::addRow("%s without %s", r.report, r.table)
                << QString::fromLatin1(r.report)
                << QStringLiteral("DROP TABLE %1").arg(QLatin1String(r.table));
        QTest::newRow("usage with a changed schema")
            << QStringLiteral("production-usage")
            << QStringLiteral("ALTER TABLE MATUSAGE RENAME COLUMN UQty1 TO UsePerUnit");
        QTest::newRow("period with a changed schema")
            << QStringLiteral("store-period")
            << QStringLiteral("ALTER TABLE PRODRPT RENAME COLUMN SaleQty TO Sold");
        // The angle-bracket values are markers for this test, not SQL: the chain file for them is
        // written by hand.
        QTest::newRow("empty database") << QStringLiteral("single-day") << QStringLiteral("<empty>");
        QTest::newRow("corrupt database")
            << QStringLiteral("production-usage") << QStringLiteral("<corrupt>");
    }

    void missingTableOrDamagedDatabaseWritesNoFile()
    {
        QFETCH(QString, report);
        QFETCH(QString, damage);
        QString chain;
        // Both markers build broken.db under DAT; other rows get a chain with the statement
        // applied by damagedChain(), which returns an empty path on failure.
        if (damage == QLatin1String("<empty>") || damage == QLatin1String("<corrupt>")) {
            chain = root() + QStringLiteral("/DAT/broken.db");
            QFile f(chain);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == QLatin1String("<corrupt>")) {
                // A real header, then pages of noise.
                QFile good(m_sqliteFile);
                QVERIFY(good.open(QIODevice::ReadOnly));
                // The first 100 bytes of an SQLite file are its header, so the copy looks like a
                // database until its pages are read.
                f.write(good.read(100));
                // 64 Ki bytes from a fixed formula, so every run builds the same file.
                for (int i = 0; i < 64 * 1024; ++i)
                    f.putChar(char((i * 7919) & 0xFF));
            }
            f.close();
        } else {
            chain = damagedChain(QStringLiteral("damaged"), damage);
            QVERIFY(!chain.isEmpty());
        }
        const QString csv = root() + QStringLiteral("/damaged.csv");
        QFile::remove(csv);
        // The damaged chain is named through --connect with the SQLite provider.
        const Run r = run(reportArgs(report, csv) << QStringLiteral("--connect")
                                                  << QStringLiteral("Provider=SQLite;Data Source=") + chain);
        QVERIFY2(r.exitCode == 1, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        // The CSV must not exist at all: a report that failed partway may not leave a truncated
        // file behind.
        QVERIFY2(!QFile::exists(csv), "no file for a report that is not whole");
        // Either text is accepted, since a damaged file may fail while connecting or at the first
        // statement.
        QVERIFY2(r.err.contains(QStringLiteral("執行錯誤")) || r.err.contains(QStringLiteral("連線失敗")),
                 qPrintable(r.err));
    }

    // The material usage analysis stops at the first failed statement
    // instead of reporting one failure per item.
    void usageStopsAtTheFirstFailure()
    {
        // With PRODRPT dropped, exactly one execution error may be printed, and it must name
        // fmHOF0318_GetProdQty.
        const QString chain = damagedChain(QStringLiteral("noprod"), QStringLiteral("DROP TABLE PRODRPT"));
        QVERIFY(!chain.isEmpty());
        const Run r =
            run(reportArgs(QStringLiteral("production-usage"), root() + QStringLiteral("/x.csv"))
                << QStringLiteral("--connect") << QStringLiteral("Provider=SQLite;Data Source=") + chain);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count(QStringLiteral("執行錯誤")), 1);
        HOF_VERIFY_CONTAINS(r.err, QStringLiteral("fmHOF0318_GetProdQty"));
    }

    void damagedCatalogueIsReportedAndTheRunGoesOn_data()
    {
        // The damage kinds differ in how the message catalogue is spoiled; targeted is an index
        // into targetedJetDamages() for rows built from that list.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("targeted"); // a row of targetedJetDamages(), or -1
        QTest::newRow("cut in the middle of a page") << QStringLiteral("cut") << -1;
        QTest::newRow("bytes changed in the catalogue pages") << QStringLiteral("flip") << -1;
        QTest::newRow("fifo") << QStringLiteral("fifo") << -1;
        const QList<JetDamage> targeted = targetedJetDamages();
        // Row names come from the JetDamage entries, so each targeted damage is its own row.
        for (int i = 0; i < targeted.size(); ++i)
            QTest::newRow(qPrintable(targeted[i].name)) << QStringLiteral("targeted") << i;
        QTest::newRow("cut inside a property blob") << QStringLiteral("blob cut") << -1;
    }

    void damagedCatalogueIsReportedAndTheRunGoesOn()
    {
        QFETCH(QString, damage);
        QFETCH(int, targeted);
        // The installed catalogue is moved aside, and the scope guard puts it back even when a
        // QVERIFY returns early.
        const QString catalogue = root() + QStringLiteral("/BIN/IDMSG.MDB");
        const QString saved = root() + QStringLiteral("/IDMSG.saved");
        QFile::remove(saved);
        QVERIFY(QFile::rename(catalogue, saved));
        auto restore = qScopeGuard([&] {
            QFile::remove(catalogue);
            QFile::rename(saved, catalogue);
        });
        const QString jet = QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb");
        if (damage == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(catalogue).constData(), 0644), 0);
        } else if (targeted >= 0 || damage == QLatin1String("blob cut")) {
            QString error;
            // A targeted row uses its own entry; the blob cut row uses the first entry of
            // jetFileCuts().
            const QByteArray bytes = damagedJetFile(
                targeted >= 0 ? targetedJetDamages().at(targeted) : jetFileCuts().constFirst(), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QFile out(catalogue);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        } else {
            QFile in(jet);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            // The flip branch leaves the first 4096-byte page alone and changes the bytes at 4096,
            // 4157, 4218 and on, below 49152 or the file's end.
            if (damage == QLatin1String("cut")) {
                // 4096 * 5 + 1234 keeps 21714 bytes: five whole 4096-byte pages and part of the
                // sixth, so the file ends inside a page.
                bytes.truncate(4096 * 5 + 1234);
            } else {
                // Every 61st byte of the table definition pages changed.
                for (qsizetype i = 4096; i < qMin<qsizetype>(bytes.size(), 4096 * 12); i += 61)
                    bytes[i] = char(bytes[i] ^ 0x5A);
            }
            QFile out(catalogue);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        // The timer covers handOver() and the run, so the 45 s bound below is tighter than the
        // 60000 passed to runAs().
        QElapsedTimer timer;
        timer.start();
        const QString csv = root() + QStringLiteral("/catalogue.csv");
        QFile::remove(csv);
        handOver();
        const Run r = runAs({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                             QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                             QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"), csv},
                            {}, 60000);
        QVERIFY2(r.exitCode != -1, "the run ended");
        QVERIFY2(timer.elapsed() < 45000, "no hang");
        // A size bound on stderr catches a message repeated for every damaged record.
        QVERIFY2(r.err.size() < 20000, qPrintable(QStringLiteral("stderr of %1 bytes").arg(r.err.size())));
        // The library's internal function name must not reach stderr; the program's own InitMsgDB
        // step must be named instead.
        HOF_VERIFY_LACKS(r.err, QStringLiteral("mdb_col_to_string"));
        QVERIFY2(r.err.contains(QStringLiteral("InitMsgDB")), qPrintable(r.err));
        // Start-up goes on as for any catalogue that failed: the report is
        // produced, only the catalogue's texts are empty.
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The run ends with status 0 and writes the CSV despite the damaged catalogue.
        QVERIFY(QFile::exists(csv));
    }

    // With the LOG folder moved away, the failed run must say once that the log cannot be written,
    // not once for every record it tries to log.
    void lostLogIsSaidOnce()
    {
        const QString log = root() + QStringLiteral("/LOG");
        const QString moved = root() + QStringLiteral("/LOG.moved");
        QVERIFY(QDir().rename(log, moved));
        auto restore = qScopeGuard([&] { QDir().rename(moved, log); });
        // The unreachable server makes the run write its retries and an error record.
        const Run r =
            run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--connect"),
                 QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u")});
        // Status 1 for the failed connection; the missing log folder does not change the exit
        // status.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count(QStringLiteral("記錄檔無法寫入")), 1);
    }
};

// Runs the tests under a QCoreApplication; the program under test runs as a separate process.
QTEST_GUILESS_MAIN(tst_DbBatchFaults)
#include "tst_dbbatchfaults.moc"
