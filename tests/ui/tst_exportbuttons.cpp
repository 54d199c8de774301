// The preview window's export buttons with the real exports installed: the
// proposed name and folder, the filters, a cancelled dialog, the real save
// dialog, and the files written.

#include "foundation/GridModel.h"
#include "foundation/SettingsStore.h"
#include "output/BiffSheetAppender.h"
#include "output/CompoundFile.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "output/ui/ExportHandlers.h"
#include "output/ui/PreviewSettings.h"
#include "output/ui/frmPrint.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "SmallTmpfs.h"
#include "TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace hof;

// One frmPrint instance serves every test. Each test fills its preview afresh and answers the save
// dialog through a hook, so the tests share state only through that window, m_install and the HOF
// settings file that cleanup removes.
class TestExportButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void xlsButton();
    void csvButton();
    void cancelledDialogWritesNothing();
    void failuresLeaveTheOldFile_data();
    void failuresLeaveTheOldFile();
    void dialogsOpenInTheLastFolderOfTheirKind();
    void realDialogXlsxChoice();
    void realDialogAddsTheChosenExtension_data();
    void realDialogAddsTheChosenExtension();
    void csvCharsetOfTheConfiguration_data();
    void csvCharsetOfTheConfiguration();

private:
    // One call of the save dialog hook: the full path it proposed (folder plus name) and the
    // filter string it offered, in the order the dialog received them.
    struct Asked
    {
        QString proposed;
        QString filter;
    };
    // Answers the save dialog with `answer` and records what it was asked.
    void answerDialog(const QString &answer);
    void fillReport(const QString &title);
    QString documents() const { return m_install->root() + QStringLiteral("/我的文件"); }

    // Created in initTestCase and deleted in cleanupTestCase. documents() and every path the tests
    // write build on its root, so no test may run outside that span.
    test::TestInstall *m_install = nullptr;
    // Filled in call order by the hook that answerDialog installs. cleanup clears it, so indices
    // count from the start of each test.
    QList<Asked> m_asked;
};

void TestExportButtons::initTestCase()
{
    // The program id is set before the handlers are installed with this configuration. xlsButton
    // expects that id in the name proposed for a report without a title.
    m_install = new test::TestInstall;
    m_install->config.gsExeName = QStringLiteral("HOF0318");
    ExportHandlers::install(m_install->config);
    // The user's documents folder, as the desktop names it (XDG user dirs).
    QFile dirs(m_install->root() + QStringLiteral("/config/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // The quoted value is the absolute documents path, the folder that every first proposal is
    // expected to lie in.
    dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents()).toUtf8());
    dirs.close();
    // Made once here. dialogsOpenInTheLastFolderOfTheirKind removes it and makes it again, so the
    // tests after it still find it.
    QVERIFY(QDir().mkpath(documents()));
}

void TestExportButtons::cleanupTestCase()
{
    delete m_install;
    m_install = nullptr;
}

void TestExportButtons::cleanup()
{
    // Dropping the hook puts the real dialog back. Removing the HOF settings file means whatever
    // one test's saves stored there cannot change what the next test is offered.
    frmPrint::setSaveFileDialog({});
    m_asked.clear();
    QFile::remove(SettingsStore::fileFor(QStringLiteral("HOF")));
}

void TestExportButtons::answerDialog(const QString &answer)
{
    // Each call replaces the previous hook. The parent and the second string are ignored. An empty
    // answer stands for a cancelled dialog.
    frmPrint::setSaveFileDialog(
        [this, answer](QWidget *, const QString &, const QString &proposed, const QString &filter) {
            m_asked.append(Asked{proposed, filter});
            return answer;
        });
}

void TestExportButtons::fillReport(const QString &title)
{
    // Both exports here write the rows of fgList. The ResetPage argument matches the widest row
    // added: three here, two in csvCharsetOfTheConfiguration.
    PreparedReport &preview = frmPrint::instance()->preview();
    preview.fvHeader = title;
    preview.ResetPage(3);
    preview.fgList().addRow({QStringLiteral("分店產銷存日報表")});
    // Leading and trailing spaces and an apostrophe, which the CSV check in csvButton expects to
    // come through unchanged.
    preview.fgList().addRow({QStringLiteral(" 滷肉飯 "), QStringLiteral("35"), QStringLiteral("O'Neil")});
}

