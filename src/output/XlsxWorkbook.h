#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace hof {

// A new Office Open XML workbook (.xlsx) of worksheets holding text cells,
// and number cells for texts that are plain decimal numbers ("12.5", "-3";
// not "0035" or "1e5"), written by libxlsxwriter. Rows go straight to the library's row files in a
// private temporary folder, so a long report costs little memory; the
// finished workbook comes back as bytes for the caller to save. Empty texts
// leave the cell empty.
class XlsxWorkbook
{
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxCols = 16384;
    static constexpr int kMaxText = 32767;

    // Throws Failure when the temporary folder or the workbook cannot be made.
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    // Returns the sheet index. Throws Failure on a name Excel refuses.
    int addSheet(const QString &name);
    // Appends a row below the sheet's last row. Throws Failure outside the
    // sheet's 1,048,576 rows × 16,384 columns or for a text longer than a
    // cell holds.
    void appendRow(int sheet, const QStringList &cells);
    int rowCount(int sheet) const;

    // Closes the workbook and returns the whole file image; the workbook
    // takes no more rows afterwards. Throws Failure.
    QByteArray toBytes();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace hof
