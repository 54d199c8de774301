// The preview window: toolbar, paging, display mode, printing through the
// PDF override, a missing printer, and the export buttons' dialogs.
//
// With HOF_FRMPRINT_SHOT=/path.png the window is also saved as a picture.

#include "foundation/Globals.h"
#include "foundation/Clock.h"
#include "output/PreviewHost.h"
#include "output/ReportDocument.h"
#include "output/ReportPreview.h"
#include "output/ui/PageView.h"
#include "output/ui/ReportPrinter.h"
#include "output/ui/frmPrint.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace hof;

namespace {

// A report of `rows` table rows, as a builder makes it.
void buildReport(ReportPreview &preview, int rows)
{
    preview.fvHeader = QStringLiteral("分店進銷存日報表");
    preview.fvProgID = QStringLiteral("HOF0318");
    preview.ResetPage(20);
    ReportDocument &vsp = preview.vsp();
    vsp.setOrientation(QPageLayout::Landscape);
    vsp.startDoc();
    vsp.setFontSize(8);
    vsp.setTextAlign(ReportDocument::taCenterTop);
    vsp.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QString format = QStringLiteral("<1600|>600|>700;");
    const QString caption = QStringLiteral("項目名稱|上期|金額");
    vsp.addTable(format, QString(), caption, QColor(), vbColor(0x0000FFFF), true);
    for (int i = 1; i <= rows; ++i)
        vsp.addTable(format, caption, QStringLiteral("滷肉飯%1|%1|%2;").arg(i).arg(i * 35),
                     vbColor(0x0000FFFF), QColor(), true);
    vsp.endDoc();
}

// Rows that give exactly `pages` pages.
int rowsForPages(int pages)
{
    ReportPreview probe;
    int rows = 10;
    for (;; rows += 10) {
        buildReport(probe, rows);
        if (probe.vsp().pageCount() >= pages)
            break;
    }
    while (rows > 1) {
        buildReport(probe, rows - 1);
        if (probe.vsp().pageCount() < pages)
            break;
        --rows;
    }
    return rows;
}

int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sets HOF_PRINT_TO_PDF for the scope.
struct PrintToPdf
{
    explicit PrintToPdf(const QString &path) { qputenv("HOF_PRINT_TO_PDF", path.toLocal8Bit()); }
    ~PrintToPdf() { qunsetenv("HOF_PRINT_TO_PDF"); }
};

} // namespace

class TestFrmPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void captionAndToolbar();
    void exportButtonsFollowResetPage();
    void builtInCsvExport();
    void paging();
    void onePageDocument();
    void bandClickTogglesDisplayMode();
    void printPageToPdf();
    void printAllToPdf();
    void setupPrinter();
    void missingPrinter();
    void exportDialogs();
    void exitAndEscHide();
    void closeReloads();
    void previewHostIsTheWindow();
    void screenshot();

private:
    test::TestInstall *m_install = nullptr;
    QTemporaryDir m_dir;
    int m_fivePageRows = 0;
};

void TestFrmPrint::initTestCase()
{
    m_install = new test::TestInstall;
    gsCustName = QStringLiteral("好吃餐飲股份有限公司");
    gsExeName = QStringLiteral("HOF0318");
    setClockForTesting(QDateTime(QDate(2024, 5, 20), QTime(14, 5, 9)));
    m_fivePageRows = rowsForPages(5);
}

void TestFrmPrint::init()
{
    ReportPrinter::setPrinterDialog({});
    frmPrint::setSaveFileDialog({});
    frmPrint::setExportHandlers({}, {});
}

void TestFrmPrint::captionAndToolbar()
{
    frmPrint *w = frmPrint::instance();
    QCOMPARE(frmPrint::instance(), w); // one window for the whole run
    QCOMPARE(w->windowTitle(), QStringLiteral("報表預覽畫面"));
    QCOMPARE(w->cmdSetupPrinter->text(), QStringLiteral("指定印表機"));
    QCOMPARE(w->cmdFirst->toolTip(), QStringLiteral("第一頁"));
    QCOMPARE(w->cmdPrevious->toolTip(), QStringLiteral("上一頁"));
    QCOMPARE(w->cmdNext->toolTip(), QStringLiteral("下一頁"));
    QCOMPARE(w->cmdLast->toolTip(), QStringLiteral("最後一頁"));
    QVERIFY(!w->cmdFirst->icon().isNull());
    QCOMPARE(w->cmdSaveXLS->text(), QStringLiteral("存檔XLS"));
    QCOMPARE(w->cmdSaveDoc->text(), QStringLiteral("存檔CSV"));
    QCOMPARE(w->cmdPrintPage->text(), QStringLiteral("列印本頁"));
    QCOMPARE(w->cmdPrint->text(), QStringLiteral("&P 列印"));
    QCOMPARE(w->cmdExit->text(), QStringLiteral("離開"));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(0, 0, 128));
    QCOMPARE(w->vsFrame->height(), qRound(600 * w->logicalDpiY() / 1440.0));

    frmPrint::setExportHandlers({}, [](ReportPreview &, const QString &) {});
    buildReport(w->preview(), 5);
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    // Left to right in the order of the toolbar.
    const QList<QPushButton *> order = {w->cmdSetupPrinter, w->cmdFirst,   w->cmdPrevious, w->cmdNext,
                                        w->cmdLast,         w->cmdSaveXLS, w->cmdSaveDoc,  w->cmdPrintPage,
                                        w->cmdPrint,        w->cmdExit};
    for (int i = 1; i < order.size(); ++i)
        QVERIFY2(order[i - 1]->x() < order[i]->x(), qPrintable(order[i]->objectName()));
    QCOMPARE(w->vsp->zoom(), 80);
    w->hide();
}

