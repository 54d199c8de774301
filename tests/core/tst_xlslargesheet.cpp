/*
 * Writes a 60,000-row by 20-column grid to an .xls twice, once as a new workbook and once appended
 * to a freshly written template, and reads each file back whole with xlrd. fillLargeGrid builds
 * the grid each test uses, and reportSheet returns the REPORT sheet's rows. Each test times only
 * the save and logs it with qInfo, so timings are reported but never asserted; the checks are the
 * row count and the last cell.
 */
#include "foundation/GridModel.h"
#include "output/ReportExport.h"

#include "RecordingUi.h"
#include "SampleXlsTemplate.h"
#include "TestEnv.h"
#include "XlsxReaders.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

using namespace hof;
using hof::test::RecordingUi;
using hof::test::SampleXlsTemplate;
using hof::test::TestInstall;

namespace {

// Together with kCols, 60,000 x 20 = 1,200,000 cells.
constexpr int kRows = 60000;
constexpr int kCols = 20;

// A big chain's report as the grid holds it: a store name and figures.
void fillLargeGrid(GridModel &grid)
{
    grid.setFixedRows(0);
    grid.setCols(kCols);
    grid.setRows(kRows);
    // Column 0 cycles through 50 names (r % 50); every other cell holds r * 20 + c, so the last
    // one, at row 59,999 and column 19, is 1,199,999.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.setText(r, c,
                         c == 0 ? QStringLiteral("分店%1").arg(r % 50) : QString::number(r * kCols + c));
}

QList<QStringList> reportSheet(const QString &file)
{
    QString error;
    const auto sheets = test::XlsxReaders::xlrd(file, nullptr, &error);
    // A reader error is only logged; the empty or short result then fails the size comparison in
    // the test.
    if (!error.isEmpty())
        qWarning().noquote() << error;
    // value() gives an empty list when there is no REPORT sheet.
    return sheets.value(QStringLiteral("REPORT"));
}

} // namespace

// Sheets of 1.2 million cells, read back whole by xlrd: the string table's
// continuation records and the row index blocks at this size.
class TstXlsLargeSheet : public QObject
{
    Q_OBJECT

private slots:
    void newWorkbook()
    {
        TestInstall install;
        RecordingUi ui;
        GridModel grid;
        fillLargeGrid(grid);
        const QString file = install.root() + QStringLiteral("/big.xls");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(ReportExport::Save2XLS(grid, file));
        qInfo("%d rows x %d columns written in %lld ms, %lld bytes", kRows, kCols, timer.elapsed(),
              qlonglong(QFileInfo(file).size()));
        const QList<QStringList> sheet = reportSheet(file);
        // One more than kRows, because the reader's first row holds the column names.
        QCOMPARE(sheet.size(), kRows + 1);
        QCOMPARE(sheet.last().value(kCols - 1), QString::number((kRows - 1) * kCols + kCols - 1));
    }

    void appendedToTemplate()
    {
        TestInstall install;
        RecordingUi ui;
        GridModel grid;
        fillLargeGrid(grid);
        const QString sample = ReportExport::templateFile(install.config.gsAppPath);
        SampleXlsTemplate::write(sample);
        const QString copy = install.root() + QStringLiteral("/copy.xls");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(ReportExport::Save2SampleXLS(grid, copy, sample));
        qInfo("%d rows x %d columns appended to a template in %lld ms", kRows, kCols, timer.elapsed());
        const QList<QStringList> appended = reportSheet(copy);
        // The template's top rows come first and the 60,000 grid rows follow, with no column-names
        // row counted in between.
        QCOMPARE(appended.size(), SampleXlsTemplate::reportTop().size() + kRows);
        QCOMPARE(appended.last().value(kCols - 1), QString::number((kRows - 1) * kCols + kCols - 1));
    }
};

QTEST_GUILESS_MAIN(TstXlsLargeSheet)
#include "tst_xlslargesheet.moc"
