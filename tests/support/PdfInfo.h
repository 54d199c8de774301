#pragma once

#include <QMap>
#include <QString>

namespace hof::test {

// A PDF file's document properties and page count as poppler's pdfinfo
// prints them (what viewers show): "Title", "Author", "Subject", "Creator",
// "Pages", ...
class PdfInfo
{
public:
    // Empty, with the reason in *error, when pdfinfo fails.
    static QMap<QString, QString> read(const QString &file, QString *error);
};

} // namespace hof::test