void TestExportButtons::xlsButton()
{
    test::RecordingUi ui;
    fillReport(QString());
    frmPrint *w = frmPrint::instance();
    w->show();
    QVERIFY(w->cmdSaveXLS->isVisible());
    const QString file = m_install->root() + QStringLiteral("/日報.xls");
    answerDialog(file);
    // A mouse click rather than a direct call, so the button must be visible and enabled on the
    // shown window.
    QTest::mouseClick(w->cmdSaveXLS, Qt::LeftButton);
    QCOMPARE(m_asked.size(), 1);
    // No title: the program id followed by 報表輸出, in the documents folder.
    QCOMPARE(m_asked[0].proposed, documents() + QStringLiteral("/HOF0318報表輸出"));
    QCOMPARE(m_asked[0].filter, QStringLiteral("xls檔案(*.xls);;xlsx檔案(*.xlsx);;所有檔案 (*)"));
    QVERIFY(ui.shown.isEmpty());
    // The file is read back as a compound document. The REPORT sheet must hold 3 used rows: the
    // column names plus the two rows fillReport added.
    const CompoundFile book = CompoundFile::read(file);
    QVERIFY(book.stream(QStringLiteral("Workbook")));
    // Column names and the two report lines.
    QCOMPARE(BiffSheetAppender::usedRows(*book.stream(QStringLiteral("Workbook")), QStringLiteral("REPORT")),
             3);
    // After the save, the working folder must be the program folder, whatever folder the dialog
    // was answered in.
    QCOMPARE(QDir::currentPath(), QDir(m_install->config.gsAppPath).absolutePath());
}

