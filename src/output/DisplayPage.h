#pragma once

#include <QRect>
#include <QRgb>
#include <QString>

#include <vector>

namespace hof {

struct TableFormat;

// One page of a report document as display items, all in twips and
// independent of any device: text runs, shaded fills, grid lines and
// pictures. Runs point into the page's strings rather than holding copies:
// a table row's cells share the text the builder printed.
struct DisplayPage
{
    struct Run
    {
        quint32 str = 0; // index into the page's strings
        quint32 off = 0;
        quint32 len = 0;
        qint32 x = 0;
        qint32 y = 0;     // baseline
        qint32 w = 0;     // width as drawn
        quint16 font = 0; // place in the document's fonts
        // Horizontal scale in thousandths: a word too wide for its table
        // cell is drawn condensed rather than broken over two lines.
        quint16 condense = kFullWidth;
    };
    static constexpr quint16 kFullWidth = 1000;

    struct Fill
    {
        QRect rect;
        QRgb color = 0;
    };

    // A block of table rows with the same columns: its lines are the
    // rectangles' edges.
    struct Grid
    {
        std::vector<int> xs;
        std::vector<int> ys;
        const TableFormat *format = nullptr; // identity of the columns the block was made for
    };

    struct Picture
    {
        QRect rect;
        int image = 0; // place in the document's images
    };

    std::vector<QString> strings;
    std::vector<Run> runs;
    std::vector<Fill> fills;
    std::vector<Grid> grids;
    std::vector<Picture> pics;

    // Place of the text among the page's strings; the text stored last is
    // not stored again.
    quint32 storeString(const QString &s)
    {
        if (!strings.empty() && strings.back().constData() == s.constData() &&
            strings.back().size() == s.size())
            return quint32(strings.size() - 1);
        strings.push_back(s);
        return quint32(strings.size() - 1);
    }
};

} // namespace hof
