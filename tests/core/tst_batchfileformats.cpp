// The files a batch run hands on, read as their recipients read them: the
// CSV in the character set the run or IDPARAM.INI names (an unknown name a
// usage error), figures in the .xlsx that a spreadsheet adds up while the
// .xls keeps text cells, and the PDF's document properties.

#include "foundation/ProgramVersion.h"

#include "BatchInstall.h"
#include "CsvReaders.h"
#include "PdfInfo.h"
#include "TestEnv.h"
#include "XlsxReaders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

// Each marked case expects exactly this sequence at the file's start and nowhere else. Unmarked
// cases expect it nowhere. The stale file below is written with it as well, so leftover old bytes
// would show up in the count.
const QByteArray kMark("\xEF\xBB\xBF");

// These are the shared arguments of a single-day run over all stores and all types. Each test puts
// the identity options before them and its own options after them.
QStringList singleDay()
{
    return {QStringLiteral("--batch"),    QStringLiteral("single-day"), QStringLiteral("--end"),
            QStringLiteral("2026/12/11"), QStringLiteral("--stores"),   QStringLiteral("all"),
            QStringLiteral("--types"),    QStringLiteral("all")};
}

// DAT/IDPARAM.INI of the installation: the customer name and extra lines.
void writeIni(const BatchInstall &install, const QStringList &extra = {})
{
    // The file is opened with Truncate, so each call replaces the whole INI. A call with no extra
    // lines puts back the plain file with only the customer name.
    QFile ini(install.root() + QStringLiteral("/DAT/IDPARAM.INI"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Lines end in CRLF, including the last one, and are written as UTF-8 bytes. This CustName is
    // the Author the PDF test expects.
    ini.write((QStringList{QStringLiteral("[PARAM]"), QStringLiteral("CustName=測試餐飲")} + extra)
                  .join(QStringLiteral("\r\n"))
                  .append(QStringLiteral("\r\n"))
                  .toUtf8());
}

// Adds below the sheet a row of =SUM formulas over the table rows (after
// the caption row "項目名稱", up to the row "合計") for every column whose
// total is a figure, and saves the workbook as `out`; prints the row numbers.
const char *kAddSums = R"PY(
import openpyxl, sys
from openpyxl.utils import get_column_letter
book = openpyxl.load_workbook(sys.argv[1])
sh = book["REPORT"]
first = total = None
for row in sh.iter_rows():
    if row[0].value == "項目名稱":
        first = row[0].row + 1
    if row[0].value == "合計":
        total = row[0].row
end = sh.max_row + 2
for c in range(2, sh.max_column + 1):
    if isinstance(sh.cell(total, c).value, (int, float)):
        L = get_column_letter(c)
        sh.cell(end, c).value = "=SUM(%s%d:%s%d)" % (L, first, L, total - 1)
book.save(sys.argv[2])
print(first, total, end)
)PY";

} // namespace

// Every test runs the program against the one installation held in m_install. Tests that add INI
// lines write the plain INI back after their run, so the next data row starts from the default.
class TstBatchFileFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvInTheNamedCharset_data();
    void csvInTheNamedCharset();
    void unknownCharsetIsAUsageError_data();
    void unknownCharsetIsAUsageError();
    void xlsxFiguresAddUpToTheTotalRow();
    void pdfCarriesTheDocumentProperties_data();
    void pdfCarriesTheDocumentProperties();

private:
    // It is built with the test object, before initTestCase checks its error text. All runs and
    // the files they write live under its root.
    BatchInstall m_install;
};

void TstBatchFileFormats::initTestCase()
{
    QVERIFY2(m_install.error().isEmpty(), qPrintable(m_install.error()));
}

