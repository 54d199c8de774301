/*
 * Tests exporting reports to .xls workbooks and CSV text files. Each test writes files through
 * ReportExport, BiffWorkbook, BiffSheetAppender or CompoundFile, then checks them in two ways.
 * Independent readers (xlrd through XlsxReaders, and a Perl Spreadsheet::ParseExcel script in a
 * child process) read the cell texts back for comparison. BiffRecords parses the workbook stream
 * into records so the shared string table, its index and each sheet's record layout can be checked
 * directly. Every test makes its own TestInstall and RecordingUi, so any message shown to the user
 * lands in ui.shown, where its count, kind and text are checked.
 */
#include "foundation/GridModel.h"
#include "foundation/OutputFile.h"
#include "foundation/TextCodec.h"
#include "output/BiffRecords.h"
#include "output/BiffSheetAppender.h"
#include "output/BiffWorkbook.h"
#include "output/CompoundFile.h"
#include "output/PreparedReport.h"
#include "output/ReportExport.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "SampleXlsTemplate.h"
#include "TestEnv.h"
#include "XlsxReaders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

using namespace hof;
using hof::test::RecordingUi;
using hof::test::SampleXlsTemplate;
using hof::test::TestInstall;

namespace {

// Sheets as the independent readers see them: name -> rows of cell texts,
// trailing empty cells and rows dropped so that both readers compare alike.
using Sheets = QMap<QString, QList<QStringList>>;

// Perl script that prints a JSON array of [sheet name, rows] pairs in the workbook's sheet order.
// Rows and columns always start at 0 even when row_range or col_range start later, so cell
// positions line up with the grid, and missing cells become empty strings. A failed parse dies
// with the parser's error, which gives a non-zero exit.
const char *kParseExcelReader = R"(
use strict;
use Spreadsheet::ParseExcel;
use JSON::PP;
my $parser = Spreadsheet::ParseExcel->new;
my $book = $parser->parse($ARGV[0]) or die $parser->error() . "\n";
my @out;
for my $sheet ($book->worksheets()) {
    my ($rmin, $rmax) = $sheet->row_range();
    my ($cmin, $cmax) = $sheet->col_range();
    my @rows;
    for my $r (0 .. $rmax) {
        my @cells;
        for my $c (0 .. $cmax) {
            my $cell = $sheet->get_cell($r, $c);
            push @cells, defined $cell ? $cell->value() . "" : "";
        }
        push @rows, \@cells;
    }
    push @out, [$sheet->get_name(), \@rows];
}
print JSON::PP->new->ascii->encode(\@out);
)";

// Runs one reader on the file; order of sheets is kept in *order.
Sheets readWith(const QString &program, const char *script, const QString &file, QStringList *order = nullptr)
{
    QProcess p;
    // Perl takes inline code with -e and Python with -c, so "perl" gets "-e" and
    // "/usr/bin/python3" would get "-c".
    const QString flag =
        program.endsWith(QStringLiteral("perl")) ? QStringLiteral("-e") : QStringLiteral("-c");
    // The script goes inline and the workbook path follows it, where the script sees it as its
    // first argument ($ARGV[0] in Perl).
    p.start(program, {flag, QString::fromUtf8(script), file});
    // A timeout after two minutes or a non-zero exit gives an empty map plus a warning carrying
    // the reader's stderr, so the comparisons that follow fail instead of the test aborting.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning().noquote() << program << "failed:" << QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // The JSON goes to XlsxReaders, which fills *order with the sheet names in file order when
    // order is given.
    return test::XlsxReaders::sheetsFromJson(p.readAllStandardOutput(), order);
}

Sheets readXlrd(const QString &file, QStringList *order = nullptr)
{
    QString error;
    // An error is only logged; the sheets read so far, possibly none, are still returned for the
    // caller's comparisons to judge.
    const Sheets sheets = test::XlsxReaders::xlrd(file, order, &error);
    if (!error.isEmpty())
        qWarning().noquote() << error;
    return sheets;
}

Sheets readParseExcel(const QString &file, QStringList *order = nullptr)
{
    return readWith(QStringLiteral("perl"), kParseExcelReader, file, order);
}

void fillList(GridModel &grid, const QList<QStringList> &rows)
{
    // Rows are appended in list order, unchanged, so row r of the list is row r of the grid.
    for (const QStringList &row : rows)
        grid.addRow(row);
}

QStringList columnNames(int k)
{
    // Header row a new workbook gets above the report lines: for k = 3 it is F0, F1, F2.
    QStringList names;
    for (int c = 0; c < k; ++c)
        names.append(QStringLiteral("F%1").arg(c));
    return names;
}

QList<QStringList> trimmedRows(const QList<QStringList> &rows, int k)
{
    // Each row is padded with empty cells or cut to exactly k cells, and every cell is trimmed, as
    // the workbook stores them. For example, "  前後空白  " becomes "前後空白", and a 6-cell row with k =
    // 20 gains 14 empty cells.
    QList<QStringList> out;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (int c = 0; c < k; ++c)
            cells.append(c < row.size() ? row[c].trimmed() : QString());
        out.append(cells);
    }
    // Trailing empty cells and rows are then dropped so the result compares alike with what the
    // readers return.
    return test::XlsxReaders::normalised(out);
}

