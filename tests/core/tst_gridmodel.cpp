/*
 * Exercises GridModel, a table model of text cells with a heading row, and GridCsv, which writes a
 * grid to a CSV file. Rows are made with setFormatString (captions with alignment prefixes),
 * addItem (a line split at tab or at the clip column separator), addRow (a list of cells) and
 * addLine (the first characters of a line, split at a given separator). The tests check cell texts
 * as row and column counts grow and shrink, per-row and per-column state, the current cell,
 * findRow against a plain scan, columnSum, signals with redraw on and off, and CSV output and its
 * failures. fill builds the test grids, rowTexts reads them and linearFind is the reference that
 * findRow must match.
 */
#include "foundation/CsvCharset.h"
#include "foundation/Failure.h"
#include "foundation/GridCsv.h"
#include "foundation/GridModel.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using hof::CsvCharset;
using hof::Failure;
using hof::GridCsv;
using hof::GridModel;

namespace {

// A grid laid out as the program's grids are: heading row 0, data from row 1.
void fill(GridModel &grid, const QString &format, const QStringList &lines)
{
    // The format string makes row 0 the heading, and each line then becomes a data row below it.
    grid.setFormatString(format);
    for (const QString &line : lines)
        grid.addItem(line);
}

// Reads every column of one row through text(), so a row outside the grid reads as a list of empty
// strings.
QStringList rowTexts(const GridModel &grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.cols(); ++c)
        cells << grid.text(row, c);
    return cells;
}

// Reference answer for findRow: a negative start counts as row 0, the match is exact (case and
// blanks matter), and -1 means no row from the start down holds the text.
int linearFind(const GridModel &grid, const QString &text, int startRow, int col)
{
    for (int r = std::max(startRow, 0); r < grid.rows(); ++r) {
        if (grid.text(r, col) == text)
            return r;
    }
    return -1;
}

} // namespace

// Each _data slot fills the rows for the test slot of the same name, and QTest runs the slots in
// the order they are declared.
class TestGridModel : public QObject
{
    Q_OBJECT
private slots:
    void freshGrid();
    void formatString_data();
    void formatString();
    void formatStringKeepsExistingRows();
    void addItem_data();
    void addItem();
    void addItemClipSeparator();
    void addRowDropsExtraCells();
    void addLine_data();
    void addLine();
    void writesKeepRowsWhole_data();
    void writesKeepRowsWhole();
    void countsDropAndKeep();
    void cellsOutsideGrid();
    void rowState();
    void currentCell();
    void findRow_data();
    void findRow();
    void findRowFollowsEdits();
    void findRowAfterCountsChange();
    void findRowRandomMix();
    void findRowLargeGridWithEdits();
    void columnSum_data();
    void columnSum();
    void clearKeepsCounts();
    void redrawOffSendsNothing();
    void redrawOnSendsPerChange();
    void modelData();
    void toCsv_data();
    void toCsv();
    void saveCsvWritesFile();
    void saveCsvFailures_data();
    void saveCsvFailures();
    void saveCsvReadOnlyFile();
    void autoSizeHeadless();
};

void TestGridModel::freshGrid()
{
    // A new grid has no rows and no columns, but it already reports one fixed row, has redraw on
    // and has no clip separator.
    GridModel grid;
    QCOMPARE(grid.rows(), 0);
    QCOMPARE(grid.cols(), 0);
    QCOMPARE(grid.fixedRows(), 1);
    QCOMPARE(grid.fixedCols(), 0);
    QVERIFY(grid.redraw());
    QVERIFY(!grid.listBoxSelection());
    QVERIFY(grid.clipColumnSeparator().isNull());
    QCOMPARE(grid.text(0, 0), QString());
    QCOMPARE(grid.currentText(), QString());
}

void TestGridModel::formatString_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("alignments"); // horizontal part, 0 = untouched

    // Only a caption's first character can be a prefix: < left, > right, ^ centred. It is stripped
    // from the caption and sets both the heading and the column alignment.
    QTest::newRow("prefixes") << QStringLiteral("<a|>b|^c")
                              << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                              << QList<int>{Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    // Captions without a prefix leave the horizontal alignment bits at 0.
    QTest::newRow("no prefixes") << QStringLiteral("類別編號|類別說明")
                                 << QStringList{QStringLiteral("類別編號"), QStringLiteral("類別說明")}
                                 << QList<int>{0, 0};
    QTest::newRow("empty caption") << QStringLiteral("^|x") << QStringList{QString(), QStringLiteral("x")}
                                   << QList<int>{Qt::AlignHCenter, 0};
    // In ">>x" the first > is the prefix and the second stays in the caption.
    QTest::newRow("only first char is a prefix")
        << QStringLiteral(">>x") << QStringList{QStringLiteral(">x")} << QList<int>{Qt::AlignRight};
}

void TestGridModel::formatString()
{
    QFETCH(QString, format);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, alignments);

    GridModel grid;
    // Whatever the format, the grid ends up with only the heading row and one column for each
    // |-separated piece.
    grid.setFormatString(format);
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.fixedRows(), 1);
    QCOMPARE(grid.cols(), captions.size());
    QCOMPARE(rowTexts(grid, 0), captions);
    for (int c = 0; c < captions.size(); ++c) {
        QCOMPARE(int(grid.fixedAlignment(c) & Qt::AlignHorizontal_Mask), alignments[c]);
        QCOMPARE(int(grid.colAlignment(c) & Qt::AlignHorizontal_Mask), alignments[c]);
    }
}

