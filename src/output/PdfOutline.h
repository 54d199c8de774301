#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace hof {

// The outline (bookmarks) of a PDF file, which Qt's PDF writer cannot give:
// added to a finished file as an incremental update, so that the pages Qt
// wrote stay byte for byte as they are and a viewer reads the new catalogue
// from the end of the file.
class PdfOutline
{
public:
    struct Entry
    {
        QString title;
        int page = 1;   // page of the file, from 1
        double top = 0; // points from the page's top edge
    };

    // Appends the entries as the file's outline, shown when the file opens.
    // False, with the file unchanged, when it is not a PDF with a classic
    // cross-reference table, or a page an entry names does not exist.
    static bool append(QByteArray &pdf, const std::vector<Entry> &entries);

    // A text as a PDF text string: UTF-16 with its byte order mark, in hex.
    static QByteArray textString(const QString &text);
};

} // namespace hof