// Report lines as the builders add them: title, parameters, blank line,
// captions, rows in Chinese, totals; plus the awkward cells.
QList<QStringList> reportLines(int k)
{
    QList<QStringList> rows;
    rows.append({QStringLiteral("分店產銷存日報表(預製生產)")});
    rows.append({QStringLiteral("營業日期: 2024/03/05"), QString(), QStringLiteral("分店: 全部")});
    // The empty row stands for the blank line between parameters and captions; in the workbook it
    // reads back as an empty row.
    rows.append(QStringList());
    QStringList caption;
    for (int c = 0; c < k; ++c)
        caption.append(QStringLiteral("欄位%1").arg(c));
    rows.append(caption);
    // Awkward cells: an apostrophe, leading and trailing blanks, an empty cell, a comma with
    // quotes, an accented Latin letter and a cell of blanks only, which trims to empty.
    rows.append({QStringLiteral("O'Neil"), QStringLiteral("  前後空白  "), QString(),
                 QStringLiteral("a,b \"q\""), QStringLiteral("Café"), QStringLiteral("   ")});
    // Enough distinct texts that the shared string table runs over several
    // CONTINUE records, with wide characters split across them.
    for (int i = 0; i < 1500; ++i) {
        QStringList row;
        // Each of the 1500 rows adds two new distinct texts (the wide name and the Latin one) and
        // one number turned into text.
        row.append(QStringLiteral("滷牛腱%1號").arg(i));
        row.append(QString::number(i * 3));
        row.append(QStringLiteral("item %1 latin").arg(i));
        rows.append(row);
    }
    rows.append({QString(20000, QChar(0x5927))}); // one text longer than a record
    rows.append({QStringLiteral("合計"), QStringLiteral("4498500")});
    return rows;
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened reads as an empty array, so comparing it against expected bytes
    // fails unless the expected bytes are empty too.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The string table's index of a workbook stream must point at the head of
// every n-th string of the table, whoever wrote the table.
void verifyStringIndex(const QByteArray &stream)
{
    // The SST record plus the CONTINUE records that directly follow it make up the table; its
    // string starts can cross record boundaries.
    QList<BiffRecords::Record> sst;
    QByteArray extSst;
    int extSstRecords = 0;
    bool inTable = false;
    for (const BiffRecords::Record &r : BiffRecords::parse(stream)) {
        if (r.type == BiffRecords::kSst || (inTable && r.type == BiffRecords::kContinue))
            sst.append(r);
        // inTable stays true only across an unbroken run of CONTINUE records after SST, so
        // CONTINUE records belonging to later records are not taken into the table.
        inTable = r.type == BiffRecords::kSst || (inTable && r.type == BiffRecords::kContinue);
        if (r.type == BiffRecords::kExtSst) {
            extSst = r.data;
            ++extSstRecords;
        }
        // Only the globals substream up to its first EOF is scanned; the string table and its
        // index both belong there.
        if (r.type == BiffRecords::kEof)
            break;
    }
    // Exactly one index record must exist, no matter who wrote the table.
    QCOMPARE(extSstRecords, 1);
    // sstStarts gives, for each string, the record in sst and the byte offset within that record's
    // data where the string begins.
    const QList<std::pair<qsizetype, qsizetype>> starts = BiffRecords::sstStarts(sst);
    // The count of unique strings, read from bytes 4 to 7 of the SST data, must match the number
    // of strings found.
    QCOMPARE(starts.size(), qsizetype(BiffRecords::get32(sst[0].data, 4)));
    // The index data starts with a 16-bit count of strings per bucket; zero would make the bucket
    // arithmetic below meaningless.
    const int perBucket = BiffRecords::get16(extSst, 0);
    QVERIFY(perBucket > 0);
    // After that 2-byte count, each bucket takes 8 bytes, so 98 bytes of data hold 12 buckets.
    const int buckets = int((extSst.size() - 2) / 8);
    // One bucket per started group of perBucket strings, rounded up: 100 strings at 8 per bucket
    // need 13 buckets.
    QCOMPARE(buckets, int((starts.size() + perBucket - 1) / perBucket));
    for (int b = 0; b < buckets; ++b) {
        // Bucket b must point at string b * perBucket, the first string of its group.
        const auto [record, offset] = starts[b * perBucket];
        // The 32-bit field is an absolute stream position: the record's offset, plus its 4-byte
        // header, plus the string's offset within the data.
        QCOMPARE(qint64(BiffRecords::get32(extSst, 2 + b * 8)), sst[record].offset + 4 + offset);
        // The 16-bit field is the same position measured from the start of the record, header
        // included, hence 4 + offset.
        QCOMPARE(int(BiffRecords::get16(extSst, 6 + b * 8)), int(4 + offset));
    }
}

// Types of the records of the named sheet's own substream.
QList<quint16> sheetRecordTypes(const QByteArray &stream, const QString &sheet)
{
    // The first pass finds the sheet's BOUNDSHEET record; its first 4 data bytes give the stream
    // position of the sheet's BOF.
    const QList<BiffRecords::Record> records = BiffRecords::parse(stream);
    qint64 at = -1;
    for (const BiffRecords::Record &r : records) {
        if (r.type == BiffRecords::kBoundSheet && r.data.size() > 8) {
            // Bit 0 of byte 7 marks a name stored as UTF-16; otherwise the name bytes from byte 8
            // on are Latin-1.
            const bool wide = quint8(r.data[7]) & 1;
            const QByteArray raw = r.data.mid(8);
            const QString name =
                wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2)
                     : QString::fromLatin1(raw);
            // If no sheet has this name, at stays -1, no record is skipped below, and the records
            // of the globals substream are returned instead.
            if (name == sheet)
                at = BiffRecords::get32(r.data, 0);
        }
    }
    QList<quint16> types;
    // depth counts BOF/EOF nesting, so records of substreams nested inside the sheet (depth 2 and
    // more) are left out, and so are the sheet's own BOF and EOF. Anything before the first BOF at
    // or after at is ignored while depth is 0.
    int depth = 0;
    for (const BiffRecords::Record &r : records) {
        if (r.offset < at)
            continue;
        if (r.type == BiffRecords::kBof)
            ++depth;
        else if (r.type == BiffRecords::kEof && --depth == 0)
            break;
        else if (depth == 1)
            types.append(r.type);
    }
    return types;
}

} // namespace

// Qt Test case class: each private slot is one test, and each slot ending in _data supplies the
// rows for the slot of the same name.
class TstXlsExport : public QObject
{
    Q_OBJECT

private slots:
    void newWorkbookReadsBackInBothReaders();
    void existingFileIsReplaced();
    void stringTableIndex();
    void stringTableHoldsTextsInUse();
    void singleStreamFileAsGsfLaysItOut_data();
    void singleStreamFileAsGsfLaysItOut();
    void rowLimit_data();
    void rowLimit();
    void templateAppend_data();
    void templateAppend();
    void appendToExcelMadeWorkbook();
    void templateIsNeverTheTarget();
    void emptyReportSheet();
    void badTemplate_data();
    void badTemplate();
    void damagedTemplateHeaders();
    void templateRowLimit_data();
    void templateRowLimit();
    void unwritableTarget_data();
    void unwritableTarget();
    void csvExport();
    void csvInBig5();
};

