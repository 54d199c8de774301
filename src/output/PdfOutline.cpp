/*
 * Adds bookmarks to a finished PDF by appending an incremental update. It reads the last classic
 * cross-reference table and trailer into a FileIndex and finds the catalogue through /Root. It
 * then walks the page tree from the catalogue's /Pages to map page numbers to page objects. Next
 * it appends outline objects and the catalogue rewritten under its old number. It ends with a
 * cross-reference section for just those objects and a trailer whose /Prev names the earlier
 * table. Objects are read as text with generation 0, and any failure to read returns false before
 * the file is touched.
 */
#include "output/PdfOutline.h"

#include <QRegularExpression>

#include <map>

namespace hof {

namespace {

// The cross-reference table and trailer of a PDF file written in the classic
// form: object numbers to file offsets.
struct FileIndex
{
    // Object number to byte offset of its "N 0 obj" header, for in-use entries only.
    std::map<int, qsizetype> offsets;
    // Offset of the "xref" keyword, which the new trailer names as /Prev.
    qsizetype startXref = -1;
    // One past the highest object number, so the new objects are numbered from here.
    int size = 0;
    int root = -1;
    // The raw /Info and /ID entries, kept so the new trailer can repeat them.
    QByteArray info;
    QByteArray id;
};

// Finds the keyword's last occurrence, skips blanks and line ends, and reads the digits after it
// into number. It returns the keyword's position, or -1 when no digits follow. Taking the last
// occurrence picks the final startxref of a file that already has updates.
qsizetype lastNumberAfter(const QByteArray &pdf, const QByteArray &keyword, qsizetype *number)
{
    const qsizetype at = pdf.lastIndexOf(keyword);
    if (at < 0)
        return -1;
    qsizetype i = at + keyword.size();
    while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\r' || pdf[i] == '\n'))
        ++i;
    qsizetype end = i;
    while (end < pdf.size() && pdf[end] >= '0' && pdf[end] <= '9')
        ++end;
    if (end == i)
        return -1;
    bool ok = false;
    *number = pdf.mid(i, end - i).toLongLong(&ok);
    return ok ? at : -1;
}

QString latin(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

bool readIndex(const QByteArray &pdf, FileIndex &index)
{
    if (!pdf.startsWith("%PDF-") || lastNumberAfter(pdf, "startxref", &index.startXref) < 0)
        return false;
    // Only a classic table starts with "xref" at the startxref offset; anything else there is
    // refused.
    if (index.startXref <= 0 || index.startXref >= pdf.size() || pdf.mid(index.startXref, 4) != "xref")
        return false;
    const qsizetype trailer = pdf.indexOf("trailer", index.startXref);
    if (trailer < 0)
        return false;
    // Subsections: "first count" and then count entries "offset gen n|f".
    const QList<QByteArray> lines = pdf.mid(index.startXref + 4, trailer - index.startXref - 4).split('\n');
    int next = -1;
    for (const QByteArray &raw : lines) {
        const QList<QByteArray> words = raw.simplified().split(' ');
        // A two-word line starts a subsection at its first object number; each three-word line is
        // the next entry. Example: "0 3" followed by three entries covers objects 0, 1 and 2. Free
        // "f" entries only advance the number.
        if (words.size() == 2) {
            next = words[0].toInt();
        } else if (words.size() == 3 && next >= 0) {
            if (words[2] == "n")
                index.offsets[next] = words[0].toLongLong();
            ++next;
        }
    }
    // The trailer dictionary is the text from "trailer" to the following startxref.
    const QString dict = latin(pdf.mid(trailer, pdf.indexOf("startxref", trailer) - trailer));
    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("/Root\\s+(\\d+)\\s+0\\s+R")).match(dict);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(dict);
    if (!root.hasMatch() || !size.hasMatch())
        return false;
    index.root = root.captured(1).toInt();
    index.size = size.captured(1).toInt();
    const QRegularExpressionMatch info =
        QRegularExpression(QStringLiteral("/Info\\s+\\d+\\s+\\d+\\s+R")).match(dict);
    if (info.hasMatch())
        index.info = info.captured(0).toLatin1();
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("/ID\\s*\\[[^\\]]*\\]")).match(dict);
    if (id.hasMatch())
        index.id = id.captured(0).toLatin1();
    return true;
}

// The dictionary of an object, "<< ... >>", or empty.
QByteArray objectDictionary(const QByteArray &pdf, const FileIndex &index, int object)
{
    const auto it = index.offsets.find(object);
    if (it == index.offsets.end())
        return {};
    const QByteArray head = QByteArray::number(object) + " 0 obj";
    // The offset must land exactly on "N 0 obj"; otherwise the object counts as absent.
    if (pdf.mid(it->second, head.size()) != head)
        return {};
    const qsizetype begin = it->second + head.size();
    const qsizetype end = pdf.indexOf("endobj", begin);
    if (end < 0)
        return {};
    const QByteArray body = pdf.mid(begin, end - begin).trimmed();
    // A stream object is no dictionary to copy.
    if (!body.startsWith("<<") || !body.endsWith(">>"))
        return {};
    return body;
}

// Every indirect reference "N 0 R" in the text, in order; only generation 0 matches.
std::vector<int> references(const QByteArray &text)
{
    std::vector<int> out;
    static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+0\\s+R"));
    QRegularExpressionMatchIterator it = ref.globalMatch(latin(text));
    while (it.hasNext())
        out.push_back(it.next().captured(1).toInt());
    return out;
}

// The page objects in reading order, walking the page tree.
bool collectPages(const QByteArray &pdf, const FileIndex &index, int node, std::vector<int> &pages, int depth)
{
    const QByteArray dict = objectDictionary(pdf, index, node);
    // The depth limit makes a cycle in the page tree fail instead of recursing without end.
    if (dict.isEmpty() || depth > 32)
        return false;
    // Any node not typed /Pages counts as a page.
    if (!QRegularExpression(QStringLiteral("/Type\\s*/Pages\\b")).match(latin(dict)).hasMatch()) {
        pages.push_back(node);
        return true;
    }
    const qsizetype kids = dict.indexOf("/Kids");
    const qsizetype open = dict.indexOf('[', kids);
    const qsizetype close = dict.indexOf(']', open);
    if (kids < 0 || open < 0 || close < 0)
        return false;
    // Kids are visited in array order, which gives the pages in reading order.
    for (int kid : references(dict.mid(open + 1, close - open - 1)))
        if (!collectPages(pdf, index, kid, pages, depth + 1))
            return false;
    return true;
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

} // namespace

QByteArray PdfOutline::textString(const QString &text)
{
    // Each UTF-16 code unit becomes four upper-case hex digits after the FEFF mark, so "A" gives
    // <FEFF0041>; a surrogate pair goes out as its two units.
    QByteArray out("<FEFF");
    for (QChar c : text) {
        const ushort u = c.unicode();
        out += QByteArray::number(u, 16).rightJustified(4, '0').toUpper();
    }
    out += '>';
    return out;
}

bool PdfOutline::append(QByteArray &pdf, const std::vector<Entry> &entries)
{
    if (entries.empty())
        return true;
    FileIndex index;
    if (!readIndex(pdf, index))
        return false;
    QByteArray catalog = objectDictionary(pdf, index, index.root);
    if (catalog.isEmpty())
        return false;
    // The first reference after /Pages in the catalogue is the page tree's root.
    const std::vector<int> pagesRef = references(catalog.mid(catalog.indexOf("/Pages")));
    std::vector<int> pages;
    if (pagesRef.empty() || !collectPages(pdf, index, pagesRef.front(), pages, 0))
        return false;
    // Every entry is checked before anything is written, so a bad page leaves pdf unchanged.
    for (const Entry &e : entries)
        if (e.page < 1 || e.page > int(pages.size()))
            return false;

    // The outline root, then one item per entry, numbered after the file's
    // last object; then the catalogue again under its own number.
    const int outlines = index.size;
    // Example: /Size 20 and three entries give outline root 20 and items 21, 22 and 23.
    const int first = outlines + 1;
    const int n = int(entries.size());
    QByteArray update;
    std::map<int, qsizetype> written;
    const qsizetype base = pdf.size();
    update += '\n';
    auto begin = [&](int object) {
        // Records where the object's header will lie once update is appended to the file.
        written[object] = base + update.size();
        update += QByteArray::number(object) + " 0 obj\n";
    };
    begin(outlines);
    update += "<< /Type /Outlines /First " + QByteArray::number(first) + " 0 R /Last " +
              QByteArray::number(first + n - 1) + " 0 R /Count " + QByteArray::number(n) + " >>\nendobj\n";
    for (int i = 0; i < n; ++i) {
        const Entry &e = entries[size_t(i)];
        begin(first + i);
        update += "<< /Title " + textString(e.title) + " /Parent " + QByteArray::number(outlines) + " 0 R";
        // /Prev and /Next link the items as siblings in entry order.
        if (i > 0)
            update += " /Prev " + QByteArray::number(first + i - 1) + " 0 R";
        if (i + 1 < n)
            update += " /Next " + QByteArray::number(first + i + 1) + " 0 R";
        update += " /Dest [" + QByteArray::number(pages[size_t(e.page - 1)]) + " 0 R /XYZ null " +
                  number(e.top) + " null] >>\nendobj\n";
    }
    // Drops the closing ">>" so the two new keys go inside the catalogue's dictionary.
    catalog.chop(2);
    catalog = catalog.trimmed() + "\n/Outlines " + QByteArray::number(outlines) +
              " 0 R\n/PageMode /UseOutlines\n>>";
    // The catalogue keeps its number, so /Root and every reference to it stay valid, and its new
    // cross-reference entry supersedes the old one.
    begin(index.root);
    update += catalog + "\nendobj\n";

    const qsizetype xref = base + update.size();
    update += "xref\n";
    // Consecutive objects share a subsection.
    for (auto it = written.begin(); it != written.end();) {
        auto end = it;
        int count = 0;
        while (end != written.end() && end->first == it->first + count) {
            ++end;
            ++count;
        }
        update += QByteArray::number(it->first) + ' ' + QByteArray::number(count) + '\n';
        for (; it != end; ++it)
            update += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
    }
    update += "trailer\n<< /Size " + QByteArray::number(first + n) + " /Root " +
              QByteArray::number(index.root) + " 0 R";
    if (!index.info.isEmpty())
        update += ' ' + index.info;
    if (!index.id.isEmpty())
        update += ' ' + index.id;
    // /Prev chains to the earlier table, through which readers still find the unchanged objects.
    update += " /Prev " + QByteArray::number(index.startXref) + " >>\nstartxref\n" +
              QByteArray::number(xref) + "\n%%EOF\n";
    pdf += update;
    return true;
}

} // namespace hof
