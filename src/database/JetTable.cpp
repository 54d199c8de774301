/*
 * Reads one Jet table whole through mdbtools into a list of column names and rows of QVariant
 * values, and can run that read in a forked child under time and memory limits. openFile checks
 * that the file exists, opens it, installs Jet 3 code-page converters and reads the catalogue.
 * read binds every non-binary column to a buffer, fetches the rows and converts each value by its
 * column type. readIsolated forks: the child runs read and writes either the table or a failure to
 * a pipe as QDataStream data. The parent drains that pipe under a wall-clock limit and a size cap,
 * reaps the child and rebuilds the table or throws. Without HOF_HAVE_MDB, every reader throws
 * Failure 3706.
 */
#include "database/JetTable.h"

#include "foundation/Failure.h"

#include <QDataStream>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef HOF_HAVE_MDB
#include <mdbtools.h>
#endif

namespace hof {

namespace {

// ADO's "Could not find file" and "Unrecognized database format" / "could
// not find the object" numbers, so that the reporters show what users of the
// suite know.
constexpr int kFileNotFound = -2147467259;
// Used both for a table that is not found and for a column that cannot be bound.
constexpr int kNoSuchTable = -2147217865;

#ifdef HOF_HAVE_MDB

// Texts of a memo can be long; the library cuts a bound value at this size.
constexpr size_t kBindSize = 256UL * 1024;

// Closes the handle whenever a Handle leaves scope, including when openFile throws after opening.
struct HandleCloser
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

// Frees the table definition when read returns or throws.
struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
using Table = std::unique_ptr<MdbTableDef, TableFreer>;

// The library converts texts to the character set its iconv target names
// (UTF-8 unless MDBICONV says otherwise); without iconv it hands over plain
// ASCII, which UTF-8 reads too.
QString decodeText(MdbHandle *mdb, const char *bytes, qsizetype size)
{
    // A null target falls back to UTF-8; a charset name QStringDecoder does not know also falls
    // back to UTF-8.
    const char *charset = mdb_target_charset(mdb);
    QStringDecoder decoder(charset ? charset : "UTF-8");
    if (!decoder.isValid())
        return QString::fromUtf8(bytes, size);
    return decoder(QByteArrayView(bytes, size));
}

#if MDBTOOLS_H_HAVE_ICONV_H
// Converters between the file's code page and the library's target, in the
// two directions the library keeps. Throws Failure for a code page iconv does
// not know.
std::pair<iconv_t, iconv_t> openConverters(const char *target, const QByteArray &charset)
{
    // iconv_open takes the target first: in converts file bytes to the target, out converts the
    // reverse way. Whichever one opened is closed before throwing, so neither leaks.
    const iconv_t in = iconv_open(target, charset.constData());
    const iconv_t out = iconv_open(charset.constData(), target);
    if (in == iconv_t(-1) || out == iconv_t(-1)) {
        if (in != iconv_t(-1))
            iconv_close(in);
        if (out != iconv_t(-1))
            iconv_close(out);
        throw Failure(kFileNotFound, QStringLiteral("Unknown character set '") +
                                         QString::fromLatin1(charset) +
                                         QStringLiteral("' for Access 97 files (PARAM/Jet3Charset)."));
    }
    return {in, out};
}
#endif

// Jet 3 texts are bytes in a code page the file does not name; the library
// assumes CP1252 unless told otherwise at open time.
void applyJet3Charset(MdbHandle *mdb, const QByteArray &charset)
{
    // Jet 4 files are returned untouched; the charset is ignored for them.
    if (!IS_JET3(mdb))
        return;
#if MDBTOOLS_H_HAVE_ICONV_H
    const auto [in, out] = openConverters(mdb_target_charset(mdb), charset);
    // The library's own converters are closed before the handle takes over the new pair.
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
#else
    Q_UNUSED(charset);
#endif
}

Handle openFile(const QString &file, const QByteArray &jet3Charset)
{
    // Existence is checked first, so a missing file reports "Could not find file" rather than a
    // format error.
    if (!QFileInfo(file).isFile())
        throw Failure(kFileNotFound, QStringLiteral("Could not find file '") + file + QStringLiteral("'."));
    Handle mdb(mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS));
    if (!mdb)
        throw Failure(kFileNotFound,
                      QStringLiteral("Unrecognized database format '") + file + QStringLiteral("'."));
    // The converters are installed before the catalogue or any table text is read.
    applyJet3Charset(mdb.get(), jet3Charset);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw Failure(kFileNotFound, QStringLiteral("Unrecognized database format '") + file +
                                         QStringLiteral("': the catalogue cannot be read."));
    return mdb;
}

// Jet keeps a date/time as days since 1899-12-30; the fraction is the time
// of day, also for days before that date (-1.25 is 1899-12-29 06:00).
QDateTime fromJetDate(double days)
{
    // The fraction is always added forward from the whole day: truncating toward zero and taking
    // the absolute value makes negative days count time after midnight. For example, 2.5 gives two
    // days after the base at 12:00.
    const double whole = std::trunc(days);
    const qint64 ms = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

QVariant convert(MdbHandle *mdb, const MdbColumn *col, const QString &text, int len)
{
    // The caller passes 0 for absent values, so they become null QVariants.
    if (len <= 0)
        return QVariant();
    switch (col->col_type) {
    case MDB_BOOL:
        // The text is "1" or "0" because read sets mdb_set_boolean_fmt_numbers before fetching.
        return QVariant(text == QLatin1String("1"));
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        // Text that does not parse as a number becomes 0.
        return QVariant(text.toLongLong());
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return QVariant(text.toDouble());
    case MDB_DATETIME:
        // The library's own text form cannot show years outside 1900 to
        // 2037 on every platform; the stored number can.
        return QVariant(fromJetDate(mdb_get_double(mdb->pg_buf, col->cur_value_start)));
    default:
        // Every other type, including Currency, Decimal and memo, stays as text.
        return QVariant(text);
    }
}

#endif // HOF_HAVE_MDB

} // namespace

bool JetTable::available()
{
#ifdef HOF_HAVE_MDB
    return true;
#else
    return false;
#endif
}

// The search is linear; with duplicate names, the first match wins.
int JetTable::columnIndex(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant JetTable::value(int row, int column) const
{
    // The column is checked against that row's own length, not against the column list.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return QVariant();
    return m_rows[row][column];
}

QVariant JetTable::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}

QStringList JetTable::tableNames(const QString &file, const QByteArray &jet3Charset)
{
#ifdef HOF_HAVE_MDB
    Handle mdb = openFile(file, jet3Charset);
    QStringList names;
    // Only catalogue entries that are tables and user tables are listed; system objects are
    // skipped.
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names.append(decodeText(mdb.get(), entry->object_name, qsizetype(qstrlen(entry->object_name))));
    }
    return names;
#else
    throw Failure(3706, QStringLiteral("Provider cannot be found: this build reads no Jet files ('") + file +
                            QStringLiteral("')."));
#endif
}

