// libgsf pulls in glib, whose headers use names Qt defines as macros
// ("signals"): they go before any Qt header.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "output/CompoundFile.h"

#include "foundation/Failure.h"
#include "foundation/SharedLibrary.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cstring>

namespace hof {

namespace {

// libgsf's calls, and the GObject ones its objects need; the library is
// opened the first time a workbook is read or written through it.
// clang-format off
#define HOF_GSF_FUNCTIONS(X) \
    X(gsf_init) \
    X(g_error_free) \
    X(g_object_unref) \
    X(g_type_check_instance_is_a) \
    X(gsf_infile_get_type) \
    X(gsf_infile_child_by_index) \
    X(gsf_infile_msole_get_class_id) \
    X(gsf_infile_msole_new) \
    X(gsf_infile_name_by_index) \
    X(gsf_infile_num_children) \
    X(gsf_input_memory_new) \
    X(gsf_input_read) \
    X(gsf_input_size) \
    X(gsf_input_stdio_new) \
    X(gsf_outfile_msole_new) \
    X(gsf_outfile_msole_set_class_id) \
    X(gsf_outfile_new_child) \
    X(gsf_output_close) \
    X(gsf_output_memory_get_bytes) \
    X(gsf_output_memory_new) \
    X(gsf_output_size) \
    X(gsf_output_write)
// clang-format on
HOF_FUNCTION_TABLE(GsfFunctions, HOF_GSF_FUNCTIONS)

const GsfFunctions &gsf()
{
    // libgsf wants its set-up called once before any other call.
    static const GsfFunctions &functions = []() -> const GsfFunctions & {
        const GsfFunctions &f = openedTable<GsfFunctions>(HOF_GSF_LIBRARY);
        f.gsf_init();
        return f;
    }();
    return functions;
}

// GObject's casts between libgsf's classes are checked calls into the
// library; these are the plain pointer casts underneath (a GObject starts
// with its parent class's instance).
template <typename To, typename From> To *as(From *object)
{
    return reinterpret_cast<To *>(object);
}

QString takeError(GError *err)
{
    if (!err)
        return QString();
    QString text = QString::fromUtf8(err->message);
    gsf().g_error_free(err);
    return text;
}

// Unrefs a GObject when the scope ends.
template <typename T> struct GRef
{
    T *p = nullptr;
    explicit GRef(T *ptr) : p(ptr) {}
    ~GRef()
    {
        if (p)
            gsf().g_object_unref(p);
    }
    GRef(const GRef &) = delete;
    GRef &operator=(const GRef &) = delete;
};

void readChildren(GsfInfile *dir, const QString &prefix, QList<CompoundFile::Entry> &out)
{
    const int n = gsf().gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(gsf().gsf_infile_name_by_index(dir, i));
        GRef<GsfInput> child(gsf().gsf_infile_child_by_index(dir, i));
        if (!child.p)
            throw Failure(75, QStringLiteral("無法讀取檔案內容: ") + name);
        CompoundFile::Entry entry;
        entry.path = prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
        const bool isInfile =
            gsf().g_type_check_instance_is_a(as<GTypeInstance>(child.p), gsf().gsf_infile_get_type());
        if (isInfile && gsf().gsf_infile_num_children(as<GsfInfile>(child.p)) >= 0) {
            entry.storage = true;
            out.append(entry);
            readChildren(as<GsfInfile>(child.p), entry.path, out);
            continue;
        }
        const gsf_off_t size = gsf().gsf_input_size(child.p);
        entry.data.resize(qsizetype(size));
        if (size > 0 &&
            !gsf().gsf_input_read(child.p, size_t(size), reinterpret_cast<guint8 *>(entry.data.data())))
            throw Failure(75, QStringLiteral("無法讀取檔案內容: ") + name);
        out.append(entry);
    }
}

CompoundFile fromInput(GsfInput *input, const QString &name)
{
    GError *err = nullptr;
    GRef<GsfInfile> ole(gsf().gsf_infile_msole_new(input, &err));
    if (!ole.p)
        throw Failure(75, QStringLiteral("不是 Excel 97-2003 活頁簿: ") + name + QStringLiteral(" (") +
                              takeError(err) + QLatin1Char(')'));
    CompoundFile result;
    guint8 id[16];
    if (gsf().gsf_infile_msole_get_class_id(as<GsfInfileMSOle>(ole.p), id))
        result.classId = QByteArray(reinterpret_cast<const char *>(id), 16);
    readChildren(ole.p, QString(), result.entries);
    return result;
}

} // namespace

CompoundFile CompoundFile::read(const QString &file)
{
    GError *err = nullptr;
    GRef<GsfInput> input(gsf().gsf_input_stdio_new(QFile::encodeName(file).constData(), &err));
    if (!input.p)
        throw Failure(53, QStringLiteral("無法開啟檔案: ") + file + QStringLiteral(" (") + takeError(err) +
                              QLatin1Char(')'));
    return fromInput(input.p, file);
}

