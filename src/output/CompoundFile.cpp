// libgsf pulls in glib, whose headers use names Qt defines as macros
// ("signals"): they go before any Qt header.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "output/CompoundFile.h"

#include "foundation/Failure.h"

#include <QFile>
#include <QHash>

#include <mutex>

namespace hof {

namespace {

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

QString takeError(GError *err)
{
    if (!err)
        return QString();
    const QString text = QString::fromUtf8(err->message);
    g_error_free(err);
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
            g_object_unref(p);
    }
    GRef(const GRef &) = delete;
    GRef &operator=(const GRef &) = delete;
};

void readChildren(GsfInfile *dir, const QString &prefix, QList<CompoundFile::Entry> &out)
{
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(gsf_infile_name_by_index(dir, i));
        GRef<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (!child.p)
            throw Failure(75, QStringLiteral("無法讀取檔案內容: ") + name);
        CompoundFile::Entry entry;
        entry.path = prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
        if (GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0) {
            entry.storage = true;
            out.append(entry);
            readChildren(GSF_INFILE(child.p), entry.path, out);
            continue;
        }
        const gsf_off_t size = gsf_input_size(child.p);
        entry.data.resize(qsizetype(size));
        if (size > 0 && !gsf_input_read(child.p, size_t(size), reinterpret_cast<guint8 *>(entry.data.data())))
            throw Failure(75, QStringLiteral("無法讀取檔案內容: ") + name);
        out.append(entry);
    }
}

} // namespace

CompoundFile CompoundFile::read(const QString &file)
{
    initGsf();
    GError *err = nullptr;
    GRef<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(file).constData(), &err));
    if (!input.p)
        throw Failure(53, QStringLiteral("無法開啟檔案: ") + file + QStringLiteral(" (") + takeError(err) +
                              QLatin1Char(')'));
    GRef<GsfInfile> ole(gsf_infile_msole_new(input.p, &err));
    if (!ole.p)
        throw Failure(75, QStringLiteral("不是 Excel 97-2003 活頁簿: ") + file + QStringLiteral(" (") +
                              takeError(err) + QLatin1Char(')'));
    CompoundFile result;
    guint8 id[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.p), id))
        result.classId = QByteArray(reinterpret_cast<const char *>(id), 16);
    readChildren(ole.p, QString(), result.entries);
    return result;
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
    initGsf();
    GRef<GsfOutput> sink(gsf_output_memory_new());
    GsfOutfile *root = gsf_outfile_msole_new(sink.p);
    if (!root)
        throw Failure(75, QStringLiteral("無法建立活頁簿"));
    {
        GRef<GsfOutfile> rootRef(root);
        if (classId.size() == 16)
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root),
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
            GsfOutput *child = gsf_outfile_new_child(parent, name.toUtf8().constData(), e.storage);
            if (!child) {
                ok = false;
                break;
            }
            if (e.storage) {
                dirs.insert(e.path, GSF_OUTFILE(child));
                openDirs.append(GSF_OUTFILE(child));
                continue;
            }
            if (!e.data.isEmpty() && !gsf_output_write(child, size_t(e.data.size()),
                                                       reinterpret_cast<const guint8 *>(e.data.constData())))
                ok = false;
            if (!gsf_output_close(child))
                ok = false;
            g_object_unref(child);
            if (!ok)
                break;
        }
        for (qsizetype i = openDirs.size() - 1; i >= 0; --i) {
            if (!gsf_output_close(GSF_OUTPUT(openDirs[i])))
                ok = false;
            g_object_unref(openDirs[i]);
        }
        if (!gsf_output_close(GSF_OUTPUT(root)))
            ok = false;
        if (!ok)
            throw Failure(75, QStringLiteral("無法建立活頁簿"));
    }
    GsfOutputMemory *mem = GSF_OUTPUT_MEMORY(sink.p);
    const gsf_off_t size = gsf_output_size(sink.p);
    return QByteArray(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(mem)), qsizetype(size));
}

} // namespace hof