void TstXlsExport::newWorkbookReadsBackInBothReaders()
{
    TestInstall install;
    RecordingUi ui;
    const int k = 20;
    PreparedReport preview;
    preview.ResetPage(k);
    const QList<QStringList> lines = reportLines(k);
    fillList(preview.fgList(), lines);
    // The target name holds Chinese characters, so the export is checked with a non-ASCII path as
    // well.
    const QString file = install.root() + QStringLiteral("/分店報表.xls");
    QVERIFY(ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    QVERIFY(ui.shown.isEmpty());
    // After the export, the working directory must be the application folder, whatever it was
    // before the call.
    QCOMPARE(QDir::currentPath(), QDir(install.config.gsAppPath).absolutePath());

    // The expected sheet is the F0 to F19 header row, followed by the report lines trimmed to 20
    // cells.
    QList<QStringList> expected{columnNames(k)};
    expected.append(trimmedRows(lines, k));
    // The same expectations hold for xlrd and ParseExcel, so a quirk in either reader cannot hide
    // a fault in the file.
    for (const Sheets &sheets : {readXlrd(file), readParseExcel(file)}) {
        QCOMPARE(sheets.keys(), QStringList{QStringLiteral("REPORT")});
        const QList<QStringList> got = sheets.value(QStringLiteral("REPORT"));
        QCOMPARE(got.size(), expected.size());
        for (qsizetype r = 0; r < got.size(); ++r)
            QCOMPARE(got[r], expected[r]);
        // Row 5 of the sheet is the awkward row: row 0 is the header, then the title, parameters,
        // blank line and captions.
        QCOMPARE(got[5][0], QStringLiteral("O'Neil"));
        QCOMPARE(got[5][1], QStringLiteral("前後空白"));
        QCOMPARE(got[5][2], QString());
    }
    // The export list itself keeps its blanks.
    QCOMPARE(preview.fgList().text(4, 1), QStringLiteral("  前後空白  "));
}

void TstXlsExport::existingFileIsReplaced()
{
    TestInstall install;
    RecordingUi ui;
    const QString file = install.root() + QStringLiteral("/out.xls");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The stale file is 100,000 bytes, larger than either export, so any leftover tail would
        // show up as damage when the readers open the file.
        old.write(QByteArray(100000, 'x'));
    }
    // A second export over the first must replace it as well; each pass reads back only its own
    // text.
    for (const QString &text : {QStringLiteral("第一次"), QStringLiteral("第二次")}) {
        GridModel grid;
        grid.setFixedRows(0);
        grid.setCols(2);
        grid.addRow({text, QStringLiteral("b")});
        QVERIFY(ReportExport::Save2XLS(grid, file));
        const Sheets sheets = readXlrd(file);
        // The new workbook holds the header row F0, F1 and then the single data row.
        QCOMPARE(
            sheets.value(QStringLiteral("REPORT")),
            (QList<QStringList>{{QStringLiteral("F0"), QStringLiteral("F1")}, {text, QStringLiteral("b")}}));
    }
    QVERIFY(ui.shown.isEmpty());
    // No temporary files are left beside the target.
    QCOMPARE(QDir(install.root()).entryList({QStringLiteral("*.xls*")}, QDir::Files),
             QStringList{QStringLiteral("out.xls")});
}

void TstXlsExport::stringTableIndex()
{
    // Enough strings, narrow and wide, that the table spans many CONTINUE
    // records: every index entry must point at the head of its string.
    BiffWorkbook book;
    const int sheet = book.addSheet(QStringLiteral("REPORT"));
    QStringList texts;
    // Every third text (i % 3 == 0) is Latin and the others are wide, so narrow and wide strings
    // mix across record breaks.
    for (int i = 0; i < 3000; ++i)
        texts.append(i % 3 ? QStringLiteral("品項名稱%1").arg(i) : QStringLiteral("item-%1").arg(i));
    for (const QString &text : texts)
        book.appendRow(sheet, {text});
    const QByteArray stream = book.workbookStream();
    // Maps each record's stream offset to its type, so a position taken from the index can be
    // checked against the record it lands in.
    QHash<qint64, quint16> typeAt;
    QByteArray extSst;
    for (const BiffRecords::Record &r : BiffRecords::parse(stream)) {
        typeAt.insert(r.offset, r.type);
        if (r.type == BiffRecords::kExtSst)
            extSst = r.data;
    }
    QVERIFY(extSst.size() >= 2);
    const int perBucket = BiffRecords::get16(extSst, 0);
    const int buckets = int((extSst.size() - 2) / 8);
    // With all 3000 texts distinct, the table holds 3000 strings, which fixes the number of
    // buckets.
    QCOMPARE(buckets, int((texts.size() + perBucket - 1) / perBucket));
    // The test caps the index at 128 buckets, so 3000 strings need at least 24 strings per bucket,
    // since 3000 / 24 rounds up to 125.
    QVERIFY(buckets <= 128);
    for (int b = 0; b < buckets; ++b) {
        const quint32 ib = BiffRecords::get32(extSst, 2 + b * 8);
        const quint16 cbOffset = BiffRecords::get16(extSst, 6 + b * 8);
        // The absolute position minus the in-record offset must be the start of an SST or CONTINUE
        // record.
        const quint16 recordType = typeAt.value(qint64(ib) - cbOffset);
        QVERIFY(recordType == BiffRecords::kSst || recordType == BiffRecords::kContinue);
        // Each string starts with its 16-bit character count: "item-0", the text of bucket 0,
        // gives 6.
        QCOMPARE(int(BiffRecords::get16(stream, ib)), int(texts[b * perBucket].size()));
    }
    verifyStringIndex(stream);
}

void TstXlsExport::stringTableHoldsTextsInUse()
{
    // Cells written out of order, over each other and emptied, on two sheets
    // sharing texts: the table holds each text still in use once, in the
    // order the cells are read (sheet by sheet, row by row, left to right),
    // and every cell names its own text.
    BiffWorkbook book;
    const int a = book.addSheet(QStringLiteral("A"));
    const int b = book.addSheet(QStringLiteral("B"));
    book.setCell(b, 0, 0, QStringLiteral("shared"));
    book.setCell(a, 3, 1, QStringLiteral("中文"));
    book.setCell(a, 0, 2, QStringLiteral("replaced"));
    // Writing a cell twice keeps only the second text; "replaced" must not reach the table.
    book.setCell(a, 0, 2, QStringLiteral("kept"));
    book.setCell(a, 1, 0, QStringLiteral("emptied"));
    // Setting an empty text clears the cell, so "emptied" is dropped and row 1 of A ends up empty.
    book.setCell(a, 1, 0, QString());
    // The appended row lands on row 4 of A, the row after the last one in use (row 3). Its empty
    // second cell is not written.
    book.appendRow(a, {QStringLiteral("shared"), QString(), QStringLiteral("中文"), QStringLiteral("kept")});
    // Rewriting (0,0) of A after B's "shared" was set moves "shared" first in the table, since A
    // is read before B.
    book.setCell(a, 0, 0, QStringLiteral("shared"));
    book.setCell(b, 2, 5, QStringLiteral("only on B"));
    book.setCell(b, 1, 1, QStringLiteral("kept"));

    const QByteArray stream = book.workbookStream();
    QList<BiffRecords::Record> sst;
    for (const BiffRecords::Record &r : BiffRecords::parse(stream))
        if (r.type == BiffRecords::kSst)
            sst.append(r);
    QCOMPARE(sst.size(), 1);
    QStringList table;
    for (const auto &[record, offset] : BiffRecords::sstStarts(sst)) {
        const QByteArray &d = sst[record].data;
        // In each string header, bytes 0 and 1 hold the character count and bit 0 of byte 2 marks
        // UTF-16 text. The characters follow from byte 3, with no rich-text or extension fields
        // expected here.
        const int chars = BiffRecords::get16(d, offset);
        const QByteArray raw = d.mid(offset + 3);
        table.append(d[offset + 2] & 1
                         ? QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), chars)
                         : QString::fromLatin1(raw.left(chars)));
    }
    QCOMPARE(table, (QStringList{QStringLiteral("shared"), QStringLiteral("kept"), QStringLiteral("中文"),
                                 QStringLiteral("only on B")}));
    // Nine cells hold text: (0,0), (0,2) and (3,1) on A plus three on row 4 of A, and three on B.
    QCOMPARE(BiffRecords::get32(sst[0].data, 0), quint32(9)); // cells holding a text

    TestInstall install;
    const QString file = install.root() + QStringLiteral("/table.xls");
    book.save(file);
    const Sheets sheets = readXlrd(file);
    // Row 4 of A shows the appended row; rows 1 and 2 read as empty.
    QCOMPARE(sheets.value(QStringLiteral("A")),
             (QList<QStringList>{
                 {QStringLiteral("shared"), QString(), QStringLiteral("kept")},
                 {},
                 {},
                 {QString(), QStringLiteral("中文")},
                 {QStringLiteral("shared"), QString(), QStringLiteral("中文"), QStringLiteral("kept")}}));
    QCOMPARE(sheets.value(QStringLiteral("B")),
             (QList<QStringList>{
                 {QStringLiteral("shared")},
                 {QString(), QStringLiteral("kept")},
                 {QString(), QString(), QString(), QString(), QString(), QStringLiteral("only on B")}}));
}