// Each row gives the INI lines to add, the extra options, the character set to decode with, and
// whether the mark must lead the file. One row sets both sources and expects the option's choice.
// Another asks the INI for the marked form.
void TstBatchFileFormats::csvInTheNamedCharset_data()
{
    QTest::addColumn<QStringList>("ini");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("readAs");
    QTest::addColumn<bool>("mark");
    QTest::newRow("default: the locale's UTF-8 with a mark")
        << QStringList() << QStringList() << QByteArray("UTF-8") << true;
    QTest::newRow("--csv-charset BIG5")
        << QStringList() << QStringList{QStringLiteral("--csv-charset"), QStringLiteral("BIG5")}
        << QByteArray("BIG5") << false;
    QTest::newRow("IDPARAM.INI CsvCharset=CP950")
        << QStringList{QStringLiteral("CsvCharset=CP950")} << QStringList() << QByteArray("CP950") << false;
    // This row names UTF-8 explicitly and expects no mark, unlike the default row. So naming UTF-8
    // is not the same as the default.
    QTest::newRow("the option wins over the file")
        << QStringList{QStringLiteral("CsvCharset=BIG5")}
        << QStringList{QStringLiteral("--csv-charset=UTF-8")} << QByteArray("UTF-8") << false;
    QTest::newRow("IDPARAM.INI CsvCharset=UTF-8-BOM") << QStringList{QStringLiteral("CsvCharset=UTF-8-BOM")}
                                                      << QStringList() << QByteArray("UTF-8") << true;
}

void TstBatchFileFormats::csvInTheNamedCharset()
{
    QFETCH(QStringList, ini);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, readAs);
    QFETCH(bool, mark);
    writeIni(m_install, ini);
    const QString csv = m_install.root() + QStringLiteral("/日報.csv");
    // Yesterday's file, marked: replaced whole, no second mark.
    QFile old(csv);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The old file carries the mark even in unmarked rows. A run that appended to or kept these
    // bytes would fail the startsWith or count checks.
    old.write(kMark + "old,report\r\n");
    old.close();
    const BatchInstall::Run r =
        m_install.run(m_install.identity() + singleDay() + args + QStringList{QStringLiteral("--csv"), csv});
    // The plain INI is restored before any result is checked. A failing check then returns early
    // without leaving this row's CsvCharset for the next row.
    writeIni(m_install);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    const QByteArray bytes = TestInstall::readFile(csv);
    QCOMPARE(bytes.startsWith(kMark), mark);
    QCOMPARE(bytes.count(kMark), mark ? 1 : 0);
    QString error;
    // The file is decoded through iconv in the row's character set. A file actually written in
    // another set leaves the error text non-empty.
    QString text = CsvReaders::iconvText(csv, readAs, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // iconv drops a leading mark itself.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The first line is the title followed by 19 commas: 20 fields, with only the first filled.
    QCOMPARE(lines.value(0), QStringLiteral("分店進銷存日報表") + QString(19, QLatin1Char(',')));
    QVERIFY2(lines.value(3).startsWith(QStringLiteral("盤點日期：2026/12/11,")), qPrintable(lines.value(3)));
    QVERIFY2(text.contains(QStringLiteral("\r\n合計,")), qPrintable(text.left(400)));
    // Only UTF-8 rows are read again with Python's utf-8-sig reader. That reader must see the same
    // title and one row per CSV line.
    if (readAs == "UTF-8") {
        const QList<QStringList> rows = CsvReaders::pythonUtf8Sig(csv, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.value(0).value(0), QStringLiteral("分店進銷存日報表"));
        // The text ends in CRLF, so the split leaves one empty element after it. That is why there
        // is one more element than rows.
        QCOMPARE(rows.size(), lines.size() - 1);
    }
}

// The name comes through the option, through the option left empty, or from IDPARAM.INI. The
// message must quote the name as given.
void TstBatchFileFormats::unknownCharsetIsAUsageError_data()
{
    QTest::addColumn<QStringList>("ini");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name");
    QTest::newRow("--csv-charset") << QStringList()
                                   << QStringList{QStringLiteral("--csv-charset"), QStringLiteral("BIG-5X")}
                                   << QStringLiteral("BIG-5X");
    // The joined form with nothing after the equals sign counts as an empty name, not a missing
    // value. The expected message quotes an empty name.
    QTest::newRow("--csv-charset empty")
        << QStringList() << QStringList{QStringLiteral("--csv-charset=")} << QString();
    QTest::newRow("IDPARAM.INI") << QStringList{QStringLiteral("CsvCharset=大五碼")} << QStringList()
                                 << QStringLiteral("大五碼");
}

