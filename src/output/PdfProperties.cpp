/*
 * Builds an incremental update that gives a PDF a full Info dictionary. From the tail it takes the
 * last trailer and the startxref value before the final %%EOF. The new Info object is numbered
 * with the old /Size. The update holds that object, a one-entry cross-reference section, and a
 * trailer that keeps /Root and any /ID and names the old table through /Prev. Offsets count from
 * fileSize, so the bytes belong exactly at that length of the file.
 */
#include "output/PdfProperties.h"

#include "foundation/Failure.h"
#include "output/PdfOutline.h"

#include <QRegularExpression>

namespace hof {

namespace {

QByteArray pdfDate(const QDateTime &when)
{
    // Minutes east of UTC. Example: 480 becomes "+08'00'", and zero gives "Z".
    const int offset = when.offsetFromUtc() / 60;
    const QByteArray zone =
        offset == 0 ? QByteArray("Z")
                    : (offset > 0 ? QByteArray("+") : QByteArray("-")) +
                          QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + '\'' +
                          QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + '\'';
    // A PDF date literal: "D:", fourteen digits of local time, then the zone.
    return "(D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + zone + ')';
}

} // namespace

QByteArray PdfProperties::update(const QByteArray &tail, qint64 fileSize, const QDateTime &made) const
{
    const QString text = QString::fromLatin1(tail);
    const qsizetype trailerAt = text.lastIndexOf(QLatin1String("trailer"));
    // Anchored at the end, so only the startxref closing the tail matches.
    static const QRegularExpression startXref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch xref = startXref.match(text);
    if (trailerAt < 0 || !xref.hasMatch())
        throw Failure(75, QStringLiteral("PDF 檔的結尾不完整, 無法寫入文件摘要"));
    const QString trailer = text.mid(trailerAt, xref.capturedStart() - trailerAt);
    static const QRegularExpression sizeKey(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootKey(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression idKey(QStringLiteral("/ID\\s*(\\[[^\\]]*\\])"));
    const QRegularExpressionMatch size = sizeKey.match(trailer);
    const QRegularExpressionMatch root = rootKey.match(trailer);
    if (!size.hasMatch() || !root.hasMatch())
        throw Failure(75, QStringLiteral("PDF 檔的 trailer 不完整, 無法寫入文件摘要"));

    const QByteArray info = size.captured(1).toLatin1();
    QByteArray out = "\n";
    // The Info object starts just after the leading newline, at the file's current end.
    const qint64 infoAt = fileSize + out.size();
    out += info + " 0 obj\n<<\n/Title " + PdfOutline::textString(title) + "\n/Author " +
           PdfOutline::textString(author) + "\n/Subject " + PdfOutline::textString(subject) + "\n/Creator " +
           PdfOutline::textString(creator) + "\n/Producer " +
           PdfOutline::textString(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())) +
           "\n/CreationDate " + pdfDate(made) + "\n/ModDate " + pdfDate(made) + "\n>>\nendobj\n";
    const qint64 xrefAt = fileSize + out.size();
    // A single subsection holding only the new object, in the 20-byte entry form.
    out += "xref\n" + info + " 1\n" + QByteArray::number(infoAt).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(info.toLongLong() + 1) + "\n/Root " +
           root.captured(1).toLatin1() + "\n/Info " + info + " 0 R\n/Prev " + xref.captured(1).toLatin1() +
           "\n";
    const QRegularExpressionMatch id = idKey.match(trailer);
    if (id.hasMatch())
        out += "/ID " + id.captured(1).toLatin1() + "\n";
    out += ">>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace hof