void TstXlsExport::singleStreamFileAsGsfLaysItOut_data()
{
    QTest::addColumn<qsizetype>("size");
    // 4096 bytes is the smallest size a compound file stores in big blocks; anything shorter goes
    // to the small-block stream.
    QTest::newRow("smallest big-block stream") << qsizetype(4096);
    QTest::newRow("a byte into a block") << qsizetype(4097);
    // 512 * 37 - 1 = 18,943 bytes, one byte short of filling 37 blocks of 512 bytes.
    QTest::newRow("a byte short of a block") << qsizetype(512 * 37 - 1);
    // The allocation table takes its 109th and 110th block around here: the
    // header's index is full and an extra index block follows the table.
    QTest::newRow("table in 109 blocks") << qsizetype(512 * 13800);
    QTest::newRow("table in 110 blocks") << qsizetype(512 * 13960);
    // More than one extra index block, linked.
    QTest::newRow("two extra index blocks") << qsizetype(17 * 1024 * 1024 + 333);
}

void TstXlsExport::singleStreamFileAsGsfLaysItOut()
{
    // New workbooks are built around their stream in one buffer; the file
    // must be what libgsf's writer makes of the same stream, byte for byte.
    QFETCH(qsizetype, size);
    QByteArray stream(size, Qt::Uninitialized);
    // The pattern shifts every 511 bytes, so a 512-byte block written to the wrong place changes
    // bytes instead of matching by chance.
    for (qsizetype i = 0; i < size; ++i)
        stream[i] = char(i * 7 + i / 511);
    const QByteArray classId = QByteArray::fromHex("2008020000000000C000000000000046");
    CompoundFile viaGsf;
    viaGsf.classId = classId;
    viaGsf.setStream(QStringLiteral("Workbook"), stream);
    // The reference bytes come from the general CompoundFile writer, which lays out the directory
    // and tables for a single stream.
    const QByteArray expected = viaGsf.toBytes();

    // The single-stream path expects room for the header in front of the stream and fills it in
    // place, appending the tables after the stream.
    QByteArray image(CompoundFile::kHeaderSize, '\0');
    image.append(stream);
    CompoundFile::finishSingleStream(image, QStringLiteral("Workbook"), classId);
    QCOMPARE(image.size(), expected.size());
    QVERIFY(image == expected);
    // Reading the image back must give the stream again, byte for byte.
    QCOMPARE(*CompoundFile::fromBytes(image, QStringLiteral("image")).stream(QStringLiteral("Workbook")),
             stream);
}

void TstXlsExport::rowLimit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fits");
    // The column-name row takes one of the 65,536 rows.
    QTest::newRow("65535 report lines fit") << 65535 << true;
    QTest::newRow("65536 report lines do not") << 65536 << false;
    QTest::newRow("70000 report lines") << 70000 << false;
}

void TstXlsExport::rowLimit()
{
    QFETCH(int, rows);
    QFETCH(bool, fits);
    TestInstall install;
    RecordingUi ui;
    GridModel grid;
    grid.setFixedRows(0);
    grid.setCols(1);
    // setRows creates empty rows, and only the last one gets text, so the file stays small while
    // still reaching the last row.
    grid.setRows(rows);
    grid.setText(rows - 1, 0, QStringLiteral("最後一列"));
    const QString file = install.root() + QStringLiteral("/big.xls");
    // Any file left from another run is removed, so the existence check in the refused case means
    // something.
    QFile::remove(file);
    QCOMPARE(ReportExport::Save2XLS(grid, file), fits);
    if (fits) {
        QVERIFY(ui.shown.isEmpty());
        const QList<QStringList> sheet = readXlrd(file).value(QStringLiteral("REPORT"));
        // The header row plus 65,535 report lines fill every row the format allows.
        QCOMPARE(sheet.size(), 65536);
        QCOMPARE(sheet.last(), QStringList{QStringLiteral("最後一列")});
    } else {
        QCOMPARE(ui.shown.size(), 1);
        // The message names the export routine and the row limit.
        HOF_VERIFY_CONTAINS(ui.shown[0].text, QStringLiteral("(frmVSPBlank_Save2XLS)"));
        HOF_VERIFY_CONTAINS(ui.shown[0].text, QStringLiteral("65536"));
        // Nothing half written.
        QVERIFY(!QFile::exists(file));
        // Nothing at all is left in the folder, not even a temporary file.
        QCOMPARE(QDir(install.root()).entryList(QDir::Files), QStringList());
    }
}

namespace {

// Perl template with three sheets and REPORT in the middle. REPORT holds a bold text at (0,0), a
// number at (1,3) and a formatted blank at (2,5), so rows 0 to 2 are in use.
const char *kWriteExcelTemplate = R"(
use strict;
use utf8;
use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new($ARGV[0]) or die "cannot create\n";
my $bold = $book->add_format(bold => 1, num_format => '0.00');
my $cover = $book->add_worksheet("封面");
$cover->write_string(0, 0, "封面");
$cover->write_number(1, 1, 123.5, $bold);
$cover->write_formula(2, 0, '=B2*2');
my $report = $book->add_worksheet('REPORT');
$report->write_string(0, 0, "分店產銷存日報表", $bold);
$report->write_string(1, 0, "日期");
$report->write_number(1, 3, 42);
$report->write_blank(2, 5, $bold);
my $notes = $book->add_worksheet("備註");
$notes->write_string(0, 0, "備註");
$notes->write_string(0, 1, "notes");
$book->close() or die "cannot write\n";
)";