QByteArray JetTable::jet3Charset(const QString &configured)
{
    const QString name = configured.trimmed();
    // Surrounding blanks are removed and the letter case is kept: " big5 " gives "big5", and blank
    // input gives CP950.
    return name.isEmpty() ? QByteArrayLiteral("CP950") : name.toLatin1();
}

QString JetTable::decodeJet3Text(const QByteArray &bytes, const QByteArray &charset)
{
#if defined(HOF_HAVE_MDB) && MDBTOOLS_H_HAVE_ICONV_H
    // Only the file-to-UTF-8 converter is used; the reverse one is closed at once.
    const auto [in, out] = openConverters("UTF-8", charset);
    iconv_close(out);
    QByteArray input = bytes;
    // Up to four output bytes per input byte plus four: 3 bytes get a 16-byte buffer. iconv
    // returns -1 on invalid or incomplete input. The text length is the buffer size minus the
    // space left.
    QByteArray output(bytes.size() * 4 + 4, '\0');
    char *inPtr = input.data();
    char *outPtr = output.data();
    size_t inLeft = size_t(input.size());
    size_t outLeft = size_t(output.size());
    const size_t done = iconv(in, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(in);
    if (done == size_t(-1))
        throw Failure(kFileNotFound, QStringLiteral("Text not in character set '") +
                                         QString::fromLatin1(charset) + QStringLiteral("'."));
    return QString::fromUtf8(output.constData(), output.size() - qsizetype(outLeft));
#else
    Q_UNUSED(bytes);
    throw Failure(3706, QStringLiteral("Provider cannot be found: this build converts no Jet 3 texts (") +
                            QString::fromLatin1(charset) + QStringLiteral(")."));
#endif
}

JetTable JetTable::read(const QString &file, const QString &table, const QByteArray &jet3Charset)
{
#ifdef HOF_HAVE_MDB
    Handle mdb = openFile(file, jet3Charset);
    // The bind size is set before binding, so each column buffer below has room for a memo up to
    // this size.
    mdb_set_bind_size(mdb.get(), kBindSize);
    mdb_set_boolean_fmt_numbers(mdb.get());

    QByteArray tableName = table.toUtf8();
    Table def(mdb_read_table_by_name(mdb.get(), tableName.data(), MDB_TABLE));
    if (!def)
        throw Failure(kNoSuchTable, QStringLiteral("The Microsoft Jet database engine cannot find the input "
                                                   "table or query '") +
                                        table + QStringLiteral("'."));
    // Columns must be read and the table rewound before binding and fetching.
    mdb_read_columns(def.get());
    mdb_rewind_table(def.get());

    JetTable out;
    const unsigned int count = def->num_cols;
    // One buffer, length and bound flag per column. OLE, binary and complex columns stay unbound
    // and always give null.
    std::vector<std::vector<char>> buffers(count);
    std::vector<int> lengths(count, 0);
    std::vector<bool> bound(count, false);
    for (unsigned int i = 0; i < count; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
        out.m_columns.append(decodeText(mdb.get(), col->name, qsizetype(qstrlen(col->name))));
        if (col->col_type == MDB_OLE || col->col_type == MDB_BINARY || col->col_type == MDB_COMPLEX)
            continue;
        buffers[i].assign(kBindSize, '\0');
        // mdb_bind_column numbers columns from 1.
        if (mdb_bind_column(def.get(), int(i) + 1, buffers[i].data(), &lengths[i]) < 0)
            throw Failure(kNoSuchTable, QStringLiteral("Column ") + out.m_columns.last() +
                                            QStringLiteral(" of table ") + table +
                                            QStringLiteral(" cannot be read."));
        bound[i] = true;
    }
    // The name comes from the file, so it has the stored letter case, not the caller's.
    out.m_name = decodeText(mdb.get(), def->name, qsizetype(qstrlen(def->name)));

    while (mdb_fetch_row(def.get())) {
        QVariantList values;
        values.reserve(count);
        for (unsigned int i = 0; i < count; ++i) {
            if (!bound[i]) {
                values.append(QVariant());
                continue;
            }
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
            const int len = lengths[i];
            const QString text = len > 0 ? decodeText(mdb.get(), buffers[i].data(), len) : QString();
            // A Yes/No value lives in the null mask; everything else of length
            // 0 was null.
            const bool present = col->col_type == MDB_BOOL || col->cur_value_len > 0;
            values.append(convert(mdb.get(), col, text, present ? len : 0));
            // Reset before the next fetch, so each row's length comes only from that fetch.
            lengths[i] = 0;
        }
        out.m_rows.append(values);
    }
    return out;
#else
    Q_UNUSED(table);
    throw Failure(3706, QStringLiteral("Provider cannot be found: this build reads no Jet files ('") + file +
                            QStringLiteral("')."));
#endif
}

namespace {

// Largest serialized answer the parent accepts from the child.
constexpr qint64 kMaxIsolatedBytes = 64LL * 1024 * 1024;

// Virtual memory the process holds now, from /proc (0 when unknown).
qint64 currentVirtualBytes()
{
    // The first field of statm is the total size in pages. Returns 0 when it cannot be read, and
    // the limit is then just the allowance.
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long pages = 0;
    const int got = std::fscanf(f, "%lu", &pages);
    std::fclose(f);
    return got == 1 ? qint64(pages) * qint64(sysconf(_SC_PAGESIZE)) : 0;
}

// Retries on EINTR and stops quietly on any other error or a zero write. The parent then sees a
// short answer that fails to parse.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

QString megabytes(qint64 bytes)
{
    // Whole mebibytes, rounded down: 536870912 gives "512 MB".
    return QString::number(bytes / (1024LL * 1024)) + QStringLiteral(" MB");
}

Failure damaged(const QString &file, const QString &why)
{
    return Failure(-2147467259,
                   QStringLiteral("Unrecognized database format '") + file + QStringLiteral("': ") + why);
}

} // namespace

JetTable JetTable::readIsolated(const QString &file, const QString &table, const QByteArray &jet3Charset,
                                const JetReadLimits &limits)
{
    const int timeLimitMs = limits.timeMs;
    const qint64 memoryLimitBytes = limits.memoryBytes;
    int fds[2];
    // Close-on-exec keeps both pipe ends from passing into programs that either process later
    // runs.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw Failure(7, QStringLiteral("Out of memory: no pipe for reading ") + file);
    // Everything the child needs is prepared before it exists.
    const qint64 limit = currentVirtualBytes() + memoryLimitBytes;
    // Stdio buffers are flushed so the child does not start with a copy of unwritten output.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw Failure(7, QStringLiteral("Out of memory: no process for reading ") + file);
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The library writes a warning per unreadable value: millions of
        // lines from a damaged file.
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        if (limit > 0) {
            const rlimit as{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_AS, &as);
        }
        // The CPU limit backs up the parent's wall-clock check: 2500 ms gives 4 seconds.
        const int cpuSeconds = timeLimitMs / 1000 + 2;
        const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        // A reader that ends on its limits leaves no core file behind, and
        // it ends at once: a crash handler inherited from the program (a
        // test framework's, which starts a debugger for a stack trace) does
        // not run.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP})
            std::signal(sig, SIG_DFL);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            try {
                const JetTable t = read(file, table, jet3Charset);
                // Answer layout: a flag of 1 followed by name, columns and rows, or a flag of 0
                // followed by the failure number and text.
                out << quint8(1) << t.m_name << t.m_columns << t.m_rows;
            } catch (const Failure &f) {
                out << quint8(0) << qint32(f.number()) << f.description();
            } catch (const std::bad_alloc &) {
                // Code 7 is what the parent turns into its "out of memory" report with the memory
                // figure.
                out << quint8(0) << qint32(7) << QStringLiteral("Out of memory");
            } catch (...) {
                out << quint8(0) << qint32(-2147467259) << QStringLiteral("Unexpected failure");
            }
        }
        writeAll(fds[1], bytes);
        ::_exit(0);
    }

    ::close(fds[1]);
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    bool overran = false;
    bool tooLarge = false;
    char buffer[65536];
    // Each pass recomputes the remaining time and polls for at most that long. A read of 0 means
    // the child has closed its end; a timeout or the size cap ends the loop early.
    for (;;) {
        const qint64 left = timeLimitMs - timer.elapsed();
        if (left <= 0) {
            overran = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            overran = true;
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > kMaxIsolatedBytes) {
            tooLarge = true;
            break;
        }
    }
    ::close(fds[0]);
    // Only a child the parent stopped listening to is killed; otherwise it has already finished
    // writing.
    if (overran || tooLarge)
        ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    // wait4 is retried on EINTR and also collects the child's resource usage for the memory
    // figure.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // ru_maxrss is in kilobytes; it counts the pages the child shares with
    // the program too.
    const QString took = QStringLiteral("; the reader took ") + QString::number(usage.ru_maxrss / 1024) +
                         QStringLiteral(" MB, its memory limit is ") + megabytes(memoryLimitBytes);

    if (overran)
        throw damaged(file, QStringLiteral("reading took longer than ") + QString::number(timeLimitMs) +
                                QStringLiteral(" ms") + took);
    if (tooLarge)
        throw damaged(file, QStringLiteral("the table is larger than a catalogue can be"));
    // Checked after the overrun cases, since a killed child would otherwise be reported as ending
    // on signal 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw damaged(file, (WIFSIGNALED(status) ? QStringLiteral("the reader ended on signal ") +
                                                       QString::number(WTERMSIG(status))
                                                 : QStringLiteral("the reader failed")) +
                                took);

    QDataStream in(bytes);
    quint8 ok = 0;
    in >> ok;
    // A stream that fails anywhere during parsing falls through to the final "no usable answer"
    // failure.
    if (ok == 1) {
        JetTable t;
        in >> t.m_name >> t.m_columns >> t.m_rows;
        if (in.status() == QDataStream::Ok)
            return t;
    } else if (in.status() == QDataStream::Ok) {
        qint32 number = 0;
        QString description;
        in >> number >> description;
        if (in.status() == QDataStream::Ok) {
            // Out of memory is reported as a damaged file with the memory taken. Every other
            // number, such as kNoSuchTable, reaches the caller as the child threw it.
            if (number == 7)
                throw damaged(file, QStringLiteral("out of memory") + took);
            throw Failure(number, description);
        }
    }
    // Out of memory in the child, for instance, ends it with no answer.
    throw damaged(file, QStringLiteral("the reader gave no usable answer") + took);
}

} // namespace hof