void TstBatchFileFormats::unknownCharsetIsAUsageError()
{
    QFETCH(QStringList, ini);
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    writeIni(m_install, ini);
    const QString csv = m_install.root() + QStringLiteral("/錯誤.csv");
    const QString pdf = m_install.root() + QStringLiteral("/錯誤.pdf");
    const BatchInstall::Run r =
        m_install.run(m_install.identity() + singleDay() + args +
                      QStringList{QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), pdf});
    writeIni(m_install);
    // Exit code 2, where the successful runs in this file give 0, and neither requested file may
    // exist afterwards.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("unknown character set \"%1\"").arg(name)), qPrintable(r.err));
    // Found before the report is built: nothing is written.
    QVERIFY2(!r.err.contains(QStringLiteral("資料整理中")), qPrintable(r.err));
    QVERIFY(!QFile::exists(csv));
    QVERIFY(!QFile::exists(pdf));
}

void TstBatchFileFormats::xlsxFiguresAddUpToTheTotalRow()
{
    const QString xlsx = m_install.root() + QStringLiteral("/日報.xlsx");
    const QString xls = m_install.root() + QStringLiteral("/日報.xls");
    // One run writes both workbooks from the same report.
    const BatchInstall::Run r =
        m_install.run(m_install.identity() + singleDay() +
                      QStringList{QStringLiteral("--xlsx"), xlsx, QStringLiteral("--xls"), xls});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // openpyxl: the total row's figures are number cells, its label a text,
    // the column names texts.
    QString error;
    // The reader returns sheets by name as rows of strings. The checks below rely on number cells
    // coming back with a leading '#'.
    const QList<QStringList> sheet =
        XlsxReaders::openpyxl(xlsx, nullptr, &error).value(QStringLiteral("REPORT"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheet.value(0).value(0), QStringLiteral("F0"));
    QStringList total;
    // If several rows carry the label, the last one is kept.
    for (const QStringList &row : sheet)
        if (row.value(0) == QStringLiteral("合計"))
            total = row;
    QVERIFY2(total.size() > 10, qPrintable(total.join(QLatin1Char('|'))));
    // Every cell after the label must be a number. An empty cell in the total row fails here too.
    for (int c = 1; c < total.size(); ++c)
        QVERIFY2(total[c].startsWith(QLatin1Char('#')), qPrintable(total.join(QLatin1Char('|'))));
    // The title and the date line stay texts.
    QVERIFY2(!sheet.value(4).value(0).startsWith(QLatin1Char('#')),
             qPrintable(sheet.value(4).join(QLatin1Char('|'))));

    // Calc adds the columns up: a =SUM over each figure column gives the
    // total row's figure (a column of texts would add up to 0).
    if (!XlsxReaders::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed");
    const QString summed = m_install.root() + QStringLiteral("/summed.xlsx");
    QProcess p;
    // This runs the kAddSums script, with argv[1] as the report and argv[2] as the copy it saves.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(kAddSums), xlsx, summed});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    // The script prints three 1-based row numbers: the first table row, the total row and the SUM
    // row.
    const QStringList at = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    QCOMPARE(at.size(), 3);
    // LibreOffice recalculates the formulas and returns 0-based rows. A printed total row of 20 is
    // therefore read at index 19.
    const QList<QStringList> calc = XlsxReaders::libreOffice(summed, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList totalRow = calc.value(at[1].toInt() - 1);
    const QStringList sumRow = calc.value(at[2].toInt() - 1);
    QCOMPARE(totalRow.value(0), QStringLiteral("合計"));
    int compared = 0;
    for (int c = 1; c < totalRow.size(); ++c) {
        // Empty cells are skipped, since they have nothing to compare.
        if (totalRow[c].isEmpty())
            continue;
        // One is added to both sides because qFuzzyCompare cannot match a zero. A sum of 0 against
        // a total of 0 becomes 1.0 against 1.0 and passes.
        QVERIFY2(qFuzzyCompare(1.0 + sumRow.value(c).toDouble(), 1.0 + totalRow[c].toDouble()),
                 qPrintable(
                     QStringLiteral("column %1: sum %2, total %3").arg(c).arg(sumRow.value(c), totalRow[c])));
        ++compared;
    }
    // At least ten columns must have been compared; otherwise the loop could pass over a row with
    // no figures.
    QVERIFY2(compared >= 10, qPrintable(sumRow.join(QLatin1Char('|'))));
    // Some figure of the total is not 0, or the sums would prove nothing.
    QVERIFY2(
        std::any_of(totalRow.begin() + 1, totalRow.end(), [](const QString &t) { return t.toDouble() != 0; }),
        qPrintable(totalRow.join(QLatin1Char('|'))));

    // The .xls keeps text cells (xlrd's type 1) for the same figures.
    QProcess xlrd;
    // The script prints, as JSON, xlrd's cell-type list for each row labelled 合計.
    xlrd.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import json, sys, xlrd\n"
                               "sh = xlrd.open_workbook(sys.argv[1]).sheet_by_name('REPORT')\n"
                               "print(json.dumps([[c.ctype for c in sh.row(r)] for r in "
                               "range(sh.nrows) if sh.cell_value(r, 0) == '合計']))"),
                xls});
    QVERIFY(xlrd.waitForFinished(60000));
    QVERIFY2(xlrd.exitCode() == 0, xlrd.readAllStandardError().constData());
    const QJsonArray types = QJsonDocument::fromJson(xlrd.readAllStandardOutput()).array().at(0).toArray();
    QVERIFY(types.size() > 10);
    // Columns 1 to 16 must all be text cells. A shorter row fails, since a missing entry reads as
    // 0.
    for (int c = 1; c < 17; ++c)
        QCOMPARE(types.at(c).toInt(), 1);
}

