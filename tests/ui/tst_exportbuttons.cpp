// The preview window's export buttons with the real exports installed: the
// proposed name, the filters, a cancelled dialog, and the files written.

#include "foundation/Globals.h"
#include "foundation/GridModel.h"
#include "output/BiffSheetAppender.h"
#include "output/CompoundFile.h"
#include "output/ReportPreview.h"
#include "output/ui/ExportHandlers.h"
#include "output/ui/frmPrint.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace hof;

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

private:
    struct Asked
    {
        QString proposed;
        QString filter;
    };
    // Answers the save dialog with `answer` and records what it was asked.
    void answerDialog(const QString &answer);
    void fillReport(const QString &title);

    test::TestInstall *m_install = nullptr;
    QList<Asked> m_asked;
};

void TestExportButtons::initTestCase()
{
    m_install = new test::TestInstall;
    gsExeName = QStringLiteral("HOF0318");
    ExportHandlers::install();
}

void TestExportButtons::cleanupTestCase()
{
    delete m_install;
    m_install = nullptr;
}

void TestExportButtons::cleanup()
{
    frmPrint::setSaveFileDialog({});
    m_asked.clear();
}

void TestExportButtons::answerDialog(const QString &answer)
{
    frmPrint::setSaveFileDialog(
        [this, answer](QWidget *, const QString &, const QString &proposed, const QString &filter) {
            m_asked.append(Asked{proposed, filter});
            return answer;
        });
}

void TestExportButtons::fillReport(const QString &title)
{
    ReportPreview &preview = frmPrint::instance()->preview();
    preview.fvHeader = title;
    preview.ResetPage(3);
    preview.fgList().addRow({QStringLiteral("分店產銷存日報表")});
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
    QTest::mouseClick(w->cmdSaveXLS, Qt::LeftButton);
    QCOMPARE(m_asked.size(), 1);
    // No title: the program id followed by 報表輸出.
    QCOMPARE(m_asked[0].proposed, QStringLiteral("HOF0318報表輸出"));
    QVERIFY(m_asked[0].filter.startsWith(QStringLiteral("xls檔案(*.xls)")));
    QVERIFY(m_asked[0].filter.contains(QStringLiteral("所有檔案")));
    QVERIFY(ui.shown.isEmpty());
    const CompoundFile book = CompoundFile::read(file);
    QVERIFY(book.stream(QStringLiteral("Workbook")));
    // Column names and the two report lines.
    QCOMPARE(BiffSheetAppender::usedRows(*book.stream(QStringLiteral("Workbook")), QStringLiteral("REPORT")),
             3);
    QCOMPARE(QDir::currentPath(), QDir(gsAppPath).absolutePath());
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
    QCOMPARE(m_asked[0].proposed, QStringLiteral("分店產銷存日報表"));
    QVERIFY(m_asked[0].filter.startsWith(QStringLiteral("csv檔案(*.csv)")));
    QVERIFY(ui.shown.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("分店產銷存日報表,,\r\n 滷肉飯 ,35,O'Neil\r\n"));
}

void TestExportButtons::cancelledDialogWritesNothing()
{
    test::RecordingUi ui;
    fillReport(QStringLiteral("分店產銷存日報表"));
    frmPrint *w = frmPrint::instance();
    w->show();
    const QStringList before = QDir(m_install->root()).entryList(QDir::Files);
    for (QPushButton *button : {w->cmdSaveXLS, w->cmdSaveDoc}) {
        for (const QString &answer : {QString(), QStringLiteral("分店產銷存日報表")}) {
            answerDialog(answer);
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    QCOMPARE(m_asked.size(), 4);
    QVERIFY(ui.shown.isEmpty());
    QCOMPARE(QDir(m_install->root()).entryList(QDir::Files), before);
    QVERIFY(!QFile::exists(gsAppPath + QStringLiteral("/分店產銷存日報表")));
}

QTEST_MAIN(TestExportButtons)
#include "tst_exportbuttons.moc"