void TestFrmPrint::exportButtonsFollowResetPage()
{
    frmPrint *w = frmPrint::instance();
    w->show();
    w->preview().ResetPage();
    QVERIFY(!w->cmdSaveXLS->isVisible());
    QVERIFY(!w->cmdSaveDoc->isVisible());
    // Without a workbook writer the XLS button stays hidden; CSV is built in.
    w->preview().ResetPage(20);
    QVERIFY(!w->cmdSaveXLS->isVisible());
    QVERIFY(w->cmdSaveDoc->isVisible());
    frmPrint::setExportHandlers({}, [](ReportPreview &, const QString &) {});
    w->preview().ResetPage(20);
    QVERIFY(w->cmdSaveXLS->isVisible());
    QVERIFY(w->cmdSaveDoc->isVisible());
    frmPrint::setExportHandlers({}, {});
    w->preview().ResetPage(10);
    QVERIFY(w->cmdSaveDoc->isVisible());
    w->preview().ResetPage();
    QVERIFY(!w->cmdSaveDoc->isVisible());
    w->hide();
}

void TestFrmPrint::paging()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    const ReportDocument &doc = w->preview().vsp();
    QCOMPARE(doc.pageCount(), 5);
    QCOMPARE(doc.previewPage(), 1);
    QCOMPARE(w->lblPage->text(), QStringLiteral("第 1 頁 / 共 5 頁"));
    QTest::mouseClick(w->cmdNext, Qt::LeftButton);
    QCOMPARE(doc.previewPage(), 2);
    QCOMPARE(w->vsp->page(), 2);
    QTest::mouseClick(w->cmdLast, Qt::LeftButton);
    QCOMPARE(doc.previewPage(), 5);
    QTest::mouseClick(w->cmdNext, Qt::LeftButton);
    QCOMPARE(doc.previewPage(), 5);
    QTest::mouseClick(w->cmdPrevious, Qt::LeftButton);
    QCOMPARE(doc.previewPage(), 4);
    QCOMPARE(w->lblPage->text(), QStringLiteral("第 4 頁 / 共 5 頁"));
    QTest::keyClick(w, Qt::Key_PageUp);
    QCOMPARE(doc.previewPage(), 3);
    QTest::mouseClick(w->cmdFirst, Qt::LeftButton);
    QCOMPARE(doc.previewPage(), 1);
    QTest::mouseClick(w->cmdPrevious, Qt::LeftButton);
    QCOMPARE(doc.previewPage(), 1);
    // A new report starts on its first page.
    QTest::mouseClick(w->cmdLast, Qt::LeftButton);
    buildReport(w->preview(), 3);
    QCOMPARE(w->vsp->page(), 1);
    QCOMPARE(w->lblPage->text(), QStringLiteral("第 1 頁 / 共 1 頁"));
    w->hide();
}

void TestFrmPrint::onePageDocument()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    w->showPreview();
    QCOMPARE(w->preview().vsp().pageCount(), 1);
    w->cmdNext_Click();
    w->cmdPrevious_Click();
    QCOMPARE(w->preview().vsp().previewPage(), 1);
    QVERIFY(ui.shown.isEmpty());
    bool footer = false;
    for (const auto &run : w->preview().vsp().textRuns(1))
        footer = footer || run.text == QStringLiteral("頁次:1/1");
    QVERIFY(footer);
    w->hide();
}