bool writeTemplateWithWriteExcel(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromUtf8(kWriteExcelTemplate), file});
    // Returns false on a missing module, a failed script or a timeout after one minute; the caller
    // treats that as a reason to skip.
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(file);
}

} // namespace

void TstXlsExport::templateAppend_data()
{
    QTest::addColumn<bool>("ownWriter");
    QTest::newRow("template from our writer") << true;
    // Another writer's records: formulas, numbers, formatted blanks, several
    // fonts and formats, external references and a string table index.
    QTest::newRow("template from Spreadsheet::WriteExcel") << false;
}

void TstXlsExport::templateAppend()
{
    QFETCH(bool, ownWriter);
    TestInstall install;
    RecordingUi ui;
    // The template lives at a fixed name derived from the application folder.
    const QString sample = ReportExport::templateFile(install.config.gsAppPath);
    if (ownWriter)
        SampleXlsTemplate::write(sample);
    else if (!writeTemplateWithWriteExcel(sample))
        QSKIP("Spreadsheet::WriteExcel is not installed");
    // These bytes are compared after the export to show the template itself was never written.
    const QByteArray sampleBytes = readAll(sample);
    QStringList sampleOrder;
    // The template is read with both readers first; xlrd also records the sheet order that the
    // output must keep.
    const Sheets before[2] = {readXlrd(sample, &sampleOrder), readParseExcel(sample)};
    QCOMPARE(sampleOrder,
             (QStringList{QStringLiteral("封面"), QStringLiteral("REPORT"), QStringLiteral("備註")}));
    // Three rows in use; the WriteExcel one ends in a formatted blank cell,
    // which counts as in use although the readers show no value there.
    const int inUse = 3;

    const int k = 20;
    PreparedReport preview;
    preview.ResetPage(k);
    const QList<QStringList> lines = reportLines(k);
    fillList(preview.fgList(), lines);
    // An existing target is replaced by a fresh copy of the template.
    const QString file = install.root() + QStringLiteral("/範本輸出.xls");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a workbook");
    }
    QVERIFY(ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    QVERIFY2(ui.shown.isEmpty(), qPrintable(ui.shown.value(0).text));
    // The template is still byte-identical after the export.
    QCOMPARE(readAll(sample), sampleBytes);

    // Template exports get no F0… header row; only the trimmed report lines are added.
    const QList<QStringList> added = trimmedRows(lines, k);
    for (int reader = 0; reader < 2; ++reader) {
        QStringList order;
        const Sheets sheets = reader == 0 ? readXlrd(file, &order) : readParseExcel(file, &order);
        QCOMPARE(order, sampleOrder);
        QCOMPARE(sheets.value(QStringLiteral("封面")), before[reader].value(QStringLiteral("封面")));
        QCOMPARE(sheets.value(QStringLiteral("備註")), before[reader].value(QStringLiteral("備註")));
        QList<QStringList> expected = before[reader].value(QStringLiteral("REPORT"));
        QVERIFY(expected.size() <= inUse);
        // The appended rows start right after the rows in use, even where a reader shows fewer
        // rows because the last one holds only a formatted blank.
        while (expected.size() < inUse)
            expected.append(QStringList());
        expected.append(added);
        const QList<QStringList> got = sheets.value(QStringLiteral("REPORT"));
        QCOMPARE(got.size(), expected.size());
        for (qsizetype r = 0; r < got.size(); ++r)
            QCOMPARE(got[r], expected[r]);
    }

    // The grown string table has an index that fits it; the appended sheet
    // keeps no row block index that leaves the new rows out.
    const QByteArray stream = *CompoundFile::read(file).stream(QStringLiteral("Workbook"));
    verifyStringIndex(stream);
    // sheetRecordTypes returns the globals records for an unknown name, so an empty list would
    // mean the REPORT substream was not found.
    const QList<quint16> reportTypes = sheetRecordTypes(stream, QStringLiteral("REPORT"));
    QVERIFY(!reportTypes.isEmpty());
    HOF_VERIFY_LACKS(reportTypes, BiffRecords::kIndex);
    HOF_VERIFY_LACKS(reportTypes, BiffRecords::kDbCell);

    // Exporting again appends to a fresh copy, not to the previous result.
    QVERIFY(ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    // A second export yields 3 + the added rows again, not twice the added rows.
    QCOMPARE(readXlrd(file).value(QStringLiteral("REPORT")).size(), inUse + added.size());
}

void TstXlsExport::appendToExcelMadeWorkbook()
{
    // A workbook saved by Excel itself (row blocks with their index, names,
    // a string table index), shipped with the xlrd documentation.
    const QString excelFile = QStringLiteral("/usr/share/doc/python3-xlrd/examples/namesdemo.xls");
    if (!QFile::exists(excelFile))
        QSKIP("no Excel-made workbook at hand");
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/copy.xls");
    // The whole compound file is loaded, so its other streams are written back unchanged by
    // toBytes.
    CompoundFile book = CompoundFile::read(excelFile);
    const QList<QStringList> rows{{QStringLiteral("新增"), QString(), QStringLiteral("O'Neil")},
                                  {QString(), QStringLiteral("第二列")}};
    QStringList order;
    const Sheets before = readXlrd(excelFile, &order);
    // The rows are appended to the first sheet in xlrd's sheet order.
    const QString sheet = order.value(0);
    // appendRows returns a new Workbook stream, which replaces the old one in the container.
    book.setStream(QStringLiteral("Workbook"),
                   BiffSheetAppender::appendRows(*book.stream(QStringLiteral("Workbook")), sheet, rows));
    QString error;
    QVERIFY2(writeOutputFile(file, book.toBytes(), &error), qPrintable(error));
    // Stream positions kept in the workbook still point at their records:
    // sheets at their BOF, the other sheets' row block indexes at DBCELL and
    // DEFCOLWIDTH; the appended sheet has none left that would miss the new
    // rows, and the string table's index fits the grown table.
    {
        const QByteArray stream = *book.stream(QStringLiteral("Workbook"));
        // The original sheet did carry an INDEX record, so this test really covers dropping it.
        HOF_VERIFY_CONTAINS(
            sheetRecordTypes(*CompoundFile::read(excelFile).stream(QStringLiteral("Workbook")), sheet),
            BiffRecords::kIndex);
        const QList<quint16> appended = sheetRecordTypes(stream, sheet);
        QVERIFY(!appended.isEmpty());
        HOF_VERIFY_LACKS(appended, BiffRecords::kIndex);
        HOF_VERIFY_LACKS(appended, BiffRecords::kDbCell);
        verifyStringIndex(stream);
        const QList<BiffRecords::Record> records = BiffRecords::parse(stream);
        QHash<qint64, quint16> typeAt;
        for (const BiffRecords::Record &r : records)
            typeAt.insert(r.offset, r.type);
        int indexes = 0;
        for (const BiffRecords::Record &r : records) {
            // Every sheet position in a BOUNDSHEET must still land on a BOF record after the
            // stream has grown.
            if (r.type == BiffRecords::kBoundSheet)
                QCOMPARE(typeAt.value(BiffRecords::get32(r.data, 0)), BiffRecords::kBof);
            if (r.type == BiffRecords::kIndex) {
                ++indexes;
                // In every INDEX record left, the position field at byte 12 and each 4-byte
                // position from byte 16 on must still land on a record of the type given in the
                // check.
                QCOMPARE(typeAt.value(BiffRecords::get32(r.data, 12)), quint16(0x0055));
                for (qsizetype f = 16; f + 4 <= r.data.size(); f += 4)
                    QCOMPARE(typeAt.value(BiffRecords::get32(r.data, f)), quint16(0x00D7));
            }
        }
        QVERIFY(indexes > 0);
    }
    for (int reader = 0; reader < 2; ++reader) {
        // xlrd's earlier read is reused, while ParseExcel reads the original again.
        const Sheets beforeNow = reader == 0 ? before : readParseExcel(excelFile);
        const Sheets after = reader == 0 ? readXlrd(file) : readParseExcel(file);
        QCOMPARE(after.keys(), beforeNow.keys());
        for (const QString &name : after.keys()) {
            QList<QStringList> expected = beforeNow.value(name);
            if (name == sheet) {
                // Rows in use in the original sheet fix where the new rows begin, even past rows
                // that the readers show as empty or leave out.
                const int used = BiffSheetAppender::usedRows(
                    *CompoundFile::read(excelFile).stream(QStringLiteral("Workbook")), sheet);
                while (expected.size() < used)
                    expected.append(QStringList());
                expected.append(rows);
            }
            // The expected rows are normalised like the readers' output, so trailing empty cells
            // and rows do not count.
            QCOMPARE(after.value(name), test::XlsxReaders::normalised(expected));
        }
    }
}

void TstXlsExport::templateIsNeverTheTarget()
{
    TestInstall install;
    RecordingUi ui;
    const QString sample = ReportExport::templateFile(install.config.gsAppPath);
    SampleXlsTemplate::write(sample);
    const QByteArray before = readAll(sample);
    PreparedReport preview;
    preview.ResetPage(3);
    preview.fgList().addRow({QStringLiteral("a")});
    // The target is written with ".." in its path; the export must refuse it with one message and
    // leave the template untouched.
    QVERIFY(!ReportExport::cmdSaveXLS(preview, install.binDir() + QStringLiteral("/../BIN/Report.xls"),
                                      install.config.gsAppPath));
    QCOMPARE(ui.shown.size(), 1);
    HOF_VERIFY_CONTAINS(ui.shown[0].text, QStringLiteral("(frmPrint_cmdSaveXLS_Click)"));
    QCOMPARE(readAll(sample), before);
}

void TstXlsExport::emptyReportSheet()
{
    TestInstall install;
    RecordingUi ui;
    {
        BiffWorkbook book;
        // The REPORT sheet is added with no rows at all, so appended rows must start at row 0 with
        // no padding.
        book.appendRow(book.addSheet(QStringLiteral("封面")), {QStringLiteral("封面")});
        book.addSheet(QStringLiteral("REPORT"));
        book.save(ReportExport::templateFile(install.config.gsAppPath));
    }
    PreparedReport preview;
    preview.ResetPage(2);
    preview.fgList().addRow({QStringLiteral("第一列"), QStringLiteral(" b ")});
    const QString file = install.root() + QStringLiteral("/out.xls");
    QVERIFY(ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    QVERIFY(ui.shown.isEmpty());
    // " b " is trimmed to "b", as in new workbooks.
    const QList<QStringList> expected{{QStringLiteral("第一列"), QStringLiteral("b")}};
    QCOMPARE(readXlrd(file).value(QStringLiteral("REPORT")), expected);
    QCOMPARE(readParseExcel(file).value(QStringLiteral("REPORT")), expected);
}

void TstXlsExport::badTemplate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    // Each is refused before the target is touched, and the message names
    // the template and what is wrong with it.
    QTest::newRow("text file") << QStringLiteral("text") << QStringLiteral("不是 Excel 97-2003 活頁簿");
    QTest::newRow("random bytes") << QStringLiteral("random") << QStringLiteral("不是 Excel 97-2003 活頁簿");
    QTest::newRow("empty file") << QStringLiteral("empty") << QStringLiteral("不是 Excel 97-2003 活頁簿");
    // An empty expected text matches any message, so a truncated template only has to be refused,
    // whatever the reason given.
    QTest::newRow("cut after 3000 bytes") << QStringLiteral("truncated") << QString();
    QTest::newRow("no sheet REPORT") << QStringLiteral("nosheet") << QStringLiteral("REPORT");
    QTest::newRow("sheet list pointing elsewhere") << QStringLiteral("offset") << QStringLiteral("位置不對");
    QTest::newRow("Excel 95 workbook") << QStringLiteral("biff5") << QStringLiteral("Excel 97-2003");
}

void TstXlsExport::badTemplate()
{
    QFETCH(QString, kind);
    QFETCH(QString, what);
    TestInstall install;
    RecordingUi ui;
    const QString sample = ReportExport::templateFile(install.config.gsAppPath);
    QByteArray good;
    {
        // The good template is written under a scratch name; its bytes serve as the truncation
        // source and as the target the user wants to keep.
        const QString scratch = install.root() + QStringLiteral("/good.xls");
        SampleXlsTemplate::write(scratch);
        good = readAll(scratch);
    }
    QByteArray bad;
    if (kind == QLatin1String("text")) {
        bad = "REPORT\r\n";
    } else if (kind == QLatin1String("random")) {
        // A fixed seed makes the random file the same on every run.
        QRandomGenerator random(9);
        for (int i = 0; i < 6000; ++i)
            bad.append(char(random.bounded(256)));
    } else if (kind == QLatin1String("truncated")) {
        bad = good.left(3000);
    } else if (kind == QLatin1String("nosheet")) {
        BiffWorkbook book;
        book.appendRow(book.addSheet(QStringLiteral("其他")), {QStringLiteral("x")});
        // A well-formed workbook whose only sheet is not named REPORT.
        bad = book.toBytes();
    } else if (kind == QLatin1String("offset")) {
        // The sheet list's position of the last sheet moved by 4 bytes.
        CompoundFile book = CompoundFile::read(install.root() + QStringLiteral("/good.xls"));
        QByteArray stream = *book.stream(QStringLiteral("Workbook"));
        qint64 lastSheetAt = -1;
        for (const BiffRecords::Record &r : BiffRecords::parse(stream))
            if (r.type == BiffRecords::kBoundSheet)
                lastSheetAt = r.offset;
        QVERIFY(lastSheetAt > 0);
        // Bytes 4 to 7 of the record (the first 4 data bytes) hold the sheet's BOF position.
        // Adding 4 makes it point 4 bytes past the BOF.
        BiffRecords::set32(stream, lastSheetAt + 4, BiffRecords::get32(stream, lastSheetAt + 4) + 4);
        book.setStream(QStringLiteral("Workbook"), stream);
        bad = book.toBytes();
    } else if (kind == QLatin1String("biff5")) {
        const QString excel95 =
            QStringLiteral("/usr/share/doc/libspreadsheet-parseexcel-perl/examples/sample/Excel/Test95.xls");
        if (!QFile::exists(excel95))
            QSKIP("no Excel 95 workbook at hand");
        bad = readAll(excel95);
    }
    {
        QFile f(sample);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bad);
    }
    // The target is an earlier workbook the user wants to keep.
    const QString file = install.root() + QStringLiteral("/precious.xls");
    QVERIFY(QFile::copy(install.root() + QStringLiteral("/good.xls"), file));
    PreparedReport preview;
    preview.ResetPage(2);
    preview.fgList().addRow({QStringLiteral("a"), QStringLiteral("b")});
    QVERIFY(!ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    QCOMPARE(ui.shown.size(), 1);
    // Template problems are reported as a message box, not as the output-file dialog.
    QCOMPARE(ui.shown[0].kind, RecordingUi::Shown::Box);
    const QString text = ui.shown[0].text;
    QVERIFY2(text.contains(QStringLiteral("(frmVSPBlank_Save2XLS)")), qPrintable(text));
    // The message names the template's full path.
    QVERIFY2(text.contains(QStringLiteral("範本檔 ") + sample + QStringLiteral(" 無法使用")),
             qPrintable(text));
    QVERIFY2(text.contains(what), qPrintable(text));
    // No output-file message appears, because the template is refused before the target is opened.
    QVERIFY2(!text.contains(QStringLiteral("無法開啟輸出檔")), qPrintable(text));
    QCOMPARE(readAll(file), good);
    QCOMPARE(readAll(sample), bad);
    // Hidden files count too, so no temporary file may be left beside the target.
    QCOMPARE(QDir(install.root()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("good.xls"), QStringLiteral("precious.xls")}));
}

