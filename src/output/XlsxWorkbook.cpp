#include "output/XlsxWorkbook.h"

#include "foundation/Failure.h"
#include "foundation/NumberText.h"
#include "foundation/SharedLibrary.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace hof {

struct XlsxWorkbook::Private
{
    QTemporaryDir folder; // made private to the user (0700)
    QByteArray bookPath;
    QByteArray tmpPath;
    lxw_workbook *book = nullptr;
    QList<lxw_worksheet *> sheets;
    QList<int> rows;
};

namespace {

// libxlsxwriter's calls; the library is opened with the first .xlsx.
// clang-format off
#define HOF_XLSXWRITER_FUNCTIONS(X) \
    X(lxw_strerror) \
    X(workbook_new_opt) \
    X(workbook_close) \
    X(workbook_validate_sheet_name) \
    X(workbook_add_worksheet) \
    X(worksheet_write_number) \
    X(worksheet_write_string)
// clang-format on
HOF_FUNCTION_TABLE(XlsxWriterFunctions, HOF_XLSXWRITER_FUNCTIONS)

const XlsxWriterFunctions &lxw()
{
    return openedTable<XlsxWriterFunctions>(HOF_XLSXWRITER_LIBRARY);
}

// A text that a recipient means to add up: the whole text a number in the
// plain decimal form the reports write (an optional minus, no leading zero,
// no trailing zero after the point, no exponent) that the general format
// shows as the same text again. Excel's general format turns to exponents
// beyond 11 characters, so longer figures stay text, as do "0035", "1.50",
// "1e5" and "12.".
bool isNumberCell(const QString &text, double *value)
{
    static const QRegularExpression form(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    const qsizetype length = text.startsWith(QLatin1Char('-')) ? text.size() - 1 : text.size();
    if (length > 11 || !form.match(text).hasMatch())
        return false;
    *value = NumberText::cellValue(text);
    return NumberText::plain(*value) == text;
}

[[noreturn]] void fail(const QString &what, lxw_error error)
{
    throw Failure(75, what + QStringLiteral(" (") + QString::fromUtf8(lxw().lxw_strerror(error)) +
                          QLatin1Char(')'));
}

} // namespace

XlsxWorkbook::XlsxWorkbook() : d(std::make_unique<Private>())
{
    if (!d->folder.isValid())
        throw Failure(75, QStringLiteral("無法建立暫存資料夾: ") + d->folder.errorString());
    d->tmpPath = QFile::encodeName(d->folder.path());
    d->bookPath = QFile::encodeName(d->folder.filePath(QStringLiteral("book.xlsx")));
    lxw_workbook_options options{};
    // Rows are written in order, so each sheet can stream to its row file.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpPath.data();
    options.use_zip64 = LXW_TRUE;
    d->book = lxw().workbook_new_opt(d->bookPath.constData(), &options);
    if (!d->book)
        throw Failure(75, QStringLiteral("無法建立 xlsx 活頁簿"));
}

XlsxWorkbook::~XlsxWorkbook()
{
    // An unfinished workbook is written into the temporary folder, which
    // goes with it.
    if (d->book)
        lxw().workbook_close(d->book);
}

int XlsxWorkbook::addSheet(const QString &name)
{
    if (!d->book)
        throw Failure(5, QStringLiteral("xlsx 活頁簿已關閉"));
    const QByteArray utf8 = name.toUtf8();
    const lxw_error check = lxw().workbook_validate_sheet_name(d->book, utf8.constData());
    if (check != LXW_NO_ERROR)
        fail(QStringLiteral("工作表名稱不能用: ") + name, check);
    lxw_worksheet *sheet = lxw().workbook_add_worksheet(d->book, utf8.constData());
    if (!sheet)
        throw Failure(75, QStringLiteral("無法加入工作表: ") + name);
    d->sheets.append(sheet);
    d->rows.append(0);
    return int(d->sheets.size() - 1);
}

void XlsxWorkbook::appendRow(int sheet, const QStringList &cells)
{
    if (!d->book || sheet < 0 || sheet >= d->sheets.size())
        throw Failure(5, QStringLiteral("xlsx 工作表不存在"));
    const int row = d->rows[sheet];
    if (row >= kMaxRows)
        throw Failure(9, QStringLiteral("工作表最多 %1 列, 無法再加入").arg(kMaxRows));
    if (cells.size() > kMaxCols)
        throw Failure(9, QStringLiteral("工作表最多 %1 欄, 這一列有 %2 欄").arg(kMaxCols).arg(cells.size()));
    const XlsxWriterFunctions &writer = lxw();
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const QString &text = cells[c];
        if (text.isEmpty())
            continue;
        if (text.size() > kMaxText)
            throw Failure(9, QStringLiteral("第 %1 列第 %2 欄的文字有 %3 字, 儲存格最多 %4 字")
                                 .arg(row + 1)
                                 .arg(c + 1)
                                 .arg(text.size())
                                 .arg(kMaxText));
        double number = 0;
        const QByteArray utf8 = text.toUtf8();
        const lxw_error error = isNumberCell(text, &number)
                                    ? writer.worksheet_write_number(d->sheets[sheet], lxw_row_t(row),
                                                                    lxw_col_t(c), number, nullptr)
                                    : writer.worksheet_write_string(d->sheets[sheet], lxw_row_t(row),
                                                                    lxw_col_t(c), utf8.constData(), nullptr);
        if (error != LXW_NO_ERROR)
            fail(QStringLiteral("無法寫入第 %1 列第 %2 欄").arg(row + 1).arg(c + 1), error);
    }
    d->rows[sheet] = row + 1;
}

int XlsxWorkbook::rowCount(int sheet) const
{
    return d->rows.value(sheet);
}

QByteArray XlsxWorkbook::toBytes()
{
    if (!d->book)
        throw Failure(5, QStringLiteral("xlsx 活頁簿已關閉"));
    lxw_workbook *book = d->book;
    d->book = nullptr;
    const lxw_error error = lxw().workbook_close(book);
    if (error != LXW_NO_ERROR)
        fail(QStringLiteral("無法完成 xlsx 活頁簿"), error);
    QFile file(QFile::decodeName(d->bookPath));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(75, QStringLiteral("無法讀回 xlsx 活頁簿: ") + file.errorString());
    return file.readAll();
}

} // namespace hof