void TestExportButtons::csvButton()
{
    test::RecordingUi ui;
    fillReport(QStringLiteral("分店產銷存日報表"));
    frmPrint *w = frmPrint::instance();
    w->show();
    const QString file = m_install->root() + QStringLiteral("/日報.csv");
    answerDialog(file);
    QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
    QCOMPARE(m_asked.size(), 1);
    // With a title the proposal is that title in the documents folder, since no folder has been
    // remembered in this test.
    QCOMPARE(m_asked[0].proposed, documents() + QStringLiteral("/分店產銷存日報表"));
    QVERIFY(m_asked[0].filter.startsWith(QStringLiteral("csv檔案(*.csv)")));
    QVERIFY(ui.shown.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Expected bytes: the UTF-8 byte order mark, then CRLF-ended rows. The one-cell first row is
    // padded with two empty fields to match the three-cell row, and O'Neil stays unquoted.
    QCOMPARE(f.readAll(),
             "\xEF\xBB\xBF" + QStringLiteral("分店產銷存日報表,,\r\n 滷肉飯 ,35,O'Neil\r\n").toUtf8());
}

void TestExportButtons::cancelledDialogWritesNothing()
{
    test::RecordingUi ui;
    fillReport(QStringLiteral("分店產銷存日報表"));
    frmPrint *w = frmPrint::instance();
    w->show();
    const QStringList before = QDir(m_install->root()).entryList(QDir::Files);
    for (QPushButton *button : {w->cmdSaveXLS, w->cmdSaveDoc}) {
        // An empty answer and a bare name with no folder. Both must write nothing and show no box.
        for (const QString &answer : {QString(), QStringLiteral("分店產銷存日報表")}) {
            answerDialog(answer);
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    // Two buttons times two answers: four asks, so no click skipped the dialog.
    QCOMPARE(m_asked.size(), 4);
    QVERIFY(ui.shown.isEmpty());
    QCOMPARE(QDir(m_install->root()).entryList(QDir::Files), before);
    // The bare name must not end up as a file beside the program either.
    QVERIFY(!QFile::exists(m_install->config.gsAppPath + QStringLiteral("/分店產銷存日報表")));
}

void TestExportButtons::failuresLeaveTheOldFile_data()
{
    QTest::addColumn<QString>("button"); // csv, xls or print (to a PDF file)
    QTest::addColumn<QString>("place");  // full (disk), fifo or folder
    QTest::addColumn<QString>("label");  // of the failure report; empty: the "cannot open" dialog
    QTest::addColumn<QString>("reason");
    // Each row makes writing fail: a full tmpfs, a FIFO, or a folder standing at the file's path.
    // Only the XLS-onto-FIFO row expects the separate cannot-open dialog instead of a failure
    // report.
    const QString full = QStringLiteral("磁碟空間不足");
    QTest::newRow("CSV, full disk") << QStringLiteral("csv") << QStringLiteral("full")
                                    << QStringLiteral("(frmPrint_cmdSaveDoc_Click)") << full;
    QTest::newRow("XLS, full disk") << QStringLiteral("xls") << QStringLiteral("full")
                                    << QStringLiteral("(frmVSPBlank_Save2XLS)") << full;
    QTest::newRow("print to file, full disk")
        << QStringLiteral("print") << QStringLiteral("full") << QStringLiteral("(cmdPrint_Click)") << full;
    QTest::newRow("CSV, folder") << QStringLiteral("csv") << QStringLiteral("folder")
                                 << QStringLiteral("(frmPrint_cmdSaveDoc_Click)")
                                 << QStringLiteral("是一個資料夾");
    QTest::newRow("XLS, FIFO") << QStringLiteral("xls") << QStringLiteral("fifo") << QString()
                               << QStringLiteral("不是一般檔案");
    QTest::newRow("print to file, FIFO")
        << QStringLiteral("print") << QStringLiteral("fifo") << QStringLiteral("(cmdPrint_Click)")
        << QStringLiteral("不是一般檔案");
}

void TestExportButtons::failuresLeaveTheOldFile()
{
    QFETCH(QString, button);
    QFETCH(QString, place);
    QFETCH(QString, label);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/日報.out");
    const QByteArray earlier("the report exported yesterday\n");
    bool mounted = false;
    // Full disk: a small tmpfs is mounted over the temporary folder and the earlier file is
    // written. Then the space is filled, and the test is skipped where mounting is not possible.
    if (place == QLatin1String("full")) {
        QString why;
        if (!test::SmallTmpfs::mount(dir.path(), 256, &why))
            QSKIP(qPrintable(why));
        mounted = true;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
        f.close();
        QVERIFY(test::SmallTmpfs::fill(dir.path(), 0));
    } else if (place == QLatin1String("fifo")) {
        // Nothing ever reads this FIFO. A blocking open for writing would wait for a reader, and
        // the test expects the export to report it as not a regular file.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    } else {
        QVERIFY(QDir().mkdir(file));
    }
    test::RecordingUi ui;
    fillReport(QStringLiteral("分店產銷存日報表"));
    frmPrint *w = frmPrint::instance();
    ReportDocument &doc = w->preview().document();
    // One paragraph gives the print button a page to send. The CSV and XLS paths use the fgList
    // rows.
    doc.startDoc();
    doc.paragraph(QStringLiteral("分店產銷存日報表"));
    doc.endDoc();
    w->show();
    answerDialog(file);
    if (button == QLatin1String("print")) {
        // Set only around the click, so this one print goes to the PDF file and later tests print
        // as usual.
        qputenv("HOF_PRINT_TO_PDF", QFile::encodeName(file));
        QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
        qunsetenv("HOF_PRINT_TO_PDF");
    } else {
        QTest::mouseClick(button == QLatin1String("csv") ? w->cmdSaveDoc : w->cmdSaveXLS, Qt::LeftButton);
    }
    struct stat st;
    // lstat, so the entry's own type is checked. The entry must still exist after every failure,
    // and only a regular file is read back.
    QCOMPARE(::lstat(QFile::encodeName(file).constData(), &st), 0);
    QByteArray after;
    if (S_ISREG(st.st_mode)) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        after = f.readAll();
    }
    // Any entry besides 日報.out, such as a half-written copy, counts as left behind. It is gathered
    // before the unmount, which would hide the tmpfs contents.
    const QStringList left = test::SmallTmpfs::strays(dir.path(), {QStringLiteral("日報.out")});
    // Unmounted before any check: a failing QCOMPARE returns at once and would leave the tmpfs
    // mounted.
    if (mounted)
        test::SmallTmpfs::unmount(dir.path());
    w->hide();

    QCOMPARE(left, QStringList());
    // Full disk: the earlier bytes must be unchanged, not truncated or partly overwritten.
    // Otherwise the FIFO or folder must keep its type.
    if (place == QLatin1String("full"))
        QCOMPARE(after, earlier);
    else
        QVERIFY(place == QLatin1String("fifo") ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    // Exactly one box per failure. With no label it is the cannot-open dialog, whose message
    // starts with the path. Otherwise it is the report text, which starts with the procedure label
    // and names the reason and the path.
    QCOMPARE(ui.shown.size(), 1);
    if (label.isEmpty()) {
        QCOMPARE(ui.shown[0].kind, test::RecordingUi::Shown::Dialog);
        QVERIFY(ui.shown[0].dialog.message.startsWith(QStringLiteral("無法開啟輸出檔:") + file));
        QVERIFY2(ui.shown[0].dialog.message.contains(reason), qPrintable(ui.shown[0].dialog.message));
    } else {
        QVERIFY2(ui.shown[0].text.startsWith(QStringLiteral("處理程序: ") + label),
                 qPrintable(ui.shown[0].text));
        QVERIFY2(ui.shown[0].text.contains(reason), qPrintable(ui.shown[0].text));
        HOF_VERIFY_CONTAINS(ui.shown[0].text, file);
    }
}

void TestExportButtons::dialogsOpenInTheLastFolderOfTheirKind()
{
    test::RecordingUi ui;
    fillReport(QStringLiteral("分店產銷存日報表"));
    frmPrint *w = frmPrint::instance();
    w->show();
    const QString xlsFolder = m_install->root() + QStringLiteral("/月報");
    const QString csvFolder = m_install->root() + QStringLiteral("/文字檔");
    QVERIFY(QDir().mkpath(xlsFolder));
    QVERIFY(QDir().mkpath(csvFolder));
    // Handlers are called directly. A save that names a folder should make that folder the one
    // remembered for its kind.
    answerDialog(xlsFolder + QStringLiteral("/一月.xlsx"));
    w->cmdSaveXLS_Click();
    answerDialog(csvFolder + QStringLiteral("/一月.csv"));
    w->cmdSaveDoc_Click();
    // Each kind opens where it was last saved; a cancelled dialog changes nothing.
    answerDialog(QString());
    w->cmdSaveXLS_Click();
    w->cmdSaveDoc_Click();
    w->cmdSaveXLS_Click();
    // Two saves, then three cancelled asks. Asks 2 and 4 start in the xlsx save's folder, so both
    // workbook kinds share one memory. Ask 3 starts in the CSV folder.
    QCOMPARE(m_asked.size(), 5);
    QCOMPARE(m_asked[0].proposed, documents() + QStringLiteral("/分店產銷存日報表"));
    QCOMPARE(m_asked[1].proposed, documents() + QStringLiteral("/分店產銷存日報表"));
    QCOMPARE(m_asked[2].proposed, xlsFolder + QStringLiteral("/分店產銷存日報表"));
    QCOMPARE(m_asked[3].proposed, csvFolder + QStringLiteral("/分店產銷存日報表"));
    QCOMPARE(m_asked[4].proposed, xlsFolder + QStringLiteral("/分店產銷存日報表"));
    QVERIFY(QFile::exists(xlsFolder + QStringLiteral("/一月.xlsx")));
    // A remembered folder that is gone: the documents folder; without that
    // either, the home folder. Never the program folder.
    QVERIFY(QDir(xlsFolder).removeRecursively());
    // The remembered folder is gone, so the proposal falls back to documents.
    w->cmdSaveXLS_Click();
    QCOMPARE(m_asked.last().proposed, documents() + QStringLiteral("/分店產銷存日報表"));
    QVERIFY(QDir(documents()).removeRecursively());
    w->cmdSaveXLS_Click();
    QCOMPARE(m_asked.last().proposed, QDir::homePath() + QStringLiteral("/分店產銷存日報表"));
    // Made again so later tests find the documents folder.
    QVERIFY(QDir().mkpath(documents()));
    QVERIFY(ui.shown.isEmpty());
    w->hide();
}

void TestExportButtons::realDialogXlsxChoice()
{
    // The system's own save dialog: it opens in the documents folder with the
    // proposed name, and a name typed under the xlsx choice gets ".xlsx".
    test::RecordingUi ui;
    fillReport(QStringLiteral("分店產銷存日報表"));
    frmPrint *w = frmPrint::instance();
    w->show();
    QString folder, name, title;
    bool seen = false;
    // Posted before the click. The dialog's own event loop fires this zero-time timer while the
    // dialog is the active modal widget. If none is up, seen stays false and the test fails.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // Without widgets of these object names the dialog is rejected, so its exec returns
        // instead of waiting.
        if (!edit || !types) {
            dialog->reject();
            return;
        }
        name = edit->text();
        // The user picks the second choice and types a name.
        types->setFocus();
        // One Down moves the choice from xls to xlsx, the order of the filter string checked in
        // xlsButton.
        QTest::keyClick(types, Qt::Key_Down);
        edit->setText(QStringLiteral("一月"));
        // Accepting as the save button does (QFileDialog keeps accept() protected).
        static_cast<QDialog *>(dialog)->accept();
    });
    w->cmdSaveXLS_Click();
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("另存新檔"));
    QCOMPARE(folder, QDir(documents()).absolutePath());
    QCOMPARE(name, QStringLiteral("分店產銷存日報表"));
    const QString file = documents() + QStringLiteral("/一月.xlsx");
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The written file must begin with the ZIP local-header signature, as an xlsx package does and
    // an .xls compound file does not.
    QVERIFY(f.read(4) == QByteArray("PK\x03\x04"));
    QVERIFY(ui.shown.isEmpty());
    w->hide();
}