void TstXlsExport::damagedTemplateHeaders()
{
    // Five bytes of the container's header changed, 240 ways: each template
    // is either refused with the target untouched, or gives a workbook that
    // an independent reader opens with the rows in place.
    TestInstall install;
    RecordingUi ui;
    const QString scratch = install.root() + QStringLiteral("/good.xls");
    SampleXlsTemplate::write(scratch);
    const QByteArray good = readAll(scratch);
    const QString file = install.root() + QStringLiteral("/precious.xls");
    PreparedReport preview;
    preview.ResetPage(2);
    preview.fgList().addRow({QStringLiteral("新增列"), QStringLiteral("b")});
    QRandomGenerator random(318);
    QStringList accepted;
    int refused = 0;
    for (int i = 0; i < 240; ++i) {
        QByteArray bad = good;
        // Five random bytes within the first 512 bytes, the compound file's header block; the same
        // byte may be hit twice.
        for (int j = 0; j < 5; ++j)
            bad[random.bounded(512)] = char(random.bounded(256));
        {
            QFile f(ReportExport::templateFile(install.config.gsAppPath));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bad);
        }
        QFile::remove(file);
        // The target is restored before each run, so a refusal can be checked against the good
        // bytes.
        QVERIFY(QFile::copy(scratch, file));
        ui.shown.clear();
        if (ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath)) {
            const QString keep = install.root() + QStringLiteral("/accepted%1.xls").arg(i);
            // Accepted outputs are kept under distinct names, so one reader process can check them
            // all at the end.
            QVERIFY(QFile::rename(file, keep));
            accepted.append(keep);
        } else {
            ++refused;
            QCOMPARE(ui.shown.size(), 1);
            QVERIFY2(ui.shown[0].text.contains(ReportExport::templateFile(install.config.gsAppPath)),
                     qPrintable(ui.shown[0].text));
            // A refused template leaves the target exactly as it was.
            QCOMPARE(readAll(file), good);
        }
    }
    qInfo("%d damaged templates refused, %lld accepted", refused, qlonglong(accepted.size()));
    // One reader run for all accepted ones: each opens, its REPORT sheet
    // ends with the new row.
    QProcess xlrd;
    // One Python run checks every accepted file. A file that fails to open yields ['failed',
    // message], so the check below prints that message.
    xlrd.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(R"(
import json, sys, xlrd
out = []
for name in sys.argv[1:]:
    try:
        sh = xlrd.open_workbook(name).sheet_by_name('REPORT')
        out.append([str(v) for v in sh.row_values(sh.nrows - 1)][:2])
    except Exception as e:
        out.append(['failed', name + ': ' + str(e)])
print(json.dumps(out))
)")} + accepted);
    QVERIFY(xlrd.waitForFinished(300000));
    QVERIFY2(xlrd.exitCode() == 0, xlrd.readAllStandardError().constData());
    const QJsonArray results = QJsonDocument::fromJson(xlrd.readAllStandardOutput()).array();
    QCOMPARE(results.size(), accepted.size());
    for (const QJsonValue &result : results) {
        const QJsonArray row = result.toArray();
        // The last row of REPORT must be the new row, first cell then second.
        QVERIFY2(row.at(0).toString() == QStringLiteral("新增列"), qPrintable(row.at(1).toString()));
        QCOMPARE(row.at(1).toString(), QStringLiteral("b"));
    }
}