void TestGridModel::formatStringKeepsExistingRows()
{
    GridModel grid;
    fill(grid, QStringLiteral("a|b|c"), {QStringLiteral("1\t2\t3"), QStringLiteral("4\t5\t6")});
    // The narrower format replaces the captions and cuts column c from the data rows, but it keeps
    // the rows: 1 heading plus 2 data rows is 3.
    grid.setFormatString(QStringLiteral("x|y"));
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cols(), 2);
    QCOMPARE(rowTexts(grid, 0), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(rowTexts(grid, 2), (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    // A wider header brings back empty cells, not the dropped ones.
    grid.setFormatString(QStringLiteral("x|y|z"));
    QCOMPARE(grid.text(2, 2), QString());
}

void TestGridModel::addItem_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("exact") << 3 << QStringLiteral("a\tb\tc")
                           << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // A single trailing tab makes no fourth piece.
    QTest::newRow("trailing tab adds nothing")
        << 3 << QStringLiteral("a\tb\tc\t")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("short line") << 3 << QStringLiteral("a")
                                << QStringList{QStringLiteral("a"), QString(), QString()};
    // Four pieces in two columns: c and d are dropped.
    QTest::newRow("extra pieces dropped")
        << 2 << QStringLiteral("a\tb\tc\td") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("empty line") << 3 << QString() << QStringList{QString(), QString(), QString()};
    QTest::newRow("empty pieces") << 3 << QStringLiteral("\t\tz")
                                  << QStringList{QString(), QString(), QStringLiteral("z")};
    QTest::newRow("comma is text") << 2 << QStringLiteral("1,5\tx")
                                   << QStringList{QStringLiteral("1,5"), QStringLiteral("x")};
    QTest::newRow("chinese") << 2 << QStringLiteral("合計\t12.5")
                             << QStringList{QStringLiteral("合計"), QStringLiteral("12.5")};
}

void TestGridModel::addItem()
{
    QFETCH(int, cols);
    QFETCH(QString, line);
    QFETCH(QStringList, cells);

    GridModel grid;
    // With one row already there, the added line lands in row 1 and rows() becomes 2.
    grid.setRows(1);
    grid.setCols(cols);
    grid.addItem(line);
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(rowTexts(grid, 1), cells);
}

void TestGridModel::addItemClipSeparator()
{
    GridModel grid;
    grid.setRows(0);
    grid.setCols(3);
    // Once a clip column separator is set, addItem splits at | instead of tab, so b\tc stays one
    // cell and the fourth piece e is dropped in three columns.
    grid.setClipSeparators(QLatin1Char('|'), QLatin1Char(';'));
    QCOMPARE(grid.clipColumnSeparator(), QLatin1Char('|'));
    QCOMPARE(grid.clipRowSeparator(), QLatin1Char(';'));
    grid.addItem(QStringLiteral("a|b\tc|d|e"));
    QCOMPARE(rowTexts(grid, 0),
             (QStringList{QStringLiteral("a"), QStringLiteral("b\tc"), QStringLiteral("d")}));

    // Back to tabs once the separator is unset; a "#" line stays whole.
    grid.setClipSeparators(QChar(), QChar());
    // Split at tab again: x|y is one cell, z the second, and the third is left empty.
    grid.addItem(QStringLiteral("x|y\tz"));
    QCOMPARE(rowTexts(grid, 1), (QStringList{QStringLiteral("x|y"), QStringLiteral("z"), QString()}));
}

void TestGridModel::addRowDropsExtraCells()
{
    GridModel grid;
    grid.setCols(2);
    // addRow keeps each cell as given, tab included, and drops cells beyond cols().
    grid.addRow({QStringLiteral("a\tb"), QStringLiteral("c"), QStringLiteral("dropped")});
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(rowTexts(grid, 0), (QStringList{QStringLiteral("a\tb"), QStringLiteral("c")}));
    QCOMPARE(grid.text(0, 2), QString());
}

// A row made from part of a line: only the first `length` characters count,
// split at the separator; the line itself is never changed.
void TestGridModel::addLine_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("cells");

    // Nine characters, so length 8 is "ab|cd|ef" and only length 9 takes in the trailing ;.
    const QString abc = QStringLiteral("ab|cd|ef;");
    const auto cells = [](std::initializer_list<const char *> texts) {
        QStringList out;
        for (const char *t : texts)
            out << QString::fromUtf8(t);
        return out;
    };
    QTest::newRow("row separator left out") << 3 << abc << 8 << cells({"ab", "cd", "ef"});
    QTest::newRow("whole line") << 3 << abc << 9 << cells({"ab", "cd", "ef;"});
    // Length 4 keeps "ab|c": the second cell gets c and the third stays empty.
    QTest::newRow("cut inside a cell") << 3 << abc << 4 << cells({"ab", "c", ""});
    QTest::newRow("cut after a separator") << 3 << abc << 3 << cells({"ab", "", ""});
    // Length 2 is "ab" and length 3 is "ab|"; both give the cells ab, empty, empty.
    QTest::newRow("cut before a separator") << 3 << abc << 2 << cells({"ab", "", ""});
    QTest::newRow("length past the end") << 3 << abc << 50 << cells({"ab", "cd", "ef;"});
    QTest::newRow("zero length") << 3 << abc << 0 << cells({"", "", ""});
    // A negative length gives the same all-empty row as zero.
    QTest::newRow("negative length") << 3 << abc << -4 << cells({"", "", ""});
    QTest::newRow("pieces past the columns") << 2 << abc << 8 << cells({"ab", "cd"});
    QTest::newRow("no separator") << 2 << QStringLiteral("分店進銷存日報表") << 8
                                  << cells({"分店進銷存日報表", ""});
    QTest::newRow("empty pieces") << 4 << QStringLiteral("||x||") << 4 << cells({"", "", "x", ""});
    // Length counts QChars: "合計|12." is six of them, so 12.5 is cut to 12. and 分店 is left out.
    QTest::newRow("chinese cut") << 3 << QStringLiteral("合計|12.5|分店") << 6 << cells({"合計", "12.", ""});
    QTest::newRow("no columns") << 0 << abc << 8 << cells({});
}