void TestExportButtons::realDialogAddsTheChosenExtension_data()
{
    QTest::addColumn<bool>("csv");   // the CSV button, else the workbook button
    QTest::addColumn<int>("choice"); // the filter chosen, from the first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // A typed suffix is kept as typed, even ".2026". The all-files choice adds nothing.
    QTest::newRow("csv, bare name") << true << 0 << QStringLiteral("一月") << QStringLiteral("一月.csv");
    QTest::newRow("csv, own extension kept")
        << true << 0 << QStringLiteral("一月.txt") << QStringLiteral("一月.txt");
    QTest::newRow("csv, all files") << true << 1 << QStringLiteral("一月") << QStringLiteral("一月");
    QTest::newRow("xls, bare name") << false << 0 << QStringLiteral("二月") << QStringLiteral("二月.xls");
    QTest::newRow("xls, dotted name kept")
        << false << 0 << QStringLiteral("二月.2026") << QStringLiteral("二月.2026");
    QTest::newRow("xlsx, bare name") << false << 1 << QStringLiteral("三月") << QStringLiteral("三月.xlsx");
    QTest::newRow("xlsx, back to xls") << false << -1 << QStringLiteral("四月") << QStringLiteral("四月.xls");
    QTest::newRow("xls, all files") << false << 2 << QStringLiteral("五月") << QStringLiteral("五月");
}