void TstXlsExport::templateRowLimit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fits");
    // Three rows of the template are in use.
    QTest::newRow("up to the last row") << 65533 << true;
    QTest::newRow("one row too many") << 65534 << false;
}

void TstXlsExport::templateRowLimit()
{
    QFETCH(int, rows);
    QFETCH(bool, fits);
    TestInstall install;
    RecordingUi ui;
    SampleXlsTemplate::write(ReportExport::templateFile(install.config.gsAppPath));
    PreparedReport preview;
    // One column, with only the last of the rows holding text.
    preview.ResetPage(1);
    preview.fgList().setRows(rows);
    preview.fgList().setText(rows - 1, 0, QStringLiteral("最後一列"));
    const QString file = install.root() + QStringLiteral("/out.xls");
    const QByteArray earlier("an earlier export");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    QElapsedTimer timer;
    timer.start();
    // The elapsed time is only logged; it decides nothing.
    QCOMPARE(ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath), fits);
    if (fits) {
        qInfo("%d rows appended to the template copy in %lld ms", rows, timer.elapsed());
        QVERIFY(ui.shown.isEmpty());
        const QList<QStringList> sheet = readXlrd(file).value(QStringLiteral("REPORT"));
        QCOMPARE(sheet.size(), 65536);
        QCOMPARE(sheet.last(), QStringList{QStringLiteral("最後一列")});
    } else {
        QCOMPARE(ui.shown.size(), 1);
        HOF_VERIFY_CONTAINS(ui.shown[0].text, QStringLiteral("(frmVSPBlank_Save2XLS)"));
        HOF_VERIFY_CONTAINS(ui.shown[0].text, ReportExport::templateFile(install.config.gsAppPath));
        // The target stays as it was.
        QCOMPARE(readAll(file), earlier);
    }
}