void TestFrmPrint::bandClickTogglesDisplayMode()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    QCOMPARE(w->preview().displayMode(), 3);
    QVERIFY(!w->vsp->facingPages());
    const QPoint free(w->vsFrame->width() - 5, w->vsFrame->height() / 2);
    QTest::mouseClick(w->vsFrame, Qt::LeftButton, {}, free);
    QCOMPARE(w->preview().displayMode(), 0);
    QVERIFY(w->vsp->facingPages());
    QTest::mouseClick(w->vsFrame, Qt::LeftButton, {}, free);
    QCOMPARE(w->preview().displayMode(), 3);
    QVERIFY(!w->vsp->facingPages());
    // A click on a button is not a click on the band.
    QTest::mouseClick(w->cmdFirst, Qt::LeftButton);
    QCOMPARE(w->preview().displayMode(), 3);
    // ResetPage brings the display mode back on.
    w->preview().toggleDisplayMode();
    w->preview().ResetPage(20);
    QVERIFY(!w->vsp->facingPages());
    w->hide();
}

void TestFrmPrint::printPageToPdf()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    w->cmdNext_Click();
    w->cmdNext_Click();
    const QString out = m_dir.filePath(QStringLiteral("page3.pdf"));
    PrintToPdf to(out);
    QTest::mouseClick(w->cmdPrintPage, Qt::LeftButton);
    QVERIFY(ui.shown.isEmpty());
    QCOMPARE(pdfPages(out), 1);
    const QString text = pdfText(out);
    QVERIFY(text.contains(QStringLiteral("頁次:3/5")));
    QVERIFY(!text.contains(QStringLiteral("頁次:2/5")));
    QVERIFY(text.contains(QStringLiteral("分店進銷存日報表")));
    w->hide();
}

void TestFrmPrint::printAllToPdf()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    const QString out = m_dir.filePath(QStringLiteral("all.pdf"));
    PrintToPdf to(out);
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    QVERIFY(ui.shown.isEmpty());
    QCOMPARE(pdfPages(out), 5);
    QVERIFY(w->cmdPrint->isEnabled());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    const QString text = pdfText(out);
    for (int i = 1; i <= 5; ++i)
        QVERIFY(text.contains(QStringLiteral("頁次:%1/5").arg(i)));
    w->hide();
}

void TestFrmPrint::setupPrinter()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    const QString out = m_dir.filePath(QStringLiteral("dialog.pdf"));
    PrintToPdf to(out);
    int dialogs = 0;
    bool confirm = false;
    ReportPrinter::setPrinterDialog([&](QPrinter &printer, int pageCount, QWidget *) {
        ++dialogs;
        if (confirm) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, std::min(3, pageCount));
        }
        return confirm;
    });

    // No pages: no dialog, nothing printed.
    w->preview().vsp().clear();
    QCOMPARE(w->preview().vsp().pageCount(), 0);
    w->cmdSetupPrinter_Click();
    QCOMPARE(dialogs, 0);

    buildReport(w->preview(), m_fivePageRows);
    w->cmdSetupPrinter_Click();
    QCOMPARE(dialogs, 1);
    QVERIFY(!QFile::exists(out)); // cancelled
    confirm = true;
    w->cmdSetupPrinter_Click();
    QCOMPARE(dialogs, 2);
    QCOMPARE(pdfPages(out), 2);
    const QString text = pdfText(out);
    QVERIFY(text.contains(QStringLiteral("頁次:2/5")));
    QVERIFY(text.contains(QStringLiteral("頁次:3/5")));
    QVERIFY(ui.shown.isEmpty());
}

void TestFrmPrint::missingPrinter()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer");
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    w->cmdLast_Click();

    QTest::mouseClick(w->cmdPrintPage, Qt::LeftButton);
    QCOMPARE(ui.shown.size(), 1);
    QVERIFY(ui.shown[0].text.startsWith(
        QStringLiteral("處理程序: (cmdPrintPage_Click)\r\n執行錯誤, 代碼: 482\r\n")));
    QCOMPARE(ui.shown[0].icon, MsgIcon::Exclamation);

    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    QCOMPARE(ui.shown.size(), 2);
    QVERIFY(ui.shown[1].text.startsWith(QStringLiteral("處理程序: (cmdPrint_Click)\r\n")));
    QVERIFY(w->cmdPrint->isEnabled());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);

    // Nothing else changed: same document, same page.
    QCOMPARE(w->preview().vsp().pageCount(), 5);
    QCOMPARE(w->preview().vsp().previewPage(), 5);
    QVERIFY(w->isVisible());
    w->hide();
}