void TestGridModel::addLine()
{
    QFETCH(int, cols);
    QFETCH(QString, line);
    QFETCH(int, length);
    QFETCH(QStringList, cells);

    // Comparing line to this copy afterwards shows that adding rows never wrote into the line's
    // characters.
    const QString before(line.constData(), line.size()); // a copy of its own
    GridModel grid;
    grid.setCols(cols);
    grid.setRows(1);
    // The same line is added twice, so rows 1 and 2 must both read the expected cells.
    grid.addLine(line, length, QLatin1Char('|'));
    grid.addLine(line, length, QLatin1Char('|'));
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(rowTexts(grid, 1), cells);
    QCOMPARE(rowTexts(grid, 2), cells);
    // The cell one past the last column reads empty; with no columns this is column 0.
    QCOMPARE(grid.text(1, cols), QString());
    QCOMPARE(line, before);

    // The rows answer searches and sums like any other.
    for (int c = 0; c < cols; ++c)
        QCOMPARE(grid.findRow(cells[c], 1, c), 1);
    const QByteArray csv = grid.toCsv();
    // The heading and the two added rows give three lines, each ending in a line feed.
    QCOMPARE(csv.count('\n'), 3);
}

// Random writes into rows that started out in each of the ways a row is
// made, with texts of the same length as the cell, shorter, longer, empty
// or Chinese, past the row's last cell too: after every write the whole row
// reads as written, its neighbours and the line it was made from are
// unchanged, texts read before are unchanged, and searches find the rows.
void TestGridModel::writesKeepRowsWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("line") << QStringLiteral("line");
    QTest::newRow("line with dropped pieces") << QStringLiteral("long line");
    QTest::newRow("cells") << QStringLiteral("cells");
    QTest::newRow("one cell") << QStringLiteral("one cell");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("chinese line") << QStringLiteral("chinese");
}

void TestGridModel::writesKeepRowsWhole()
{
    QFETCH(QString, kind);
    constexpr int kCols = 6;
    // Texts to write: empty, digit runs of growing length, a decimal, Chinese of 1, 2 and 8
    // characters, and texts holding | or a tab, which must be stored as plain cell text.
    const QStringList pool = {QString(),
                              QStringLiteral("1"),
                              QStringLiteral("22"),
                              QStringLiteral("333"),
                              QStringLiteral("12345.678"),
                              QStringLiteral("合"),
                              QStringLiteral("合計"),
                              QStringLiteral("分店進銷存日報表"),
                              QStringLiteral("a|b"),
                              QStringLiteral("x\ty")};

    QString line;
    // The kinds cells and empty build their rows without a line, so line stays empty for them.
    if (kind == QLatin1String("line"))
        line = QStringLiteral("ab|c||4567|z|0");
    else if (kind == QLatin1String("long line"))
        line = QStringLiteral("ab|c||4567|z|0|dropped|pieces;");
    else if (kind == QLatin1String("chinese"))
        line = QStringLiteral("分店|合計|12.5||菜式名稱");
    else if (kind == QLatin1String("one cell"))
        line = QStringLiteral("only");
    const QString lineBefore(line.constData(), line.size());

    GridModel grid;
    grid.setCols(kCols);
    grid.setRows(1);
    // Only column 0 of the heading is set; expected[0] records the whole heading row, including
    // its five empty cells.
    grid.setText(0, 0, QStringLiteral("head"));
    QList<QStringList> expected{rowTexts(grid, 0)};
    // A fixed seed makes any failing sequence repeat on every run.
    QRandomGenerator random(20260318);
    for (int r = 1; r <= 3; ++r) {
        if (kind == QLatin1String("cells"))
            grid.addRow({QStringLiteral("ab"), QString(), QStringLiteral("cde"), QStringLiteral("合計")});
        else if (kind == QLatin1String("empty"))
            grid.addRow({});
        else
            grid.addLine(line, kind == QLatin1String("long line") ? line.size() - 1 : line.size(),
                         QLatin1Char('|'));
        expected << rowTexts(grid, r);
    }
    grid.findRow(QString(), 0, 0); // the first two columns keep their index from here on
    grid.findRow(QString(), 0, 1);

    for (int step = 0; step < 400; ++step) {
        // Only rows 1 to 3 are written; the heading never is.
        const int row = 1 + int(random.bounded(3));
        const int col = int(random.bounded(kCols));
        const QString old = expected[row][col];
        QString text;
        switch (random.bounded(5)) {
        case 0: // the same length
            text = old;
            for (QChar &ch : text)
                ch = QChar(u'a' + char16_t(random.bounded(26)));
            break;
        case 1: // shorter
            // A random prefix strictly shorter than old; an empty old stays empty.
            text = old.left(old.isEmpty() ? 0 : int(random.bounded(old.size())));
            break;
        case 2: // longer
            // The trailing + makes the new text longer than old even when the pool gives an empty
            // string.
            text = old + pool[random.bounded(pool.size())] + QLatin1Char('+');
            break;
        case 3:
            text = QString();
            break;
        default:
            text = pool[random.bounded(pool.size())];
            break;
        }
        // held is read before the write and must still equal the old row afterwards, so a write
        // never changes a list handed out earlier.
        const QStringList held = rowTexts(grid, row);
        const QStringList before = expected[row];
        grid.setText(row, col, text);
        expected[row][col] = text;
        // Every row is compared after each write, so a write that leaks into a neighbouring row
        // shows at once.
        for (int r = 0; r < grid.rows(); ++r)
            QCOMPARE(rowTexts(grid, r), expected[r]);
        QCOMPARE(held, before);
        QCOMPARE(line, lineBefore);
        // Columns 0 and 1 were indexed before the loop, so these searches check that the index
        // follows each write.
        for (int c = 0; c < 2; ++c)
            QCOMPARE(grid.findRow(expected[row][c], 0, c), linearFind(grid, expected[row][c], 0, c));
    }
    // Shrinking to three columns and growing back: the first three cells of every row keep their
    // texts and the last three come back empty.
    grid.setCols(3);
    grid.setCols(kCols);
    for (int r = 1; r < grid.rows(); ++r)
        QCOMPARE(rowTexts(grid, r), (expected[r].mid(0, 3) + QStringList{QString(), QString(), QString()}));
    QCOMPARE(line, lineBefore);
}

