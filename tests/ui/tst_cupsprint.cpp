// Test labels: cups
// Printing for real: the print buttons of the preview window send a report
// through CUPS to the cups-pdf queue of the throwaway server the test run
// starts (tools/cups-test-server.sh), and the PDF the queue writes is read
// back. Skips when the run could not start that server.

#include "foundation/Clock.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "output/ui/PageView.h"
#include "output/ui/ReportPrinter.h"
#include "output/ui/frmPrint.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextStream>

using namespace hof;

namespace {

const QString kTitle = QStringLiteral("分店進銷存日報表");

// DIR/server.txt of the server script: server (the CUPS_SERVER value),
// printer, output and log; `unavailable` tells why there is none.
struct CupsServer
{
    QString server, printer, output, log;
    QString unavailable;
};

CupsServer readServerFile()
{
    CupsServer s;
    const QString path = qEnvironmentVariable("HOF_TEST_CUPS_INFO");
    if (path.isEmpty()) {
        s.unavailable = QStringLiteral("HOF_TEST_CUPS_INFO not set (run the test through ctest)");
        return s;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        QFile why(QFileInfo(path).dir().filePath(QStringLiteral("unavailable.txt")));
        s.unavailable = why.open(QIODevice::ReadOnly) ? QString::fromUtf8(why.readAll()).trimmed()
                                                      : QStringLiteral("no CUPS test server: ") + path;
        return s;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("server"))
            s.server = value;
        else if (key == QLatin1String("printer"))
            s.printer = value;
        else if (key == QLatin1String("output"))
            s.output = value;
        else if (key == QLatin1String("log"))
            s.log = value;
    }
    if (s.server.isEmpty() || s.printer.isEmpty() || s.output.isEmpty())
        s.unavailable = QStringLiteral("incomplete ") + path;
    return s;
}

// A report of `rows` table rows, as a builder makes it.
void buildReport(PreparedReport &preview, int rows)
{
    preview.setLetterhead({QStringLiteral("好吃餐飲股份有限公司"), QString()});
    preview.fvHeader = kTitle;
    preview.fvProgID = QStringLiteral("HOF0318");
    preview.ResetPage(20);
    ReportDocument &doc = preview.document();
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QString format = QStringLiteral("<1600|>600|>700;");
    const QString caption = QStringLiteral("項目名稱|上期|金額");
    doc.addTable(format, QString(), caption, QColor(), vbColor(0x0000FFFF), true);
    for (int i = 1; i <= rows; ++i)
        doc.addTable(format, caption, QStringLiteral("滷肉飯%1|%1|%2;").arg(i).arg(i * 35),
                     vbColor(0x0000FFFF), QColor(), true);
    doc.endDoc();
}

// The fewest rows that give `pages` pages.
int rowsForPages(int pages)
{
    PreparedReport probe;
    int rows = 10;
    for (;; rows += 10) {
        buildReport(probe, rows);
        if (probe.document().pageCount() >= pages)
            break;
    }
    while (rows > 1) {
        buildReport(probe, rows - 1);
        if (probe.document().pageCount() < pages)
            break;
        --rows;
    }
    return rows;
}

QString runTool(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(20000);
    if (!done)
        p.kill();
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &path)
{
    const QStringList lines = runTool(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfText(const QString &path)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

} // namespace

class TestCupsPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printButtons_data();
    void printButtons();

private:
    // Whether the server still has jobs that are not done; true when it
    // cannot be asked.
    bool jobsPending() const;
    // The PDF file of the one job sent since `before` was listed, once the
    // server has no job left; empty when there is no such file or the job is
    // not done after 30 seconds.
    QString waitForJob(const QStringList &before) const;
    QStringList outputFiles() const;

    CupsServer m_cups;
    test::TestInstall *m_install = nullptr;
    int m_threePageRows = 0;
};