void TestExportButtons::realDialogAddsTheChosenExtension()
{
    // The system's own save dialog, a name typed under a choice; -1 picks
    // the xlsx choice and then the xls one again.
    QFETCH(bool, csv);
    QFETCH(int, choice);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // Emptied first because the check wants exactly one file in documents: the one this save
    // wrote.
    for (const QString &file : QDir(documents()).entryList(QDir::Files))
        QFile::remove(documents() + QLatin1Char('/') + file);
    test::RecordingUi ui;
    fillReport(QStringLiteral("分店產銷存日報表"));
    frmPrint *w = frmPrint::instance();
    w->show();
    QString filter;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        auto *types = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")) : nullptr;
        if (!edit || !types) {
            if (dialog)
                dialog->reject();
            return;
        }
        types->setFocus();
        // -1: the xlsx choice is made and then left, so the name must get ".xls", not the
        // extension of the choice passed through.
        if (choice < 0) {
            QTest::keyClick(types, Qt::Key_Down);
            QTest::keyClick(types, Qt::Key_Up);
        }
        for (int i = 0; i < choice; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        // Read after the key presses. A non-empty value also shows that the dialog was reached.
        filter = dialog->selectedNameFilter();
        edit->setText(typed);
        static_cast<QDialog *>(dialog)->accept();
    });
    if (csv)
        w->cmdSaveDoc_Click();
    else
        w->cmdSaveXLS_Click();
    QVERIFY2(!filter.isEmpty(), "no save dialog");
    const QStringList files = QDir(documents()).entryList(QDir::Files);
    // Removed before the comparison, so a failing row still leaves documents empty for the next
    // one.
    for (const QString &file : files)
        QFile::remove(documents() + QLatin1Char('/') + file);
    QVERIFY2(files == QStringList{written},
             qPrintable(filter + QStringLiteral(": ") + files.join(QLatin1Char(' '))));
    QVERIFY(ui.shown.isEmpty());
    w->hide();
}