void TestGridModel::countsDropAndKeep()
{
    GridModel grid;
    fill(grid, QStringLiteral("a|b|c"), {QStringLiteral("1\t2\t3"), QStringLiteral("4\t5\t6")});
    // Row 2 gets data, a selection and the hidden flag, so the shrink below can show that these go
    // with the row.
    grid.setRowData(2, 9);
    grid.setSelected(2, true);
    grid.setRowHidden(2, true);

    // The heading and two data rows make 3, so setRows(2) cuts row 2.
    grid.setRows(2);
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(rowTexts(grid, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    grid.setRows(3);
    // The row that comes back is a new, empty one.
    QCOMPARE(rowTexts(grid, 2), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(grid.rowData(2), QVariant());
    QVERIFY(!grid.isSelected(2));
    QVERIFY(!grid.rowHidden(2));

    // Column 2's hidden flag and width must go with it when setCols cuts it, and come back as not
    // hidden with width 0.
    grid.setColHidden(2, true);
    grid.setColWidth(2, 900);
    grid.setCols(1);
    QCOMPARE(grid.text(1, 0), QStringLiteral("1"));
    grid.setCols(3);
    QCOMPARE(grid.text(1, 1), QString());
    QCOMPARE(grid.text(1, 2), QString());
    QVERIFY(!grid.colHidden(2));
    QCOMPARE(grid.colWidth(2), 0);

    // A negative count is clamped to 0.
    grid.setRows(-5);
    QCOMPARE(grid.rows(), 0);
}

void TestGridModel::cellsOutsideGrid()
{
    GridModel grid;
    fill(grid, QStringLiteral("a|b"), {QStringLiteral("1\t2")});
    // Writes outside the rows or columns are ignored; they do not grow the grid.
    grid.setText(5, 0, QStringLiteral("x"));
    grid.setText(0, 2, QStringLiteral("x"));
    grid.setText(-1, 0, QStringLiteral("x"));
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.cols(), 2);
    QCOMPARE(grid.text(5, 0), QString());
    QCOMPARE(grid.text(-1, -1), QString());
    QCOMPARE(grid.rowData(7), QVariant());
    QVERIFY(!grid.isSelected(7));
    QVERIFY(!grid.rowHidden(-1));
    QCOMPARE(grid.colWidth(9), 0);
}

void TestGridModel::rowState()
{
    GridModel grid;
    fill(grid, QStringLiteral("a"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    QSignalSpy marks(&grid, &GridModel::rowMarksChanged);

    grid.setRowData(1, 9);
    QCOMPARE(grid.rowData(1), QVariant(9));
    QCOMPARE(grid.rowData(2), QVariant());
    grid.setRowData(1, QStringLiteral("tag"));
    QCOMPARE(grid.rowData(1), QVariant(QStringLiteral("tag")));
    // An invalid QVariant clears the row's data.
    grid.setRowData(1, QVariant());
    QVERIFY(!grid.rowData(1).isValid());
    grid.setListBoxSelection(true);
    QVERIFY(grid.listBoxSelection());
    grid.setSelected(1, true);
    grid.setSelected(3, true);
    // Selecting row 3 a second time changes nothing, so the spy sees 2 signals, for rows 1 and 3.
    grid.setSelected(3, true);
    QCOMPARE(marks.size(), 2);
    QVERIFY(grid.isSelected(1));
    QVERIFY(!grid.isSelected(2));
    grid.setSelected(1, false);
    QVERIFY(!grid.isSelected(1));

    grid.setRowHidden(2, true);
    grid.setColHidden(0, true);
    QVERIFY(grid.rowHidden(2));
    QVERIFY(grid.colHidden(0));

    grid.setColAlignment(0, Qt::AlignRight);
    grid.setFixedAlignment(0, Qt::AlignCenter);
    grid.setColWidth(0, 1440);
    grid.setRowHeight(1, 300);
    QCOMPARE(grid.colAlignment(0), Qt::AlignRight);
    QCOMPARE(grid.fixedAlignment(0), Qt::AlignCenter);
    QCOMPARE(grid.colWidth(0), 1440);
    QCOMPARE(grid.rowHeight(1), 300);
}

void TestGridModel::currentCell()
{
    GridModel grid;
    fill(grid, QStringLiteral("a|b"), {QStringLiteral("1\t2"), QStringLiteral("3\t4")});
    QSignalSpy moved(&grid, &GridModel::currentCellChanged);

    // setRow and setCol each move the current cell with one signal, and selectCell sends the
    // third.
    grid.setRow(2);
    grid.setCol(1);
    QCOMPARE(grid.currentText(), QStringLiteral("4"));
    grid.selectCell(1, 0);
    QCOMPARE(grid.row(), 1);
    QCOMPARE(grid.col(), 0);
    QCOMPARE(grid.currentText(), QStringLiteral("1"));
    QCOMPARE(moved.size(), 3);
    QCOMPARE(moved.last(), (QList<QVariant>{1, 0}));

    // Outside the grid the current cell stays.
    grid.setRow(7);
    // A negative column is refused like row 7, so row 1 and col 0 remain.
    grid.selectCell(1, -1);
    QCOMPARE(grid.row(), 1);
    QCOMPARE(grid.col(), 0);

    // With the current cell at row 2, col 1, shrinking to 2 rows moves it to row 1 and shrinking
    // to 1 column moves it to col 0.
    grid.selectCell(2, 1);
    grid.setRows(2);
    QCOMPARE(grid.row(), 1);
    grid.setCols(1);
    QCOMPARE(grid.col(), 0);
    QCOMPARE(grid.currentText(), QStringLiteral("1"));
}

void TestGridModel::findRow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("expected");

    // Rows: 0 heading "key|name"; 1 A; 2 B; 3 A; 4 C; 5 a; 6 "" ; 7 "A "
    QTest::newRow("first match") << QStringLiteral("A") << 1 << 0 << 1;
    QTest::newRow("start row is a match") << QStringLiteral("A") << 3 << 0 << 3;
    QTest::newRow("start past first match") << QStringLiteral("A") << 2 << 0 << 3;
    QTest::newRow("start past last match") << QStringLiteral("A") << 4 << 0 << -1;
    QTest::newRow("none") << QStringLiteral("Z") << 1 << 0 << -1;
    // The match is exact: a differs from A, and "A " with its trailing blank differs from A.
    QTest::newRow("case matters") << QStringLiteral("a") << 1 << 0 << 5;
    QTest::newRow("blanks matter") << QStringLiteral("A ") << 1 << 0 << 7;
    QTest::newRow("heading found from row 0") << QStringLiteral("key") << 0 << 0 << 0;
    QTest::newRow("heading skipped from row 1") << QStringLiteral("key") << 1 << 0 << -1;
    // A negative start searches from row 0, so the heading is found.
    QTest::newRow("negative start") << QStringLiteral("key") << -3 << 0 << 0;
    QTest::newRow("start beyond grid") << QStringLiteral("A") << 99 << 0 << -1;
    // An empty string matches the empty cell in row 6.
    QTest::newRow("empty cell") << QString() << 1 << 0 << 6;
    QTest::newRow("other column") << QStringLiteral("n3") << 0 << 1 << 3;
    QTest::newRow("column beyond grid") << QStringLiteral("A") << 0 << 2 << -1;
    QTest::newRow("negative column") << QStringLiteral("A") << 0 << -1 << -1;
}

void TestGridModel::findRow()
{
    QFETCH(QString, text);
    QFETCH(int, startRow);
    QFETCH(int, col);
    QFETCH(int, expected);

    GridModel grid;
    fill(grid, QStringLiteral("key|name"),
         {QStringLiteral("A\tn1"), QStringLiteral("B\tn2"), QStringLiteral("A\tn3"), QStringLiteral("C\tn4"),
          QStringLiteral("a\tn5"), QStringLiteral("\tn6"), QStringLiteral("A \tn7")});
    QCOMPARE(grid.findRow(text, startRow, col), expected);
    // Asked again, now answered from the column's index.
    QCOMPARE(grid.findRow(text, startRow, col), expected);
}

void TestGridModel::findRowFollowsEdits()
{
    GridModel grid;
    fill(grid, QStringLiteral("KEY"),
         {QStringLiteral("S1-x"), QStringLiteral("S2-x"), QStringLiteral("S1-y")});
    QCOMPARE(grid.findRow(QStringLiteral("S1-y"), 1, 0), 3);

    // After the edit the old text matches nowhere and the new one is found in row 3.
    grid.setText(3, 0, QStringLiteral("S9-y"));
    QCOMPARE(grid.findRow(QStringLiteral("S1-y"), 1, 0), -1);
    QCOMPARE(grid.findRow(QStringLiteral("S9-y"), 1, 0), 3);

    // A duplicate made in an earlier row is found first.
    grid.setText(1, 0, QStringLiteral("S9-y"));
    QCOMPARE(grid.findRow(QStringLiteral("S9-y"), 1, 0), 1);
    QCOMPARE(grid.findRow(QStringLiteral("S9-y"), 2, 0), 3);

    // addItem and addRow append rows 4 and 5, both S1-y, so a search from 1 finds 4 and a search
    // from 5 finds 5.
    grid.addItem(QStringLiteral("S1-y"));
    grid.addRow({QStringLiteral("S1-y")});
    QCOMPARE(grid.findRow(QStringLiteral("S1-y"), 1, 0), 4);
    QCOMPARE(grid.findRow(QStringLiteral("S1-y"), 5, 0), 5);

    // setData through the model interface must update the search as well: row 2 now comes before
    // row 4.
    grid.setData(grid.index(2, 0), QStringLiteral("S1-y"));
    QCOMPARE(grid.findRow(QStringLiteral("S1-y"), 1, 0), 2);

    // clear empties every cell but keeps the rows, so an empty text is found at the start row
    // itself, and once k is in row 4 the next empty row is 5.
    grid.clear();
    QCOMPARE(grid.findRow(QStringLiteral("S1-y"), 0, 0), -1);
    QCOMPARE(grid.findRow(QString(), 2, 0), 2);
    grid.setText(4, 0, QStringLiteral("k"));
    QCOMPARE(grid.findRow(QString(), 4, 0), 5);
    QCOMPARE(grid.findRow(QStringLiteral("k"), 0, 0), 4);
}

void TestGridModel::findRowAfterCountsChange()
{
    GridModel grid;
    fill(grid, QStringLiteral("a|b"),
         {QStringLiteral("x\t1"), QStringLiteral("y\t2"), QStringLiteral("x\t3"), QStringLiteral("\t4")});
    QCOMPARE(grid.findRow(QStringLiteral("x"), 2, 0), 3);
    QCOMPARE(grid.findRow(QStringLiteral("4"), 0, 1), 4);

    grid.setRows(3); // drops rows 3 and 4
    QCOMPARE(grid.findRow(QStringLiteral("x"), 2, 0), -1);
    // Rows 0 to 2 of column 0 hold a, x and y, so no empty cell is left.
    QCOMPARE(grid.findRow(QString(), 0, 0), -1);
    QCOMPARE(grid.findRow(QStringLiteral("4"), 0, 1), -1);

    grid.setRows(5); // two new empty rows
    // Row 3 is the first of the new empty rows.
    QCOMPARE(grid.findRow(QString(), 0, 0), 3);
    QCOMPARE(grid.findRow(QStringLiteral("x"), 0, 0), 1);

    grid.setCols(1); // column 1 and its index go
    QCOMPARE(grid.findRow(QStringLiteral("2"), 0, 1), -1);
    grid.setCols(2);
    // The restored column 1 is empty, not its old texts, so 2 is not found and an empty text is
    // found from row 1.
    QCOMPARE(grid.findRow(QStringLiteral("2"), 0, 1), -1);
    QCOMPARE(grid.findRow(QString(), 1, 1), 1);
    grid.setText(2, 1, QStringLiteral("2"));
    QCOMPARE(grid.findRow(QStringLiteral("2"), 0, 1), 2);

    // With zero rows nothing is found; the next addItem then puts its row at 0, with no heading.
    grid.setRows(0);
    QCOMPARE(grid.findRow(QStringLiteral("x"), 0, 0), -1);
    grid.addItem(QStringLiteral("x"));
    QCOMPARE(grid.findRow(QStringLiteral("x"), 0, 0), 0);
}

// Edits, appends, shrinks and searches in random order on a small table
// with few distinct values, always answered as a plain scan would.
void TestGridModel::findRowRandomMix()
{
    QRandomGenerator random(20240318);
    GridModel grid;
    grid.setCols(3);
    grid.setRows(1);
    // Only six distinct values, so duplicates and repeated matches are frequent.
    auto value = [&] { return QString::number(random.bounded(6)); };

    for (int step = 0; step < 4000; ++step) {
        const int op = random.bounded(100);
        if (op < 30) {
            // The row is drawn below max(rows, 1), so with zero rows it writes to row 0, a write
            // that must be ignored.
            grid.setText(random.bounded(std::max(grid.rows(), 1)), random.bounded(3), value());
        } else if (op < 45) {
            grid.addItem(value() + QLatin1Char('\t') + value() + QLatin1Char('\t') + value());
        } else if (op < 50) {
            grid.addRow({value(), value()});
        } else if (op < 53) {
            // The new count is 0 to rows + 2, so the grid shrinks or grows by up to two rows.
            grid.setRows(random.bounded(grid.rows() + 3));
        } else if (op < 54) {
            grid.clear();
        } else if (op < 55) {
            // Turning redraw off and on must not change what findRow answers.
            grid.setRedraw(!grid.redraw());
        } else {
            const QString text = random.bounded(10) == 0 ? QString() : value();
            // Starts range from -1 to rows + 1, so negative and past-the-end starts are both
            // tried.
            const int start = random.bounded(-1, grid.rows() + 2);
            const int col = random.bounded(3);
            QCOMPARE(grid.findRow(text, start, col), linearFind(grid, text, start, col));
        }
    }
}

void TestGridModel::findRowLargeGridWithEdits()
{
    // Each key carries its row number, so all 100000 keys are distinct and each must be found at
    // its own row.
    constexpr int rows = 100000;
    GridModel grid;
    grid.setFormatString(QStringLiteral("name|qty|KEY"));
    // Redraw is off while filling, so no per-row signals are sent.
    grid.setRedraw(false);
    for (int r = 1; r <= rows; ++r)
        grid.addItem(QStringLiteral("item%1\t%2\tS%3-item%1").arg(r).arg(r % 7).arg(r % 13));
    grid.setRedraw(true);

    for (int r = 1; r <= rows; ++r) {
        const QString key = QStringLiteral("S%1-item%2").arg(r % 13).arg(r);
        const int at = grid.findRow(key, 1, 2);
        if (at != r)
            QFAIL(qPrintable(QStringLiteral("%1 found at %2").arg(key).arg(at)));
        // Writing column 1 after each search checks that edits to another column leave the
        // column-2 searches right.
        grid.setText(at, 1, QString::number(r));
    }
}

void TestGridModel::columnSum_data()
{
    QTest::addColumn<int>("row1");
    QTest::addColumn<int>("col1");
    QTest::addColumn<int>("row2");
    QTest::addColumn<int>("col2");
    QTest::addColumn<double>("sum");

    // Column qty reads 10, -2, empty and 8.5kg: 10 - 2 + 0 + 8.5 = 16.5, so an empty cell counts
    // as 0 and 8.5kg counts by its leading number.
    QTest::newRow("one column") << 1 << 1 << 4 << 1 << 16.5;
    // Rows 1 and 2 of qty and amt: 10 + 1.5 - 2 + 0 for x = 9.5.
    QTest::newRow("rectangle") << 1 << 1 << 2 << 2 << 9.5;
    // The heading text qty counts as 0, leaving 10.
    QTest::newRow("heading counts as zero") << 0 << 1 << 1 << 1 << 10.0;
    QTest::newRow("reversed corners") << 4 << 1 << 1 << 1 << 16.5;
    // Clipped to rows 3 and 4 of amt: -3 + 2 = -1.
    QTest::newRow("clipped to grid") << 3 << 2 << 40 << 40 << -1.0;
    // A range wholly below the last row sums to 0.
    QTest::newRow("outside") << 10 << 0 << 12 << 0 << 0.0;
}

void TestGridModel::columnSum()
{
    QFETCH(int, row1);
    QFETCH(int, col1);
    QFETCH(int, row2);
    QFETCH(int, col2);
    QFETCH(double, sum);

    GridModel grid;
    fill(grid, QStringLiteral("name|qty|amt"),
         {QStringLiteral("a\t10\t1.5"), QStringLiteral("b\t-2\tx"), QStringLiteral("c\t\t-3"),
          QStringLiteral("d\t8.5kg\t2")});
    QCOMPARE(grid.columnSum(row1, col1, row2, col2), sum);
}

void TestGridModel::clearKeepsCounts()
{
    GridModel grid;
    fill(grid, QStringLiteral("a|b"), {QStringLiteral("1\t2")});
    grid.setRowData(1, 9);
    grid.setColWidth(1, 600);
    // clear empties the texts, the heading included, but keeps the counts, the row data and the
    // column widths.
    grid.clear();
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.cols(), 2);
    QCOMPARE(rowTexts(grid, 0), (QStringList{QString(), QString()}));
    QCOMPARE(rowTexts(grid, 1), (QStringList{QString(), QString()}));
    QCOMPARE(grid.rowData(1), QVariant(9));
    QCOMPARE(grid.colWidth(1), 600);
}

void TestGridModel::redrawOffSendsNothing()
{
    GridModel grid;
    grid.setFormatString(QStringLiteral("a|b|c"));
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&grid, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    QSignalSpy settings(&grid, &GridModel::viewSettingsChanged);
    QSignalSpy moved(&grid, &GridModel::currentCellChanged);
    QSignalSpy marks(&grid, &GridModel::rowMarksChanged);
    QSignalSpy redraw(&grid, &GridModel::redrawChanged);

    // With redraw off no model or view signal is sent; only redrawChanged fires.
    grid.setRedraw(false);
    for (int r = 0; r < 1000; ++r)
        grid.addItem(QStringLiteral("x\ty\tz"));
    grid.setText(5, 1, QStringLiteral("changed"));
    grid.setRows(500);
    grid.setColWidth(0, 1000);
    grid.setRowHidden(3, true);
    grid.setSelected(4, true);
    grid.selectCell(1, 2);
    grid.clear();
    QCOMPARE(changed.size() + inserted.size() + removed.size() + reset.size(), 0);
    QCOMPARE(settings.size() + moved.size() + marks.size(), 0);
    QCOMPARE(redraw.size(), 1);

    // Turning redraw back on sends one reset and one of each view signal for everything done while
    // it was off, and no per-row signals.
    grid.setRedraw(true);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(changed.size() + inserted.size() + removed.size(), 0);
    QCOMPARE(settings.size(), 1);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(marks.size(), 1);
    QCOMPARE(redraw.size(), 2);
    QCOMPARE(grid.rows(), 500);

    // Off and on again with nothing changed in between: no reset.
    grid.setRedraw(false);
    grid.setRedraw(true);
    QCOMPARE(reset.size(), 1);
}

void TestGridModel::redrawOnSendsPerChange()
{
    GridModel grid;
    grid.setFormatString(QStringLiteral("a|b"));
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&grid, &QAbstractItemModel::rowsRemoved);

    // rowsInserted's second argument is the first new row, 1, below the heading.
    grid.addItem(QStringLiteral("1\t2"));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 1);
    grid.setText(1, 1, QStringLiteral("3"));
    grid.setText(1, 1, QStringLiteral("3")); // unchanged: no signal
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>(), grid.index(1, 1));
    // Growing from 2 rows to 5 sends a single insertion signal.
    grid.setRows(5);
    QCOMPARE(inserted.size(), 2);
    // Shrinking from 5 rows to 2 removes rows 2 to 4 in one signal.
    grid.setRows(2);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 2);
    QCOMPARE(removed[0][2].toInt(), 4);
}

