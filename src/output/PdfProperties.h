#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace hof {

// The document properties of a PDF file (its Info dictionary): what a
// viewer's window and a document archive show in place of the file name.
// QPdfWriter of Qt 6.4 writes only a title and a creator, so the whole set
// goes into an incremental update appended to its file, which readers apply
// over the original.
struct PdfProperties
{
    QString title;
    QString author;  // the customer name
    QString subject; // program id and the dates the report covers
    QString creator; // the program and its version

    // The update for a PDF file of fileSize bytes that ends with tail (its
    // trailer and startxref at least), made at `made`. Throws Failure when
    // the tail holds no trailer.
    QByteArray update(const QByteArray &tail, qint64 fileSize, const QDateTime &made) const;

    bool operator==(const PdfProperties &other) const = default;
};

} // namespace hof
