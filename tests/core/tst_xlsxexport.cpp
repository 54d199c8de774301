// The .xlsx export: the same content as the new Excel 97-2003 workbook (sheet
// REPORT, the F0.. row, trimmed cells), read back by openpyxl and by
// LibreOffice, with figures in plain decimal form as number cells; the
// template is never used for it; failures keep the old file.

#include "foundation/GridModel.h"
#include "output/PreparedReport.h"
#include "output/ReportExport.h"
#include "output/XlsxWorkbook.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "TestEnv.h"
#include "XlsxReaders.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

using namespace hof;
using hof::test::RecordingUi;
using hof::test::TestInstall;
using hof::test::XlsxReaders;

namespace {

// Gives an empty array when the file cannot be opened, so an absent template compares equal to an
// absent one.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The figures of reportLines(), which become number cells.
QSet<QString> reportFigures()
{
    // 4498500 is the total row's figure; i * 3 gives 0, 3, ... 897 for the 300 item rows.
    QSet<QString> figures{QStringLiteral("4498500")};
    for (int i = 0; i < 300; ++i)
        figures.insert(QString::number(i * 3));
    return figures;
}

// Report lines as the builders add them, with the awkward cells: quotes,
// blanks to trim, a blank-only cell, digits that must stay text, commas and
// quotes for the CSV conversion, texts at and near a cell's limit.
QList<QStringList> reportLines(int k)
{
    QList<QStringList> rows;
    rows.append({QStringLiteral("分店產銷存日報表(預製生產)")});
    rows.append({QStringLiteral("營業日期: 2024/03/05"), QString(), QStringLiteral("分店: 全部")});
    rows.append(QStringList());
    QStringList caption;
    for (int c = 0; c < k; ++c)
        caption.append(QStringLiteral("欄位%1").arg(c));
    rows.append(caption);
    rows.append({QStringLiteral("O'Neil"), QStringLiteral("  前後空白  "), QString(),
                 QStringLiteral("a,b \"q\""), QStringLiteral("Café"), QStringLiteral("   "),
                 QStringLiteral("0035"), QStringLiteral("1.50"), QStringLiteral("<&>")});
    for (int i = 0; i < 300; ++i)
        rows.append(
            {QStringLiteral("滷牛腱%1號").arg(i), QString::number(i * 3), QStringLiteral("item %1").arg(i)});
    rows.append({QString(XlsxWorkbook::kMaxText, QChar(0x5927))});
    rows.append({QStringLiteral("合計"), QStringLiteral("4498500")});
    return rows;
}

// The sheet as the readers give it; openpyxl marks number cells with "#",
// so the figures are marked when `figures` names them.
QList<QStringList> expectedSheet(const QList<QStringList> &lines, int k, const QSet<QString> &figures = {})
{
    // Each line is cut or padded to k cells and trimmed. For example, "  前後空白  " becomes "前後空白", "
    // " becomes empty and "3" becomes "#3" when figures names it. "0035" and "1.50" are not
    // figures, so they stay texts.
    QList<QStringList> rows;
    QStringList names;
    for (int c = 0; c < k; ++c)
        names.append(QStringLiteral("F%1").arg(c));
    rows.append(names);
    for (const QStringList &line : lines) {
        QStringList cells;
        for (int c = 0; c < k; ++c) {
            const QString cell = c < line.size() ? line[c].trimmed() : QString();
            cells.append(figures.contains(cell) ? QLatin1Char('#') + cell : cell);
        }
        rows.append(cells);
    }
    return XlsxReaders::normalised(rows);
}

void compareRows(const QList<QStringList> &got, const QList<QStringList> &expected)
{
    // Sizes are compared first, then row by row, so a failure shows the first row that differs
    // rather than the whole sheet.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype r = 0; r < got.size(); ++r)
        QCOMPARE(got[r], expected[r]);
}

void writeTemplate(const QString &file)
{
    QFile f(file);
    // QVERIFY returns only from this helper, so a failed open does not stop the calling test here.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The content is not a workbook; the test only checks that its bytes are unchanged after the
    // export.
    f.write("not looked at for an xlsx target");
}

} // namespace

class TstXlsxExport : public QObject
{
    Q_OBJECT

private slots:
    void newWorkbookReadsBackInBothReaders_data();
    void newWorkbookReadsBackInBothReaders();
    void existingFileIsReplaced();
    void failuresKeepTheOldFile_data();
    void failuresKeepTheOldFile();
    void unwritableTarget();
    void xlsNamesStayExcel97();
    void figuresAreNumberCells_data();
    void figuresAreNumberCells();
};

void TstXlsxExport::newWorkbookReadsBackInBothReaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withTemplate");
    // The second row expects success with ".XLSX", so the suffix must be matched without regard to
    // case.
    QTest::newRow("no template") << QStringLiteral("分店報表.xlsx") << false;
    // The template is an .xls: an .xlsx target never uses it.
    QTest::newRow("template present, upper-case suffix") << QStringLiteral("分店報表.XLSX") << true;
}