void TestGridModel::modelData()
{
    GridModel grid;
    // Column qty has a > prefix and column name has none, so name's alignment depends on the cell
    // text.
    fill(grid, QStringLiteral("name|>qty"), {QStringLiteral("rice\t12"), QStringLiteral("12\tx")});
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.columnCount(), 2);
    QCOMPARE(grid.rowCount(grid.index(0, 0)), 0);
    QCOMPARE(grid.data(grid.index(1, 0)).toString(), QStringLiteral("rice"));
    QCOMPARE(grid.data(grid.index(0, 1)).toString(), QStringLiteral("qty"));

    auto align = [&](int r, int c) {
        return Qt::Alignment(grid.data(grid.index(r, c), Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(align(0, 0), Qt::AlignHCenter); // heading without prefix
    QCOMPARE(align(0, 1), Qt::AlignRight);
    QCOMPARE(align(1, 0), Qt::AlignLeft);  // general: text left
    QCOMPARE(align(2, 0), Qt::AlignRight); // general: numbers right
    QCOMPARE(align(1, 1), Qt::AlignRight); // from the prefix
    QCOMPARE(align(2, 1), Qt::AlignRight);

    // setData edits the text in the default edit role and refuses other roles.
    QVERIFY(grid.setData(grid.index(2, 1), QStringLiteral("y")));
    QCOMPARE(grid.text(2, 1), QStringLiteral("y"));
    QVERIFY(!grid.setData(grid.index(2, 1), QStringLiteral("z"), Qt::ToolTipRole));
    QVERIFY(!grid.data(grid.index(9, 0)).isValid());
}

void TestGridModel::toCsv_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << QStringList{QStringLiteral("a"), QStringLiteral("12.5"), QStringLiteral("x")}
                           << QByteArray("a,12.5,x\r\n");
    QTest::newRow("empty cells keep commas")
        << QStringList{QString(), QStringLiteral("b"), QString()} << QByteArray(",b,\r\n");
    // A cell holding a comma, a double quote, LF or CR is wrapped in double quotes with inner
    // quotes doubled; blanks and single quotes leave it bare.
    QTest::newRow("comma") << QStringList{QStringLiteral("1,234"), QString(), QString()}
                           << QByteArray("\"1,234\",,\r\n");
    QTest::newRow("quote") << QStringList{QStringLiteral("5\" pan"), QString(), QString()}
                           << QByteArray("\"5\"\" pan\",,\r\n");
    QTest::newRow("line feed") << QStringList{QStringLiteral("a\nb"), QString(), QString()}
                               << QByteArray("\"a\nb\",,\r\n");
    QTest::newRow("carriage return") << QStringList{QStringLiteral("a\rb"), QString(), QString()}
                                     << QByteArray("\"a\rb\",,\r\n");
    QTest::newRow("blanks kept") << QStringList{QStringLiteral(" a "), QString(), QString()}
                                 << QByteArray(" a ,,\r\n");
    QTest::newRow("single quote") << QStringList{QStringLiteral("O'Neil"), QString(), QString()}
                                  << QByteArray("O'Neil,,\r\n");
    QTest::newRow("chinese") << QStringList{QStringLiteral("分店：A01"), QString(), QString()}
                             << QStringLiteral("分店：A01,,\r\n").toUtf8();
}

void TestGridModel::toCsv()
{
    QFETCH(QStringList, cells);
    QFETCH(QByteArray, line);

    GridModel grid;
    grid.setFormatString(QStringLiteral("h1|h2|h3"));
    grid.addRow(cells);
    // The heading row comes first, then the cells, and each line ends in CRLF.
    QCOMPARE(grid.toCsv(), QByteArray("h1,h2,h3\r\n") + line);
}

void TestGridModel::saveCsvWritesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    GridModel grid;
    grid.setRows(0);
    grid.setCols(20);
    // With no separator set, addItem splits at tabs, so the title and the first A|1,5|x each stay
    // whole in column 0.
    grid.addItem(QStringLiteral("分店進銷存日報表"));
    grid.addItem(QString());
    grid.setColHidden(1, true);
    grid.setRowHidden(2, true);
    grid.addItem(QStringLiteral("A|1,5|x"));
    // From here | splits cells, so the same line becomes A, 1,5 and x, and the 1,5 cell gets
    // quoted in the CSV.
    grid.setClipSeparators(QLatin1Char('|'), QLatin1Char(';'));
    grid.addItem(QStringLiteral("A|1,5|x"));

    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // A longer old file checks that save replaces the content instead of overwriting only its
    // start.
    old.write(QByteArray(10000, 'z'));
    old.close();

    GridCsv::save(grid, path, CsvCharset::named(QStringLiteral("UTF-8")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Twenty columns give 19 commas after the first cell; the A, 1,5, x row fills three cells, so
    // 17 more commas follow.
    const QByteArray commas(19, ',');
    // Every row and column, hidden ones too; the old longer content is gone.
    QCOMPARE(file.readAll(), QStringLiteral("分店進銷存日報表").toUtf8() + commas + "\r\n" + commas + "\r\n" +
                                 "\"A|1,5|x\"" + commas + "\r\n" + "A,\"1,5\",x" + QByteArray(17, ',') +
                                 "\r\n");
}

void TestGridModel::saveCsvFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");

    // Everything in a folder of the test's own.
    QTest::newRow("missing folder") << QStringLiteral("nofolder") << 76;
    QTest::newRow("folder as file") << QStringLiteral("folder") << 75;
    QTest::newRow("FIFO as file") << QStringLiteral("fifo") << 75;
}

void TestGridModel::saveCsvFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, number);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("report.csv"));
    // Each kind gives a path that cannot be written as a regular file: a missing folder, a folder,
    // or a FIFO.
    if (kind == QLatin1String("nofolder"))
        path = dir.filePath(QStringLiteral("no/such/folder/report.csv"));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    GridModel grid;
    grid.setFormatString(QStringLiteral("a|b"));
    for (int r = 0; r < 200; ++r)
        grid.addItem(QStringLiteral("some text\tmore text"));
    try {
        GridCsv::save(grid, path, CsvCharset::named(QStringLiteral("UTF-8")));
        QFAIL("no failure thrown");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), number);
        // The failure's description must name the path.
        QVERIFY2(f.description().contains(path), qPrintable(f.description()));
    }
    // Afterwards the folder holds only what the test made: nothing for the missing folder,
    // otherwise report.csv itself, so save leaves no extra file behind.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        kind == QLatin1String("nofolder") ? QStringList() : QStringList{QStringLiteral("report.csv")});
}