void TstXlsExport::unwritableTarget_data()
{
    QTest::addColumn<bool>("withTemplate");
    // Either way the target is checked first and gets the system's message,
    // followed by what the writer found.
    QTest::newRow("new workbook") << false;
    QTest::newRow("template copy") << true;
}

void TstXlsExport::unwritableTarget()
{
    QFETCH(bool, withTemplate);
    TestInstall install;
    RecordingUi ui;
    if (withTemplate)
        SampleXlsTemplate::write(ReportExport::templateFile(install.config.gsAppPath));
    PreparedReport preview;
    preview.ResetPage(2);
    preview.fgList().addRow({QStringLiteral("a"), QStringLiteral("b")});
    // The folder does not exist, so the target cannot be opened, whether or not a template is
    // present.
    const QString file = install.root() + QStringLiteral("/沒有這個資料夾/out.xls");
    QVERIFY(!ReportExport::cmdSaveXLS(preview, file, install.config.gsAppPath));
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].kind, RecordingUi::Shown::Dialog);
    // The dialog gives the target first, then the writer's reason, separated by CR LF.
    QCOMPARE(ui.shown[0].dialog.message,
             QStringLiteral("無法開啟輸出檔:") + file + QStringLiteral("\r\n輸出檔的資料夾不存在: ") + file);
    QCOMPARE(ui.shown[0].dialog.title, QString());
    QCOMPARE(ui.shown[0].dialog.answerKind, QStringLiteral("N"));
    // The working directory is back at the application folder even after a failed export.
    QCOMPARE(QDir::currentPath(), QDir(install.config.gsAppPath).absolutePath());
}

void TstXlsExport::csvExport()
{
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    preview.ResetPage(3);
    preview.fgList().addRow({QStringLiteral(" a "), QStringLiteral("O'Neil")});
    preview.fgList().addRow({QStringLiteral("x,y")});
    // A cancelled dialog gives a name without a folder.
    QDir::setCurrent(install.root());
    // A name without a folder is refused and nothing is created.
    QVERIFY(!ReportExport::cmdSaveDoc(preview, QStringLiteral("分店報表")));
    QVERIFY(!QFile::exists(install.root() + QStringLiteral("/分店報表")));
    const QString file = install.root() + QStringLiteral("/out.csv");
    QVERIFY(ReportExport::cmdSaveDoc(preview, file));
    // Blanks stay in the text file; every line has k - 1 commas; the
    // locale's UTF-8 is marked.
    QCOMPARE(readAll(file), QByteArray("\xEF\xBB\xBF a ,O'Neil,\r\n\"x,y\",,\r\n"));
    // A missing folder gives one message naming the save-document routine.
    QVERIFY(!ReportExport::cmdSaveDoc(preview, install.root() + QStringLiteral("/nofolder/out.csv")));
    QCOMPARE(ui.shown.size(), 1);
    HOF_VERIFY_CONTAINS(ui.shown[0].text, QStringLiteral("(frmPrint_cmdSaveDoc_Click)"));
}

void TstXlsExport::csvInBig5()
{
    // Under a Big5 locale a character Big5 lacks is one "?", and the user
    // is told how many there were; characters Big5 has are never counted.
    QTemporaryDir locales;
    QProcess localedef;
    // The locale is compiled into a temporary folder that LOCPATH then points to, so no
    // system-wide locale is needed.
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("zh_TW"), QStringLiteral("-f"),
                     QStringLiteral("BIG5"), locales.path() + QStringLiteral("/zh_TW.Big5")});
    if (!localedef.waitForFinished(120000) ||
        !QFileInfo::exists(locales.path() + QStringLiteral("/zh_TW.Big5")))
        QSKIP("cannot compile the zh_TW.Big5 locale (localedef and the locales package are needed)");
    const QByteArray oldLocpath = qgetenv("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    // The current LC_CTYPE name is copied before it changes, because the string setlocale returns
    // can be overwritten by later calls.
    const QByteArray oldCtype = std::setlocale(LC_CTYPE, nullptr);
    const bool big5 = std::setlocale(LC_CTYPE, "zh_TW.Big5") != nullptr;
    // The guard restores the locale and LOCPATH on every way out of the test, including a skip or
    // a failed comparison.
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_CTYPE, oldCtype.constData());
        if (oldLocpath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", oldLocpath);
    });
    if (!big5)
        QSKIP("the compiled zh_TW.Big5 locale does not load");
    QCOMPARE(TextCodec::localeCharset(), QByteArray("BIG5"));

    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    preview.ResetPage(2);
    // 鸡 and 饭 are missing from Big5 and each becomes one "?", while 腿 and all of 雞腿飯 are encoded.
    preview.fgList().addRow({QStringLiteral("鸡腿饭"), QStringLiteral("雞腿飯")});
    // The emoji, a surrogate pair, becomes a single "?" and é another, so four characters are
    // replaced in all.
    preview.fgList().addRow({QStringLiteral("😀 a"), QStringLiteral("Café")});
    const QString file = install.root() + QStringLiteral("/big5.csv");
    QVERIFY(ReportExport::cmdSaveDoc(preview, file));
    // No BOM is written under Big5, and the lines still end in CR LF.
    QCOMPARE(readAll(file), QByteArray("?") + TextCodec::toBig5(QStringLiteral("腿")) + "?," +
                                TextCodec::toBig5(QStringLiteral("雞腿飯")) + "\r\n? a,Caf?\r\n");
    QCOMPARE(ui.shown.size(), 1);
    QVERIFY2(ui.shown[0].text.contains(QStringLiteral("有 4 個字元無法以 BIG5 編碼表示")),
             qPrintable(ui.shown[0].text));
    HOF_VERIFY_CONTAINS(ui.shown[0].text, file);

    // Text Big5 holds entirely: no message.
    ui.shown.clear();
    GridModel grid;
    grid.setFixedRows(0);
    grid.setCols(1);
    grid.addRow({QStringLiteral("分店產銷存日報表")});
    // Starting at -1 shows that toCsv really set the count.
    qsizetype replaced = -1;
    QCOMPARE(grid.toCsv(&replaced), TextCodec::toBig5(QStringLiteral("分店產銷存日報表\r\n")));
    QCOMPARE(replaced, 0);
}

QTEST_GUILESS_MAIN(TstXlsExport)
#include "tst_xlsexport.moc"