void TestExportButtons::csvCharsetOfTheConfiguration_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("written"); // empty: nothing written, the failure box
    // written holds the exact expected bytes. The UTF-8 row has no byte order mark, unlike the
    // default output checked in csvButton.
    QTest::newRow("BIG5") << QStringLiteral("BIG5") << QByteArray("\xA4\xEB\xB3\xF8,35\r\n");
    QTest::newRow("UTF-8, no mark") << QStringLiteral("UTF-8") << QStringLiteral("月報,35\r\n").toUtf8();
    QTest::newRow("unknown") << QStringLiteral("BIG5X") << QByteArray();
}

void TestExportButtons::csvCharsetOfTheConfiguration()
{
    // IDPARAM.INI's CsvCharset, read at each save.
    QFETCH(QString, setting);
    QFETCH(QByteArray, written);
    test::RecordingUi ui;
    // Written before the click and emptied after it: the charset is read at each save and must not
    // reach other tests.
    m_install->writeIni(QStringLiteral("[PARAM]\nCsvCharset=") + setting + QStringLiteral("\n"));
    PreparedReport &preview = frmPrint::instance()->preview();
    preview.ResetPage(2);
    preview.fgList().addRow({QStringLiteral("月報"), QStringLiteral("35")});
    frmPrint *w = frmPrint::instance();
    w->show();
    const QString file = m_install->root() + QStringLiteral("/月報.csv");
    answerDialog(file);
    QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
    m_install->writeIni(QString());
    w->hide();
    // Unknown charset: one box naming the procedure and the quoted setting, and no file at all,
    // not even an empty one.
    if (written.isEmpty()) {
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown[0].text.contains(QStringLiteral("(frmPrint_cmdSaveDoc_Click)")) &&
                     ui.shown[0].text.contains(QStringLiteral("\"BIG5X\"")),
                 qPrintable(ui.shown[0].text));
        QVERIFY(!QFile::exists(file));
        return;
    }
    QVERIFY(ui.shown.isEmpty());
    QCOMPARE(test::TestInstall::readFile(file), written);
    QFile::remove(file);
}

// QTEST_MAIN creates the QApplication that the windows and the real file dialog need.
QTEST_MAIN(TestExportButtons)
#include "tst_exportbuttons.moc"
