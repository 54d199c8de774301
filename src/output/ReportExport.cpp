#include "output/ReportExport.h"

#include "foundation/CsvCharset.h"
#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/GridCsv.h"
#include "foundation/GridModel.h"
#include "foundation/OutputFile.h"
#include "foundation/PlainFile.h"
#include "foundation/UiService.h"
#include "output/BiffSheetAppender.h"
#include "output/BiffWorkbook.h"
#include "output/CompoundFile.h"
#include "output/PreparedReport.h"
#include "output/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <type_traits>

namespace hof {

namespace {

const QString kSheet = QStringLiteral("REPORT");

QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// A dialog that returns a name without a folder was cancelled.
bool hasFolder(const QString &file)
{
    return file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\'));
}

// The system's message for an output file that cannot be created; when
// the writer knows more (a device, a folder, no such folder), that follows
// on a line of its own.
void cannotOpen(const QString &file, const QString &why)
{
    const QString head = QStringLiteral("無法開啟輸出檔:") + file;
    QString text = head;
    if (!why.isEmpty() && why != head)
        text = why.startsWith(head) ? why : head + QStringLiteral("\r\n") + why;
    ui().dialogMessage(DialogMessage{text, QString(), QStringLiteral("N")});
}

// Writes a finished file image: a target that cannot be opened gets the
// system's message and false, a failed write throws.
bool writeFile(const QString &file, const QByteArray &bytes)
{
    OutputFile out(file);
    if (!out.open()) {
        cannotOpen(file, out.errorString());
        return false;
    }
    out.device()->write(bytes);
    if (!out.commit())
        throw Failure(75, out.errorString());
    return true;
}

// The same for a file written piece by piece as it is made.
bool writeFile(const QString &file, const std::function<void(QIODevice &)> &write)
{
    OutputFile out(file);
    if (!out.open()) {
        cannotOpen(file, out.errorString());
        return false;
    }
    write(*out.device());
    if (!out.commit())
        throw Failure(75, out.errorString());
    return true;
}

QByteArray padded(QByteArray stream)
{
    // Excel expects the workbook stream outside the small-block area.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    return stream;
}

// Rows of the sheet REPORT in a workbook image, as our own reader finds
// them. Throws Failure.
int reportRows(const QByteArray &bytes, const QString &name)
{
    const CompoundFile book = CompoundFile::fromBytes(bytes, name);
    const QByteArray *stream = book.stream(QStringLiteral("Workbook"));
    if (!stream)
        throw Failure(75, QStringLiteral("活頁簿沒有 Workbook 資料: ") + name);
    return BiffSheetAppender::usedRows(*stream, kSheet);
}

// The new-workbook content, whatever the format: the sheet REPORT with the
// column names F0..F(k-1) and then the grid's rows.
template <typename Workbook> void fillNewWorkbook(Workbook &book, const GridModel &grid)
{
    if (qint64(grid.rows()) + 1 > Workbook::kMaxRows)
        throw Failure(9, QStringLiteral("工作表最多 %1 列, 報表有 %2 列加欄名列, 無法存檔")
                             .arg(Workbook::kMaxRows)
                             .arg(grid.rows()));
    const int sheet = book.addSheet(kSheet);
    QStringList names;
    for (int c = 0; c < grid.cols(); ++c)
        names.append(QStringLiteral("F%1").arg(c));
    if constexpr (std::is_same_v<Workbook, BiffWorkbook>) {
        // Every cell may be a text of its own (a report of figures): room
        // for all of them at a guess of 8 characters, taken once.
        const qsizetype cells = qsizetype(grid.rows()) * grid.cols();
        book.reserveRows(sheet, grid.rows(), cells, 8 * cells);
    }
    book.appendRow(sheet, names);
    for (int r = 0; r < grid.rows(); ++r)
        book.appendRow(sheet, ReportExport::workbookCells(grid, r));
}

// The old file is replaced only once the new one is complete.
template <typename Workbook> bool saveNewWorkbook(const GridModel &grid, const QString &file)
{
    ui().processEvents();
    Workbook book;
    fillNewWorkbook(book, grid);
    // The .xls goes to the file as it is made, not as one image in memory.
    if constexpr (std::is_same_v<Workbook, BiffWorkbook>)
        return writeFile(file, [&book](QIODevice &out) { book.write(out); });
    else
        return writeFile(file, book.toBytes());
}

void restoreCurrentFolder(const QString &programFolder)
{
    if (!programFolder.isEmpty())
        QDir::setCurrent(programFolder);
}

} // namespace

QString ReportExport::templateFile(const QString &programFolder)
{
    return programFolder + QStringLiteral("/Report.xls");
}

QStringList ReportExport::workbookCells(const GridModel &grid, int row)
{
    QStringList cells;
    cells.reserve(grid.cols());
    for (int c = 0; c < grid.cols(); ++c)
        cells.append(trimBlanks(grid.text(row, c)));
    return cells;
}

bool ReportExport::cmdSaveDoc(PreparedReport &preview, const QString &file, const QString &charset)
{
    try {
        if (!hasFolder(file))
            return false;
        const CsvCharset set = CsvCharset::named(charset);
        const qsizetype replaced = GridCsv::save(preview.fgList(), file, set);
        if (replaced > 0)
            ui().messageBox(QStringLiteral("已存檔 %1, 但有 %2 個字元無法以 %3 編碼表示, 已換成 \"?\"。")
                                .arg(file)
                                .arg(replaced)
                                .arg(set.name()),
                            MsgButtons::Ok, MsgIcon::Exclamation, appTitle());
        return true;
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_cmdSaveDoc_Click"));
        return false;
    }
}

bool ReportExport::cmdSaveXLS(PreparedReport &preview, const QString &file, const QString &programFolder)
{
    try {
        if (!hasFolder(file))
            return false;
        const QString sample = templateFile(programFolder);
        bool written;
        if (isXlsxName(file)) {
            // The template is an Excel 97-2003 file: an .xlsx is always new.
            written = Save2XLSX(preview.fgList(), file);
        } else if (!QFileInfo::exists(sample)) {
            written = Save2XLS(preview.fgList(), file);
        } else {
            // A FIFO or device as template would block the copy.
            if (!PlainFile::isRegular(sample))
                throw Failure(75, QStringLiteral("範本檔不是一般檔案, 不讀取: ") + sample);
            // The template is read whole before anything is written, so even
            // its own name would be safe; it is still refused, as a user
            // who picks it has most likely picked the wrong file.
            const QFileInfo target(file);
            const QFileInfo source(sample);
            if (target.absoluteFilePath() == source.absoluteFilePath() ||
                (target.exists() && target.canonicalFilePath() == source.canonicalFilePath()))
                throw Failure(75, QStringLiteral("不能存檔到範本檔本身: ") + file);
            written = Save2SampleXLS(preview.fgList(), file, sample);
        }
        restoreCurrentFolder(programFolder);
        return written;
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_cmdSaveXLS_Click"));
        restoreCurrentFolder(programFolder);
        return false;
    }
}

bool ReportExport::isXlsxName(const QString &file)
{
    return file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

bool ReportExport::Save2XLS(const GridModel &grid, const QString &file)
{
    try {
        return saveNewWorkbook<BiffWorkbook>(grid, file);
    } catch (...) {
        ReportError(QStringLiteral("frmVSPBlank_Save2XLS"));
        return false;
    }
}

bool ReportExport::Save2XLSX(const GridModel &grid, const QString &file)
{
    try {
        return saveNewWorkbook<XlsxWorkbook>(grid, file);
    } catch (...) {
        ReportError(QStringLiteral("frmVSPBlank_Save2XLSX"));
        return false;
    }
}

QByteArray ReportExport::sampleWorkbook(const GridModel &grid, const QString &sample)
{
    const auto refused = [&sample](const QString &what) {
        return Failure(75, QStringLiteral("範本檔 ") + sample + QStringLiteral(" 無法使用: ") + what);
    };
    QList<QStringList> rows;
    rows.reserve(grid.rows());
    int filled = 0; // rows up to the last one holding a text
    for (int r = 0; r < grid.rows(); ++r) {
        rows.append(workbookCells(grid, r));
        for (const QString &cell : rows.last())
            if (!cell.isEmpty())
                filled = r + 1;
    }
    try {
        CompoundFile workbook = CompoundFile::read(sample);
        const QByteArray *stream = workbook.stream(QStringLiteral("Workbook"));
        if (!stream)
            throw Failure(75, QStringLiteral("不是 Excel 97-2003 活頁簿 (沒有 Workbook 資料)"));
        const int used = BiffSheetAppender::usedRows(*stream, kSheet);
        workbook.setStream(QStringLiteral("Workbook"),
                           padded(BiffSheetAppender::appendRows(*stream, kSheet, rows)));
        QByteArray bytes = workbook.toBytes();
        // What goes out must read back as what was meant.
        if (reportRows(bytes, sample) != (filled > 0 ? used + filled : used))
            throw Failure(75, QStringLiteral("加入資料後的活頁簿讀回不符"));
        return bytes;
    } catch (const Failure &failure) {
        throw refused(failure.description());
    }
}

bool ReportExport::Save2SampleXLS(const GridModel &grid, const QString &file, const QString &sample)
{
    try {
        ui().processEvents();
        // Built and checked whole in memory first: a template that will not
        // do leaves the target as it was.
        return writeFile(file, sampleWorkbook(grid, sample));
    } catch (...) {
        ReportError(QStringLiteral("frmVSPBlank_Save2XLS"));
        return false;
    }
}

} // namespace hof