CompoundFile CompoundFile::fromBytes(const QByteArray &bytes, const QString &name)
{
    GRef<GsfInput> input(gsf().gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()),
                                                    gsf_off_t(bytes.size()), FALSE));
    if (!input.p)
        throw Failure(75, QStringLiteral("不是 Excel 97-2003 活頁簿: ") + name);
    return fromInput(input.p, name);
}

const QByteArray *CompoundFile::stream(const QString &name) const
{
    for (const Entry &e : entries)
        if (!e.storage && e.path == name)
            return &e.data;
    return nullptr;
}

void CompoundFile::setStream(const QString &name, const QByteArray &data)
{
    for (Entry &e : entries) {
        if (!e.storage && e.path == name) {
            e.data = data;
            return;
        }
    }
    entries.append(Entry{name, false, data});
}

QByteArray CompoundFile::toBytes() const
{
    GRef<GsfOutput> sink(gsf().gsf_output_memory_new());
    GsfOutfile *root = gsf().gsf_outfile_msole_new(sink.p);
    if (!root)
        throw Failure(75, QStringLiteral("無法建立活頁簿"));
    {
        GRef<GsfOutfile> rootRef(root);
        if (classId.size() == 16)
            gsf().gsf_outfile_msole_set_class_id(as<GsfOutfileMSOle>(root),
                                                 reinterpret_cast<const guint8 *>(classId.constData()));
        // Storages stay open until the whole tree is written: gsf writes a
        // storage's directory when it is closed.
        QHash<QString, GsfOutfile *> dirs;
        QList<GsfOutfile *> openDirs;
        bool ok = true;
        for (const Entry &e : entries) {
            const qsizetype slash = e.path.lastIndexOf(QLatin1Char('/'));
            GsfOutfile *parent = slash < 0 ? root : dirs.value(e.path.left(slash), nullptr);
            const QString name = slash < 0 ? e.path : e.path.mid(slash + 1);
            if (!parent) {
                ok = false;
                break;
            }
            GsfOutput *child = gsf().gsf_outfile_new_child(parent, name.toUtf8().constData(), e.storage);
            if (!child) {
                ok = false;
                break;
            }
            if (e.storage) {
                dirs.insert(e.path, as<GsfOutfile>(child));
                openDirs.append(as<GsfOutfile>(child));
                continue;
            }
            if (!e.data.isEmpty() &&
                !gsf().gsf_output_write(child, size_t(e.data.size()),
                                        reinterpret_cast<const guint8 *>(e.data.constData())))
                ok = false;
            if (!gsf().gsf_output_close(child))
                ok = false;
            gsf().g_object_unref(child);
            if (!ok)
                break;
        }
        for (qsizetype i = openDirs.size() - 1; i >= 0; --i) {
            if (!gsf().gsf_output_close(as<GsfOutput>(openDirs[i])))
                ok = false;
            gsf().g_object_unref(openDirs[i]);
        }
        if (!gsf().gsf_output_close(as<GsfOutput>(root)))
            ok = false;
        if (!ok)
            throw Failure(75, QStringLiteral("無法建立活頁簿"));
    }
    GsfOutputMemory *mem = as<GsfOutputMemory>(sink.p);
    const gsf_off_t size = gsf().gsf_output_size(sink.p);
    return QByteArray(reinterpret_cast<const char *>(gsf().gsf_output_memory_get_bytes(mem)),
                      qsizetype(size));
}

namespace {

// The layout libgsf's writer gives a file of big blocks (512 bytes): the
// header, the streams' blocks, the directory, then the block allocation
// table (BAT) listing itself, and behind it the extra pages of the BAT's own
// index once the header's 109 places are full.
constexpr qsizetype kBlock = 512;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kUnused = 0xFFFFFFFF;
constexpr quint32 kBatBlock = 0xFFFFFFFD;
constexpr quint32 kIndexBlock = 0xFFFFFFFC;
constexpr quint32 kHeaderIndexPlaces = 109;
constexpr quint32 kIndexPlacesPerBlock = kBlock / 4 - 1; // the last one links on
constexpr int kDirEntry = 128;

// What follows a stream of known size, built on its own: its positions in
// the file count from `base`, the end of the stream.
struct Tail
{
    qsizetype base = 0;
    QByteArray bytes;
    qsizetype size() const { return base + bytes.size(); }
};

void append32(Tail &out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.bytes.append(b, 4);
}

void set32(QByteArray &out, qsizetype at, quint32 value)
{
    qToLittleEndian(value, out.data() + at);
}

void padWithZeros(Tail &out)
{
    if (const qsizetype rest = out.size() % kBlock)
        out.bytes.append(kBlock - rest, '\0');
}

// Fills the block with unused table entries, leaving `keep` of them free.
void padWithUnused(Tail &out, int keep)
{
    if (const qsizetype rest = out.size() % kBlock)
        out.bytes.append((kBlock - rest) - 4LL * keep, char(0xFF));
}

// Block number of the end of out (a block boundary).
quint32 blockAtEnd(const Tail &out)
{
    return quint32((out.size() - CompoundFile::kHeaderSize) / kBlock);
}

void appendDirEntry(Tail &out, const QString &name, quint8 type, quint32 child, const QByteArray &classId,
                    quint32 firstBlock, quint32 size)
{
    const qsizetype at = out.bytes.size();
    out.bytes.append(kDirEntry, '\0');
    char *e = out.bytes.data() + at;
    const qsizetype chars = qMin<qsizetype>(name.size(), 31);
    qToLittleEndian<quint16>(name.utf16(), chars, e);
    qToLittleEndian(quint16((chars + 1) * 2), e + 0x40);
    e[0x42] = char(type);
    e[0x43] = 1; // black
    qToLittleEndian(kUnused, e + 0x44);
    qToLittleEndian(kUnused, e + 0x48);
    qToLittleEndian(child, e + 0x4C);
    if (classId.size() == 16)
        std::memcpy(e + 0x50, classId.constData(), 16);
    qToLittleEndian(firstBlock, e + 0x74);
    qToLittleEndian(size, e + 0x78);
}

} // namespace

