#include "output/ReportExport.h"

#include "foundation/ErrorReport.h"
#include "foundation/Globals.h"
#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "foundation/UiService.h"
#include "output/BiffSheetAppender.h"
#include "output/BiffWorkbook.h"
#include "output/CompoundFile.h"
#include "output/ReportPreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

void cannotOpen(const QString &file)
{
    ui().dialogMessage(
        DialogMessage{QStringLiteral("無法開啟輸出檔:") + file, QString(), QStringLiteral("N")});
}

void commit(QSaveFile &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw Failure(61, QStringLiteral("無法寫入輸出檔:") + out.fileName() + QStringLiteral(" (") +
                              out.errorString() + QLatin1Char(')'));
}

QByteArray padded(QByteArray stream)
{
    // Excel expects the workbook stream outside the small-block area.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    return stream;
}

void restoreCurrentFolder()
{
    if (!gsAppPath.isEmpty())
        QDir::setCurrent(gsAppPath);
}

} // namespace

QString ReportExport::templateFile()
{
    return gsAppPath + QStringLiteral("/Report.xls");
}

QStringList ReportExport::workbookCells(const GridModel &grid, int row)
{
    QStringList cells;
    cells.reserve(grid.cols());
    for (int c = 0; c < grid.cols(); ++c)
        cells.append(trimBlanks(grid.text(row, c)));
    return cells;
}

bool ReportExport::cmdSaveDoc(ReportPreview &preview, const QString &file)
{
    try {
        if (!hasFolder(file))
            return false;
        preview.fgList().saveCsv(file);
        return true;
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_cmdSaveDoc_Click"));
        return false;
    }
}

bool ReportExport::cmdSaveXLS(ReportPreview &preview, const QString &file)
{
    try {
        if (!hasFolder(file))
            return false;
        const QString sample = templateFile();
        bool written;
        if (!QFileInfo::exists(sample)) {
            written = Save2XLS(preview.fgList(), file);
        } else {
            const QFileInfo target(file);
            const QFileInfo source(sample);
            // Deleting the target first would destroy the template itself.
            if (target.absoluteFilePath() == source.absoluteFilePath() ||
                (target.exists() && target.canonicalFilePath() == source.canonicalFilePath()))
                throw Failure(75, QStringLiteral("不能存檔到範本檔本身: ") + file);
            if (target.exists() && !QFile::remove(file))
                throw Failure(75, QStringLiteral("無法刪除檔案: ") + file);
            if (!QFile::copy(sample, file))
                throw Failure(75, QStringLiteral("無法複製範本檔 ") + sample + QStringLiteral(" 到 ") + file);
            // A template kept read-only must not make the copy read-only.
            QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
            written = Save2SampleXLS(preview.fgList(), file);
        }
        restoreCurrentFolder();
        return written;
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_cmdSaveXLS_Click"));
        restoreCurrentFolder();
        return false;
    }
}

bool ReportExport::Save2XLS(const GridModel &grid, const QString &file)
{
    try {
        ui().processEvents();
        // The old file is replaced only once the new one is complete.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            cannotOpen(file);
            return false;
        }
        const int k = grid.cols();
        if (grid.rows() + 1 > BiffWorkbook::kMaxRows)
            throw Failure(
                9, QStringLiteral("工作表最多 65536 列, 報表有 %1 列加欄名列, 無法存檔").arg(grid.rows()));
        BiffWorkbook book;
        const int sheet = book.addSheet(kSheet);
        QStringList names;
        for (int c = 0; c < k; ++c)
            names.append(QStringLiteral("F%1").arg(c));
        book.appendRow(sheet, names);
        for (int r = 0; r < grid.rows(); ++r)
            book.appendRow(sheet, workbookCells(grid, r));
        commit(out, book.toBytes());
        return true;
    } catch (...) {
        ReportError(QStringLiteral("frmVSPBlank_Save2XLS"));
        return false;
    }
}

bool ReportExport::Save2SampleXLS(const GridModel &grid, const QString &file)
{
    try {
        ui().processEvents();
        CompoundFile workbook;
        try {
            workbook = CompoundFile::read(file);
        } catch (const Failure &) {
            cannotOpen(file);
            return false;
        }
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            cannotOpen(file);
            return false;
        }
        const QByteArray *stream = workbook.stream(QStringLiteral("Workbook"));
        if (!stream)
            throw Failure(75, QStringLiteral("範本不是 Excel 97-2003 活頁簿: ") + file);
        QList<QStringList> rows;
        rows.reserve(grid.rows());
        for (int r = 0; r < grid.rows(); ++r)
            rows.append(workbookCells(grid, r));
        workbook.setStream(QStringLiteral("Workbook"),
                           padded(BiffSheetAppender::appendRows(*stream, kSheet, rows)));
        commit(out, workbook.toBytes());
        return true;
    } catch (...) {
        ReportError(QStringLiteral("frmVSPBlank_Save2XLS"));
        return false;
    }
}

} // namespace hof
