// Test labels: db
// Batch runs that produce reports: the files each output option writes, on
// an SQLite chain and on the PostgreSQL server, and the refusals that end a
// run with status 1.
#include "BatchInstallation.h"
#include "ContainsCheck.h"
#include "XlsxReaders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

using namespace hof;
using namespace hof::test;

class tst_DbBatchReports : public QObject, public BatchInstallation
{
    Q_OBJECT

private slots:
    void initTestCase() { setUp(); }

    void singleDayProducesCsvPdfAndTrace_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgresql") << true;
    }

    void singleDayProducesCsvPdfAndTrace()
    {
        QFETCH(bool, postgres);
        if (postgres && m_pgConnect.isEmpty())
            QSKIP("no PostgreSQL test server");
        const QString csv = root() + QStringLiteral("/day.csv");
        const QString pdf = root() + QStringLiteral("/day.pdf");
        const QString trace = root() + QStringLiteral("/trace.txt");
        QFile::remove(csv);
        QFile::remove(pdf);
        QFile::remove(trace);
        QStringList args{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                         QStringLiteral("--end"),    QStringLiteral("2026/12/11"),
                         QStringLiteral("--stores"), QStringLiteral("all"),
                         QStringLiteral("--types"),  QStringLiteral("all"),
                         QStringLiteral("--csv"),    csv,
                         QStringLiteral("--pdf"),    pdf};
        if (postgres)
            args << QStringLiteral("--connect") << m_pgConnect;
        const Run r = run(args, trace);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Standard error is no terminal here: a run that succeeds says nothing.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

        const QStringList lines = readText(csv).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("分店進銷存日報表") + QString(19, QLatin1Char(',')));
        QVERIFY(lines.value(3).startsWith(QStringLiteral("盤點日期：2026/12/11,")));
        QVERIFY(lines.value(5).startsWith(QStringLiteral("項目名稱,上期,金額,進貨,金額,")));
        HOF_VERIFY_CONTAINS(readText(csv), QStringLiteral("\r\n合計,"));
        HOF_VERIFY_CONTAINS(readText(csv), QStringLiteral("報廢耗損率："));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
        HOF_VERIFY_CONTAINS(pdfText, QStringLiteral("分店進銷存日報表"));
        HOF_VERIFY_CONTAINS(pdfText, QStringLiteral("程式編號:HOF0318"));
        HOF_VERIFY_CONTAINS(pdfText, QStringLiteral("頁次:1/"));
        HOF_VERIFY_CONTAINS(pdfText, QStringLiteral("測試餐飲"));

        // The trace holds each statement on one line with its duration.
        const QString traced = readText(trace);
        HOF_VERIFY_CONTAINS(traced,
                            QStringLiteral("Select  ItemName , sum(BBQty) , '' as BBAmt ,sum(Qty) ,"));
        HOF_VERIFY_CONTAINS(traced, QStringLiteral(" where ProdDate = '2026/12/11 00:00:00'"));
    }

    void refusalsExitWithOne_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no data that day")
            << QStringList{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                           QStringLiteral("--end"),    QStringLiteral("2001/01/01"),
                           QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"),  QStringLiteral("all")}
            << QStringLiteral("當日無資料");
        QTest::newRow("not a date") << QStringList{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                                                   QStringLiteral("--end"),    QStringLiteral("2026/02/30"),
                                                   QStringLiteral("--stores"), QStringLiteral("all")}
                                    << QStringLiteral("請指定查詢日期");
        QTest::newRow("no store") << QStringList{QStringLiteral("--batch"), QStringLiteral("store-period")}
                                  << QStringLiteral("請先指定分店代號或選擇全部的分店..");
        // A reversed period would print every opening stock as a loss.
        for (const QString &report : {QStringLiteral("store-period"), QStringLiteral("gross-profit")}) {
            const QString out = root() + QStringLiteral("/reversed-") + report;
            QTest::newRow(qPrintable(report + QStringLiteral(" reversed period")))
                << QStringList{QStringLiteral("--batch"),  report,
                               QStringLiteral("--begin"),  QStringLiteral("2026/12/11"),
                               QStringLiteral("--end"),    QStringLiteral("2026/12/01"),
                               QStringLiteral("--stores"), QStringLiteral("all"),
                               QStringLiteral("--types"),  QStringLiteral("all"),
                               QStringLiteral("--csv"),    out + QStringLiteral(".csv"),
                               QStringLiteral("--pdf"),    out + QStringLiteral(".pdf"),
                               QStringLiteral("--xls"),    out + QStringLiteral(".xls")}
                << QStringLiteral("日期區間的開始日大於結束日");
        }
    }

    void refusalsExitWithOne()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refused report writes no file.
        for (qsizetype i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == QStringLiteral("--csv") || args[i] == QStringLiteral("--pdf") ||
                args[i] == QStringLiteral("--xls"))
                QVERIFY2(!QFileInfo::exists(args[i + 1]), qPrintable(args[i + 1]));
        }
    }

    void relativeOutputNamesFollowTheCallersFolder()
    {
        const QString here = root() + QStringLiteral("/reports");
        QVERIFY(QDir().mkpath(here));
        m_workDir = here;
        const Run r =
            run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                 QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                 QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"),
                 QStringLiteral("day.csv"), QStringLiteral("--pdf"), QStringLiteral("sub/../day.pdf")});
        m_workDir.clear();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(here + QStringLiteral("/day.csv")));
        QVERIFY(QFile::exists(here + QStringLiteral("/day.pdf")));
        QVERIFY(!QFile::exists(root() + QStringLiteral("/BIN/day.csv")));
    }

    void xlsxHoldsTheReportLines()
    {
        // --xlsx beside --csv: the workbook holds the same lines, trimmed,
        // below the F0.. row; relative names follow the caller's folder.
        const QString here = root() + QStringLiteral("/xlsx");
        QVERIFY(QDir().mkpath(here));
        m_workDir = here;
        const Run r = run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                           QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"),
                           QStringLiteral("day.csv"), QStringLiteral("--xlsx"), QStringLiteral("日報.xlsx")});
        m_workDir.clear();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QList<QStringList> expected;
        QStringList names;
        for (int c = 0; c < 20; ++c)
            names.append(QStringLiteral("F%1").arg(c));
        expected.append(names);
        for (QStringList row : XlsxReaders::parseCsv(readText(here + QStringLiteral("/day.csv")))) {
            for (QString &cell : row)
                cell = cell.trimmed();
            expected.append(row);
        }
        expected = XlsxReaders::normalised(expected);
        QVERIFY(expected.size() > 10);
        QString error;
        const auto sheets = XlsxReaders::openpyxl(here + QStringLiteral("/日報.xlsx"), nullptr, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The figures are number cells (openpyxl's "#") whose values read as the texts.
        QList<QStringList> sheet = sheets.value(QStringLiteral("REPORT"));
        for (QStringList &row : sheet)
            for (QString &cell : row)
                if (cell.startsWith(QLatin1Char('#')))
                    cell.remove(0, 1);
        QCOMPARE(sheet, expected);
    }

    void otherReportsProduceCsv_data()
    {
        QTest::addColumn<QStringList>("report");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("gross-profit")
            << QStringList{QStringLiteral("gross-profit")} << QStringLiteral("分店產銷毛利表");
        QTest::newRow("production-usage") << QStringList{QStringLiteral("production-usage"),
                                                         QStringLiteral("--materials"), QStringLiteral("all")}
                                          << QString();
        QTest::newRow("distribution-usage")
            << QStringList{QStringLiteral("distribution-usage"), QStringLiteral("--materials"),
                           QStringLiteral("all")}
            << QString();
    }

    void otherReportsProduceCsv()
    {
        QFETCH(QStringList, report);
        QFETCH(QString, firstLine);
        const QString csv = root() + QStringLiteral("/other.csv");
        QFile::remove(csv);
        QStringList args{QStringLiteral("--batch")};
        args << report.first() << QStringLiteral("--begin") << QStringLiteral("2026/12/09")
             << QStringLiteral("--end") << QStringLiteral("2026/12/11") << QStringLiteral("--stores")
             << QStringLiteral("all") << QStringLiteral("--types") << QStringLiteral("all")
             << QStringLiteral("--csv") << csv;
        args << report.mid(1);
        const Run r = run(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = readText(csv);
        QVERIFY(!text.isEmpty());
        if (!firstLine.isEmpty())
            QVERIFY2(text.startsWith(firstLine), qPrintable(text.left(80)));
    }

    void storePeriodOnPostgres()
    {
        if (m_pgConnect.isEmpty())
            QSKIP("no PostgreSQL test server");
        const QString csv = root() + QStringLiteral("/period.csv");
        const Run r = run({QStringLiteral("--batch"), QStringLiteral("store-period"),
                           QStringLiteral("--begin"), QStringLiteral("2026/12/09"), QStringLiteral("--end"),
                           QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"), csv,
                           QStringLiteral("--connect"), m_pgConnect});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = readText(csv);
        HOF_VERIFY_CONTAINS(text, QStringLiteral("日期：2026/12/09-2026/12/11"));
        HOF_VERIFY_CONTAINS(text, QStringLiteral("類別,項目名稱,分店,單價,上期,"));
    }

    void twoRunsWriteTheSameFiles()
    {
        // Started one after the other as fast as the hand-over allows, both
        // write the same workbook and PDF; each file is one run's whole file.
        const QString xls = root() + QStringLiteral("/both.xls");
        const QString pdf = root() + QStringLiteral("/both.pdf");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("HOF_DEVENV"));
        QProcess runs[2];
        for (QProcess &p : runs) {
            handOver();
            p.setProcessEnvironment(env);
            p.start(program(), reportArgs({QStringLiteral("--xls"), xls, QStringLiteral("--pdf"), pdf}));
            QVERIFY(p.waitForStarted());
            // The next start needs the hand-over this one takes.
            QElapsedTimer waited;
            waited.start();
            while (readText(root() + QStringLiteral("/config/hof-suite/SYS.ini"))
                       .contains(QStringLiteral("T01")) &&
                   waited.elapsed() < 30000 && p.state() == QProcess::Running)
                QTest::qWait(20);
        }
        for (QProcess &p : runs) {
            // A run may have ended while the next one was being started.
            QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(120000));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     p.readAllStandardError().constData());
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        QCOMPARE(text.exitCode(), 0);
        HOF_VERIFY_CONTAINS(QString::fromUtf8(text.readAllStandardOutput()), QStringLiteral("頁次:1/"));
        QProcess xlrd;
        xlrd.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_by_name('REPORT').nrows)"),
             xls});
        QVERIFY(xlrd.waitForFinished());
        QVERIFY2(xlrd.exitCode() == 0, xlrd.readAllStandardError().constData());
        QVERIFY(xlrd.readAllStandardOutput().trimmed().toInt() > 5);
        const QStringList strays =
            QDir(root()).entryList({QStringLiteral(".both*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(strays, QStringList());
    }

    void fifoAsLogoDoesNotBlockReports()
    {
        const QString fifo = root() + QStringLiteral("/DAT/logo.fifo");
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\nLogoFile=%1\r\n").arg(fifo).toUtf8());
        ini.close();
        auto restore = qScopeGuard([&] {
            QFile back(root() + QStringLiteral("/DAT/IDPARAM.INI"));
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\n").toUtf8());
        });
        const QString csv = root() + QStringLiteral("/logo.csv");
        const QString pdf = root() + QStringLiteral("/logo.pdf");
        handOver();
        const Run r = runAs({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                             QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                             QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"), csv,
                             QStringLiteral("--pdf"), pdf},
                            {}, 60000);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(csv));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
};

QTEST_GUILESS_MAIN(tst_DbBatchReports)
#include "tst_dbbatchreports.moc"