void TestCupsPrint::initTestCase()
{
    m_cups = readServerFile();
    if (!m_cups.unavailable.isEmpty())
        QSKIP(qPrintable(m_cups.unavailable));
    // Before anything asks libcups for printers: from here on every printer
    // look-up and job goes to the private server, never to a system one.
    qputenv("CUPS_SERVER", m_cups.server.toLocal8Bit());
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");

    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    QCOMPARE(printers.size(), 1);
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), m_cups.printer);

    m_install = new test::TestInstall;
    m_install->config.gsExeName = QStringLiteral("HOF0318");
    setClockForTesting(QDateTime(QDate(2024, 5, 20), QTime(14, 5, 9)));
    m_threePageRows = rowsForPages(3);
}

void TestCupsPrint::cleanupTestCase()
{
    ReportPrinter::setPrinterDialog({});
    delete m_install;
    m_install = nullptr;
}

QStringList TestCupsPrint::outputFiles() const
{
    return QDir(m_cups.output).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

bool TestCupsPrint::jobsPending() const
{
    bool ok = false;
    const QString out =
        runTool(QStringLiteral("lpstat"), {QStringLiteral("-h"), m_cups.server, QStringLiteral("-o")}, &ok);
    return !ok || !out.trimmed().isEmpty();
}

QString TestCupsPrint::waitForJob(const QStringList &before) const
{
    QDeadlineTimer deadline(30000);
    do {
        QStringList added = outputFiles();
        for (const QString &f : before)
            added.removeAll(f);
        if (!jobsPending()) // done, or aborted without output
            return added.size() == 1 ? QDir(m_cups.output).filePath(added.first()) : QString();
        QTest::qWait(250);
    } while (!deadline.hasExpired());
    return QString();
}

void TestCupsPrint::printButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("shownPage");
    QTest::addColumn<int>("from"); // page range chosen in the printer dialog
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("printed");

    QTest::newRow("&P 列印: every page") << QStringLiteral("cmdPrint") << 2 << 0 << 0 << QList<int>{1, 2, 3};
    QTest::newRow("列印本頁: the page shown")
        << QStringLiteral("cmdPrintPage") << 2 << 0 << 0 << QList<int>{2};
    QTest::newRow("指定印表機: pages 2-3")
        << QStringLiteral("cmdSetupPrinter") << 1 << 2 << 3 << QList<int>{2, 3};
    QTest::newRow("指定印表機: page 2 only")
        << QStringLiteral("cmdSetupPrinter") << 3 << 2 << 2 << QList<int>{2};
}

void TestCupsPrint::printButtons()
{
    QFETCH(QString, button);
    QFETCH(int, shownPage);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, printed);

    test::RecordingUi ui;
    int dialogs = 0;
    ReportPrinter::setPrinterDialog([&](QPrinter &printer, int, QWidget *) {
        ++dialogs;
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
        return true;
    });
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_threePageRows);
    w->showPreview();
    QCOMPARE(w->preview().document().pageCount(), 3);
    for (int i = 1; i < shownPage; ++i)
        w->cmdNext_Click();
    QCOMPARE(w->vsp->page(), shownPage);

    const QStringList before = outputFiles();
    auto *clicked = w->findChild<QPushButton *>(button);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QVERIFY2(ui.shown.isEmpty(), qPrintable(ui.shown.value(0).text));
    QCOMPARE(dialogs, button == QLatin1String("cmdSetupPrinter") ? 1 : 0);

    const QString pdf = waitForJob(before);
    QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no finished job in ") + m_cups.output +
                                        QStringLiteral("; server log in ") + m_cups.log));
    QCOMPARE(pdfPages(pdf), int(printed.size()));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(kTitle), qPrintable(text));
    for (int page = 1; page <= 3; ++page) {
        const QString footer = QStringLiteral("頁次:%1/3").arg(page);
        QVERIFY2(text.contains(footer) == printed.contains(page), qPrintable(footer));
    }
    w->hide();
}

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