void TstXlsxExport::newWorkbookReadsBackInBothReaders()
{
    QFETCH(QString, name);
    QFETCH(bool, withTemplate);
    TestInstall install;
    RecordingUi ui;
    if (withTemplate)
        writeTemplate(ReportExport::templateFile(install.config.gsAppPath));
    // Read after the template is written; with no template both reads are empty, and the later
    // comparison also proves that none was created.
    const QByteArray templateBefore = readAll(ReportExport::templateFile(install.config.gsAppPath));
    // Lines shorter than 20 cells are padded with empty cells in the expected sheet.
    const int k = 20;
    PreparedReport preview;
    preview.ResetPage(k);
    const QList<QStringList> lines = reportLines(k);
    for (const QStringList &line : lines)
        preview.fgList().addRow(line);
    const QString file = install.root() + QLatin1Char('/') + name;
    QVERIFY(ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    QVERIFY(ui.shown.isEmpty());
    // The export must leave the current directory at the application path.
    QCOMPARE(QDir::currentPath(), QDir(install.config.gsAppPath).absolutePath());
    QCOMPARE(readAll(ReportExport::templateFile(install.config.gsAppPath)), templateBefore);
    // "PK\x03\x04" starts a zip archive, the container of an .xlsx.
    QVERIFY(readAll(file).startsWith("PK\x03\x04"));

    // Without figure marks: LibreOffice's reading is compared to plain texts, while openpyxl's
    // uses the "#" marks.
    const QList<QStringList> expected = expectedSheet(lines, k);
    QString error;
    QStringList order;
    const auto sheets = XlsxReaders::openpyxl(file, &order, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // order receives the sheet names in workbook order; REPORT must be the only one.
    QCOMPARE(order, QStringList{QStringLiteral("REPORT")});
    compareRows(sheets.value(QStringLiteral("REPORT")), expectedSheet(lines, k, reportFigures()));
    // The export list itself keeps its blanks.
    QCOMPARE(preview.fgList().text(4, 1), QStringLiteral("  前後空白  "));

    // Skipped after the openpyxl checks, so those still count without LibreOffice.
    if (!XlsxReaders::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed");
    compareRows(XlsxReaders::libreOffice(file, &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TstXlsxExport::existingFileIsReplaced()
{
    TestInstall install;
    RecordingUi ui;
    const QString file = install.root() + QStringLiteral("/報表.xlsx");
    GridModel big;
    big.setFixedRows(0);
    big.setCols(3);
    // 50 rows of 3 columns, then 1 row of 2: the second save must leave nothing of the first.
    for (int i = 0; i < 50; ++i)
        big.addRow({QStringLiteral("舊%1").arg(i), QStringLiteral("x"), QStringLiteral("y")});
    QVERIFY(ReportExport::Save2XLSX(big, file));
    GridModel small;
    small.setFixedRows(0);
    small.setCols(2);
    small.addRow({QStringLiteral("新"), QStringLiteral("1")});
    QVERIFY(ReportExport::Save2XLSX(small, file));
    QString error;
    const auto sheets = XlsxReaders::openpyxl(file, nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    compareRows(sheets.value(QStringLiteral("REPORT")),
                {{QStringLiteral("F0"), QStringLiteral("F1")}, {QStringLiteral("新"), QStringLiteral("#1")}});
    QVERIFY(ui.shown.isEmpty());
    // Nothing is left beside the target (the workbook is made elsewhere).
    QCOMPARE(QDir(install.root()).entryList(QDir::Files), QStringList{QStringLiteral("報表.xlsx")});
}

void TstXlsxExport::failuresKeepTheOldFile_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<QString>("reason");
    // The reason is the limit named in the message: a 32,768-unit text, or 16,385 columns.
    QTest::newRow("text longer than a cell holds")
        << 2 << XlsxWorkbook::kMaxText + 1 << QStringLiteral("32767");
    QTest::newRow("more columns than a sheet has")
        << XlsxWorkbook::kMaxCols + 1 << 1 << QStringLiteral("16384");
}

void TstXlsxExport::failuresKeepTheOldFile()
{
    QFETCH(int, cols);
    QFETCH(int, textLength);
    QFETCH(QString, reason);
    TestInstall install;
    RecordingUi ui;
    const QString file = install.root() + QStringLiteral("/報表.xlsx");
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // These exact bytes must survive the failed save unchanged.
    old.write("the workbook of yesterday");
    old.close();
    GridModel grid;
    grid.setFixedRows(0);
    grid.setCols(cols);
    grid.addRow({QStringLiteral("第一列")});
    grid.addRow({QStringLiteral("a"), QString(textLength, QLatin1Char('x'))});
    QVERIFY(!ReportExport::Save2XLSX(grid, file));
    QCOMPARE(ui.shown.size(), 1);
    // The message names the routine that failed.
    HOF_VERIFY_CONTAINS(ui.shown[0].text, QStringLiteral("(frmVSPBlank_Save2XLSX)"));
    QVERIFY2(ui.shown[0].text.contains(reason), qPrintable(ui.shown[0].text));
    QCOMPARE(readAll(file), QByteArray("the workbook of yesterday"));
    QCOMPARE(QDir(install.root()).entryList(QDir::Files), QStringList{QStringLiteral("報表.xlsx")});
}

void TstXlsxExport::unwritableTarget()
{
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    preview.ResetPage(2);
    preview.fgList().addRow({QStringLiteral("a"), QStringLiteral("b")});
    // The folder does not exist, so the output file cannot be opened.
    const QString file = install.root() + QStringLiteral("/沒有這個資料夾/out.xlsx");
    QVERIFY(!ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].kind, RecordingUi::Shown::Dialog);
    // The message, then the writer's reason on a line of its own.
    QVERIFY2(ui.shown[0].dialog.message.startsWith(QStringLiteral("無法開啟輸出檔:") + file +
                                                   QStringLiteral("\r\n")),
             qPrintable(ui.shown[0].dialog.message));
    // The current directory is restored even when the save fails.
    QCOMPARE(QDir::currentPath(), QDir(install.config.gsAppPath).absolutePath());
}

void TstXlsxExport::xlsNamesStayExcel97()
{
    // Only the .xlsx ending chooses the new format; ".xlsx.xls" and a name
    // without an ending are Excel 97-2003 as before.
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    preview.ResetPage(2);
    preview.fgList().addRow({QStringLiteral("a"), QStringLiteral("b")});
    for (const QString &name : {QStringLiteral("/a.xlsx.xls"), QStringLiteral("/報表")}) {
        const QString file = install.root() + name;
        QVERIFY(ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
        // "\xD0\xCF\x11\xE0" starts the compound file that holds an Excel 97-2003 workbook.
        QVERIFY2(readAll(file).startsWith("\xD0\xCF\x11\xE0"), qPrintable(name));
    }
    QVERIFY(ui.shown.isEmpty());
}

void TstXlsxExport::figuresAreNumberCells_data()
{
    // openpyxl's reading: a number cell as "#" and its value, a text as it is.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("read");
    // Number cells are plain decimals: an optional minus, no leading zeros, digits on both sides
    // of a point, no trailing zero in the fraction, and at most 11 digits; blanks are trimmed
    // first. "-0", "+3", "1,234" and 12 digits stay texts.
    QTest::newRow("fraction") << QStringLiteral("12.5") << QStringLiteral("#12.5");
    QTest::newRow("negative") << QStringLiteral("-3") << QStringLiteral("#-3");
    QTest::newRow("amount") << QStringLiteral("4098639") << QStringLiteral("#4098639");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("#0");
    QTest::newRow("negative fraction below one") << QStringLiteral("-0.5") << QStringLiteral("#-0.5");
    QTest::newRow("blanks trimmed first") << QStringLiteral(" 35 ") << QStringLiteral("#35");
    QTest::newRow("11 digits") << QStringLiteral("12345678901") << QStringLiteral("#12345678901");
    // Texts a general format would show otherwise, and texts that only look
    // like figures: a code with leading zeros, an exponent, a bare point.
    QTest::newRow("leading zeros") << QStringLiteral("0035") << QStringLiteral("0035");
    QTest::newRow("exponent") << QStringLiteral("1e5") << QStringLiteral("1e5");
    QTest::newRow("trailing point") << QStringLiteral("12.") << QStringLiteral("12.");
    QTest::newRow("leading point") << QStringLiteral(".5") << QStringLiteral(".5");
    QTest::newRow("trailing zero") << QStringLiteral("1.50") << QStringLiteral("1.50");
    QTest::newRow("minus zero") << QStringLiteral("-0") << QStringLiteral("-0");
    QTest::newRow("plus sign") << QStringLiteral("+3") << QStringLiteral("+3");
    QTest::newRow("grouped") << QStringLiteral("1,234") << QStringLiteral("1,234");
    QTest::newRow("12 digits (general shows an exponent)")
        << QStringLiteral("123456789012") << QStringLiteral("123456789012");
    QTest::newRow("with a unit") << QStringLiteral("12.5kg") << QStringLiteral("12.5kg");
    QTest::newRow("rate") << QStringLiteral("22.198%") << QStringLiteral("22.198%");
    QTest::newRow("full-width digits") << QStringLiteral("１２") << QStringLiteral("１２");
}

void TstXlsxExport::figuresAreNumberCells()
{
    QFETCH(QString, cell);
    QFETCH(QString, read);
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    preview.ResetPage(2);
    // A two-column sheet with one data row, so the expected sheet is the F0/F1 row and that row.
    preview.fgList().addRow({QStringLiteral("合計"), cell});
    const QString file = install.root() + QStringLiteral("/報表.xlsx");
    QVERIFY(ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    QString error;
    const auto sheets = XlsxReaders::openpyxl(file, nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The column names stay texts.
    compareRows(sheets.value(QStringLiteral("REPORT")),
                {{QStringLiteral("F0"), QStringLiteral("F1")}, {QStringLiteral("合計"), read}});
    QVERIFY(ui.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TstXlsxExport)
#include "tst_xlsxexport.moc"