void TestFrmPrint::builtInCsvExport()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    ReportPreview &p = w->preview();
    p.ResetPage(3);
    p.AddFGLine(QStringLiteral("標題"));
    p.AddFGLine(QString());
    p.vsp().setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    p.AddFGLine(QStringLiteral("a,b|\"q\"|c|dropped;"));
    QTemporaryDir dir;
    QString answer = dir.filePath(QStringLiteral("out.csv"));
    frmPrint::setSaveFileDialog([&](QWidget *, const QString &, const QString &, const QString &) { return answer; });

    w->cmdSaveDoc_Click();
    QCOMPARE(test::TestInstall::readFile(answer),
             QStringLiteral("標題,,\r\n,,\r\n\"a,b\",\"\"\"q\"\"\",c\r\n").toUtf8());
    QVERIFY(ui.shown.isEmpty());

    // A folder that does not exist: reported with the button's label, nothing written.
    answer = dir.filePath(QStringLiteral("missing/out.csv"));
    w->cmdSaveDoc_Click();
    QCOMPARE(ui.shown.size(), 1);
    QVERIFY(ui.shown[0].text.startsWith(QStringLiteral("處理程序: (frmPrint_cmdSaveDoc_Click)")));
    frmPrint::setSaveFileDialog({});
}

void TestFrmPrint::exportDialogs()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    QStringList proposed, filters;
    QString answer;
    frmPrint::setSaveFileDialog([&](QWidget *, const QString &, const QString &name, const QString &filter) {
        proposed << name;
        filters << filter;
        return answer;
    });
    QStringList csvFiles, xlsFiles, signalled;
    frmPrint::setExportHandlers([&](ReportPreview &p, const QString &f) { csvFiles << p.fvHeader + f; },
                                [&](ReportPreview &p, const QString &f) { xlsFiles << p.fvHeader + f; });
    QMetaObject::Connection c1 = connect(w, &frmPrint::saveCsvRequested, this,
                                         [&](const QString &f) { signalled << QStringLiteral("csv:") + f; });
    QMetaObject::Connection c2 = connect(w, &frmPrint::saveXlsRequested, this,
                                         [&](const QString &f) { signalled << QStringLiteral("xls:") + f; });

    w->cmdSaveDoc_Click(); // cancelled
    QVERIFY(csvFiles.isEmpty());
    QVERIFY(signalled.isEmpty());
    answer = QStringLiteral("/tmp/out.csv");
    w->cmdSaveDoc_Click();
    answer = QStringLiteral("/tmp/out.xls");
    w->cmdSaveXLS_Click();
    QCOMPARE(csvFiles, QStringList{QStringLiteral("分店進銷存日報表/tmp/out.csv")});
    QCOMPARE(xlsFiles, QStringList{QStringLiteral("分店進銷存日報表/tmp/out.xls")});
    QCOMPARE(signalled,
             (QStringList{QStringLiteral("csv:/tmp/out.csv"), QStringLiteral("xls:/tmp/out.xls")}));
    QCOMPARE(proposed.value(0), QStringLiteral("分店進銷存日報表"));
    QVERIFY(filters.value(0).startsWith(QStringLiteral("csv檔案(*.csv)")));
    QVERIFY(filters.value(2).startsWith(QStringLiteral("xls檔案(*.xls)")));
    QVERIFY(filters.value(2).contains(QStringLiteral("所有檔案")));

    w->preview().fvHeader.clear();
    w->cmdSaveDoc_Click();
    QCOMPARE(proposed.last(), QStringLiteral("HOF0318報表輸出"));
    disconnect(c1);
    disconnect(c2);
    QVERIFY(ui.shown.isEmpty());
}

void TestFrmPrint::exitAndEscHide()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    w->showPreview();
    QVERIFY(w->isVisible());
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(frmPrint::instance(), w);
    QCOMPARE(w->preview().vsp().pageCount(), 1); // the document stays
    w->showPreview();
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestFrmPrint::closeReloads()
{
    frmPrint *w = frmPrint::instance();
    w->showPreview();
    w->setWindowTitle(QStringLiteral("x"));
    w->preview().vsp().setZoom(150);
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    frmPrint *again = frmPrint::instance();
    QCOMPARE(again->windowTitle(), QStringLiteral("報表預覽畫面"));
    QCOMPARE(again->preview().vsp().zoom(), 80);
}

void TestFrmPrint::previewHostIsTheWindow()
{
    frmPrint::installPreviewHost();
    QCOMPARE(&previewHost().loadPreview(), &frmPrint::instance()->preview());
    setPreviewHost(nullptr);
    QVERIFY(&previewHost().loadPreview() != &frmPrint::instance()->preview());
}

void TestFrmPrint::screenshot()
{
    const QString path = qEnvironmentVariable("HOF_FRMPRINT_SHOT");
    if (path.isEmpty())
        QSKIP("HOF_FRMPRINT_SHOT not set");
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 200);
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::qWait(200);
    QVERIFY(w->grab().save(path));
    w->preview().toggleDisplayMode();
    QTest::qWait(100);
    QString facing = path;
    facing.replace(QStringLiteral(".png"), QStringLiteral("-facing.png"));
    QVERIFY(w->grab().save(facing));
    w->preview().toggleDisplayMode();
}

QTEST_MAIN(TestFrmPrint)
#include "tst_frmprint.moc"