void TestGridModel::saveCsvReadOnlyFile()
{
    if (::geteuid() == 0)
        QSKIP("file permissions do not bind the superuser");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep\r\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner));

    GridModel grid;
    grid.setFormatString(QStringLiteral("a"));
    // Saving over a read-only file throws, and the file's content stays as it was.
    QVERIFY_THROWS_EXCEPTION(Failure, GridCsv::save(grid, path, CsvCharset::named(QStringLiteral("UTF-8"))));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep\r\n"));
}

// Without a GUI application no font can be measured; the widths are an
// estimate that still grows with the text and counts CJK characters wide.
void TestGridModel::autoSizeHeadless()
{
    GridModel grid;
    fill(grid, QStringLiteral("a|b|c|d"), {QStringLiteral("xx\txxxxxxxxxx\t分店分店分店分店\t")});
    // Column 3 starts wide, so the test can show that autoSize also shrinks columns.
    grid.setColWidth(3, 5000);
    // Columns 0 to 3 are sized from their texts: 2 Latin letters, 10 Latin letters, then 16 CJK
    // characters, which must come out wider than the 10 Latin ones.
    grid.autoSize(0, 3, QFont());
    QVERIFY(grid.colWidth(0) > 0);
    QVERIFY(grid.colWidth(1) > grid.colWidth(0));
    QVERIFY(grid.colWidth(2) > grid.colWidth(1));
    QVERIFY(grid.colWidth(3) < 5000); // an empty column shrinks to its margins
}

QTEST_GUILESS_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