// Title and Subject differ per report. Subject is the program id and the --end date for a single
// day, or the id and the begin and end dates joined by a hyphen for a period. Production usage
// adds (A) to the id.
void TstBatchFileFormats::pdfCarriesTheDocumentProperties_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subject");
    QTest::newRow("single-day") << singleDay() << QStringLiteral("分店進銷存日報表")
                                << QStringLiteral("HOF0318 2026/12/11");
    QTest::newRow("store-period") << QStringList{QStringLiteral("--batch"),  QStringLiteral("store-period"),
                                                 QStringLiteral("--begin"),  QStringLiteral("2026/12/09"),
                                                 QStringLiteral("--end"),    QStringLiteral("2026/12/11"),
                                                 QStringLiteral("--stores"), QStringLiteral("all"),
                                                 QStringLiteral("--types"),  QStringLiteral("all")}
                                  << QStringLiteral("分店進銷存日報表")
                                  << QStringLiteral("HOF0318 2026/12/09-2026/12/11");
    QTest::newRow("production-usage")
        << QStringList{QStringLiteral("--batch"),     QStringLiteral("production-usage"),
                       QStringLiteral("--begin"),     QStringLiteral("2026/12/09"),
                       QStringLiteral("--end"),       QStringLiteral("2026/12/11"),
                       QStringLiteral("--materials"), QStringLiteral("all")}
        << QStringLiteral("生產用料分析表") << QStringLiteral("HOF0318(A) 2026/12/09-2026/12/11");
}

void TstBatchFileFormats::pdfCarriesTheDocumentProperties()
{
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    QFETCH(QString, subject);
    const QString pdf = m_install.root() + QStringLiteral("/報表.pdf");
    // The row's arguments already name the report, so singleDay is not added here.
    const BatchInstall::Run r =
        m_install.run(m_install.identity() + args + QStringList{QStringLiteral("--pdf"), pdf});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QString error;
    const QMap<QString, QString> info = PdfInfo::read(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(info.value(QStringLiteral("Title")), title);
    // This is the CustName that writeIni puts in every INI.
    QCOMPARE(info.value(QStringLiteral("Author")), QStringLiteral("測試餐飲"));
    QCOMPARE(info.value(QStringLiteral("Subject")), subject);
    // The Creator is the program id, a space, and the running version text.
    QCOMPARE(info.value(QStringLiteral("Creator")), QStringLiteral("HOF0318 ") + ProgramVersion::text());
    // Still the whole document.
    QVERIFY2(info.value(QStringLiteral("Pages")).toInt() >= 1,
             qPrintable(info.value(QStringLiteral("Pages"))));
}

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TstBatchFileFormats)
#include "tst_batchfileformats.moc"