void CompoundFile::singleStreamFrame(qsizetype streamSize, const QString &name, const QByteArray &classId,
                                     QByteArray &header, QByteArray &tail)
{
    Tail image{kHeaderSize + streamSize, QByteArray()};
    padWithZeros(image);
    const quint32 streamBlocks = blockAtEnd(image);

    // Root first, its one child second; no small blocks.
    const quint32 dirStart = streamBlocks;
    appendDirEntry(image, QStringLiteral("Root Entry"), 5, 1, classId, kEndOfChain, 0);
    appendDirEntry(image, name, 2, kUnused, QByteArray(), 0, quint32(streamSize));
    padWithZeros(image);

    // The BAT: the stream's chain, the directory's, then the table's own
    // blocks and those of its extra index, which it must count as well.
    const quint32 batStart = blockAtEnd(image);
    for (quint32 b = 1; b < streamBlocks; ++b)
        append32(image, b);
    append32(image, kEndOfChain);
    append32(image, kEndOfChain);
    quint32 batBlocks = 0, indexBlocks = 0;
    for (;;) {
        const quint32 bat =
            quint32((image.size() + 4 * qsizetype(batBlocks + indexBlocks) - kHeaderSize - 1) / kBlock) + 1 -
            batStart;
        if (bat != batBlocks) {
            batBlocks = bat;
            continue;
        }
        const quint32 index = batBlocks > kHeaderIndexPlaces
                                  ? 1 + (batBlocks - kHeaderIndexPlaces - 1) / kIndexPlacesPerBlock
                                  : 0;
        if (index == indexBlocks)
            break;
        indexBlocks = index;
    }
    for (quint32 i = 0; i < batBlocks; ++i)
        append32(image, kBatBlock);
    for (quint32 i = 0; i < indexBlocks; ++i)
        append32(image, kIndexBlock);
    padWithUnused(image, 0);

    // The header.
    static const unsigned char head[0x3C] = {
        0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0,    0,    0,    0,    0,    0,    0,
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0x3e, 0x00, 0x03, 0x00, 0xfe, 0xff,
        0x09, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00};
    header = QByteArray(kHeaderSize, char(0xFF));
    std::memcpy(header.data(), head, sizeof head);
    set32(header, 0x2C, batBlocks);
    set32(header, 0x30, dirStart);
    set32(header, 0x3C, kEndOfChain); // no small-block table
    set32(header, 0x40, 0);
    set32(header, 0x44, indexBlocks > 0 ? blockAtEnd(image) : kEndOfChain);
    set32(header, 0x48, indexBlocks);
    const quint32 inHeader = indexBlocks > 0 ? kHeaderIndexPlaces : batBlocks;
    for (quint32 i = 0; i < inHeader; ++i)
        set32(header, 0x4C + 4 * qsizetype(i), batStart + i);

    // The rest of the BAT's index, block after block, each linking on.
    quint32 listed = inHeader;
    quint32 next = blockAtEnd(image);
    for (quint32 i = 1; i <= indexBlocks; ++i) {
        const quint32 n = qMin(batBlocks - listed, kIndexPlacesPerBlock);
        for (quint32 j = 0; j < n; ++j)
            append32(image, batStart + listed + j);
        listed += n;
        if (i == indexBlocks) {
            padWithUnused(image, 1);
            append32(image, kEndOfChain);
        } else {
            append32(image, ++next);
        }
    }
    tail = std::move(image.bytes);
}

void CompoundFile::finishSingleStream(QByteArray &image, const QString &name, const QByteArray &classId)
{
    QByteArray header, tail;
    singleStreamFrame(image.size() - kHeaderSize, name, classId, header, tail);
    std::memcpy(image.data(), header.constData(), size_t(kHeaderSize));
    image.append(tail);
}

} // namespace hof
