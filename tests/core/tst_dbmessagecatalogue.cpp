// Test labels: db
// The message catalogue: opening it from the program folder, lookups by id,
// placeholders, and what a missing or broken catalogue leaves behind. Also
// the Jet table reader on a real Access file.
#include "database/JetTable.h"
#include "database/MessageCatalogue.h"
#include "demo/MenuDemoData.h"
#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/TextCodec.h"

#include "ContainsCheck.h"
#include "JetDamage.h"
#include "RecordingUi.h"
#include "TestEnv.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Declared before the first test that fetches one.
Q_DECLARE_METATYPE(std::optional<QVariant>)

using namespace hof;
using namespace hof::test;

namespace {

// A QVariant of type QString that holds no value, so the catalogue gets a NULL text for NullText
// rather than an empty string.
const QVariant kNullText = QVariant(QMetaType::fromType<QString>());

// Reads the log named by a default ReportConfig and decodes it with the locale codec; an empty
// result means nothing was logged.
QString errorLog()
{
    return TextCodec::fromLocale(TestInstall::readFile(ReportConfig().gsErrFile));
}

// %%N marks placeholder N. Three uses %%1 twice, and Lower holds %%a, which is not a placeholder.
QList<QPair<QString, QVariant>> testMessages()
{
    return {
        {QStringLiteral("ProgStopRun"), QStringLiteral("程式停止執行!")},
        {QStringLiteral("Pair"), QStringLiteral("%%1/%%2")},
        {QStringLiteral("Three"), QStringLiteral("%%1-%%2-%%3 %%1")},
        {QStringLiteral("NullText"), kNullText},
        {QStringLiteral("Lower"), QStringLiteral("%%1 stays, %%a too")},
    };
}

// Catches what the process writes to standard error (file descriptor 2, so
// that a forked child's writes are caught too) while it lives.
class StderrCapture
{
public:
    // stderr is flushed before the switch so that text already buffered goes to the old target.
    // dup keeps the original descriptor, and dup2 then points descriptor 2 at the temporary file.
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // Restores standard error if text() was never called.
    ~StderrCapture() { restore(); }
    // Restores first so later writes no longer land in the file. Descriptor 2 shared the file's
    // offset while it wrote, so the read has to start from a seek to 0.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    // m_saved < 0 means already restored; this makes a second call, such as the destructor's after
    // text(), do nothing.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// The resident memory of this process in MB, from /proc.
qint64 residentMegabytes()
{
    // Returns 0 when /proc cannot be read or has no VmRSS line. kB are divided down by integer
    // division, so 52300 kB gives 51 MB.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const QRegularExpressionMatch m = rss.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() / 1024 : 0;
}

// What the failed read says it took ("the reader took N MB"); -1 when it
// does not say.
qint64 readerTookMegabytes(const QString &text)
{
    // Picks the number from the failure text; -1 means the text has no such phrase.
    const QRegularExpression took(QStringLiteral("the reader took (\\d+) MB"));
    const QRegularExpressionMatch m = took.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// A failing QVERIFY here returns only from this helper, but the failure is still recorded for the
// running test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
}

// One row per damage, named by the damage, carrying its offset and the original and changed bytes.
void addDamageRows(const QList<JetDamage> &damages)
{
    for (const JetDamage &d : damages)
        QTest::newRow(qPrintable(d.name)) << qlonglong(d.offset) << d.original << d.changed;
}

// Rebuilds a damage from a row's data; the name and the last field stay empty, since only the
// offset and bytes are used.
JetDamage damageFrom(qlonglong offset, const QByteArray &original, const QByteArray &changed)
{
    return JetDamage{QString(), qsizetype(offset), original, changed, QString()};
}

} // namespace

class tst_DbMessageCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Closes the catalogue after every test so one test's open catalogue cannot answer the next
    // test's lookups.
    void cleanup() { CloseMsgDB(); }

    void missingCatalogueShowsOneBoxAndLookupsLogOnly()
    {
        TestInstall install;
        RecordingUi ui;
        // A missing catalogue gives one Information box naming the file looked for in the program
        // folder.
        QVERIFY(!InitMsgDB(install.config));
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown[0].text,
                 QStringLiteral("Error Open MSGDB:") + install.binDir() + QStringLiteral("/IDMSG.MDB"));
        QCOMPARE(ui.shown[0].icon, MsgIcon::Information);

        // Lookups with no catalogue return an empty string and show nothing; each writes one entry
        // to the error log under its own name.
        QCOMPARE(LocalMsg(QStringLiteral("ProgStopRun")), QString());
        QCOMPARE(IDMSG(QStringLiteral("Connect_IDMENU_Fail"), QStringLiteral("x")), QString());
        QCOMPARE(ui.shown.size(), 1); // lookups show nothing
        const QString log = errorLog();
        QCOMPARE(log.count(QStringLiteral("處理程序: (LocalMsg)")), 1);
        QCOMPARE(log.count(QStringLiteral("處理程序: (IDMSG)")), 1);
    }

    void configuredNameIsLookedForInTheProgramFolder()
    {
        TestInstall install;
        // The IDMSG key names the catalogue file; the path is then built from the program folder.
        install.writeIni(QStringLiteral("[PARAM]\nIDMSG=OTHER.DB\n"));
        RecordingUi ui;
        // In the data folder it does not count.
        MenuDemoData::writeMessageCatalogue(install.datDir() + QStringLiteral("/OTHER.DB"), testMessages());
        MenuDemoData::writeMessageCatalogue(install.binDir() + QStringLiteral("/IDMSG.MDB"), testMessages());
        // Neither the configured name in the data folder nor IDMSG.MDB in the program folder is
        // taken, so opening fails and names OTHER.DB in the program folder.
        QVERIFY(!InitMsgDB(install.config));
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown[0].text,
                 QStringLiteral("Error Open MSGDB:") + install.binDir() + QStringLiteral("/OTHER.DB"));

        MenuDemoData::writeMessageCatalogue(install.binDir() + QStringLiteral("/OTHER.DB"), testMessages());
        ui.clear();
        QVERIFY(InitMsgDB(install.config));
        QCOMPARE(ui.shown.size(), 0);
        QCOMPARE(LocalMsg(QStringLiteral("ProgStopRun")), QStringLiteral("程式停止執行!"));
    }

    // Rules shown by the rows: an unknown id comes back as the id itself; ids ignore letter case;
    // every %%N is replaced; replacement stops at the first value not given; values go in order,
    // so a value holding %%2 is then replaced by value 2, but one holding %%1 stays; numbers
    // become text; a NULL text stays null.
    void lookups_data()
    {
        using V = std::optional<QVariant>;
        QTest::addColumn<QString>("id");
        QTest::addColumn<V>("v1");
        QTest::addColumn<V>("v2");
        QTest::addColumn<V>("v3");
        QTest::addColumn<QString>("expected");
        const V none;
        auto v = [](const char *text) { return V(QVariant(QString::fromUtf8(text))); };
        QTest::newRow("no row gives the id")
            << QStringLiteral("NoSuchMsg") << v("a") << none << none << QStringLiteral("NoSuchMsg");
        QTest::newRow("plain text") << QStringLiteral("ProgStopRun") << none << none << none
                                    << QStringLiteral("程式停止執行!");
        QTest::newRow("id in other letter case")
            << QStringLiteral("progstoprun") << none << none << none << QStringLiteral("程式停止執行!");
        QTest::newRow("a and b") << QStringLiteral("Pair") << v("a") << v("b") << none
                                 << QStringLiteral("a/b");
        QTest::newRow("a alone") << QStringLiteral("Pair") << v("a") << none << none
                                 << QStringLiteral("a/%%2");
        QTest::newRow("no values") << QStringLiteral("Pair") << none << none << none
                                   << QStringLiteral("%%1/%%2");
        QTest::newRow("value 1 omitted, 2 given")
            << QStringLiteral("Pair") << none << v("b") << none << QStringLiteral("%%1/%%2");
        QTest::newRow("value 2 omitted, 3 given")
            << QStringLiteral("Three") << v("a") << none << v("c") << QStringLiteral("a-%%2-%%3 a");
        QTest::newRow("all three, every occurrence")
            << QStringLiteral("Three") << v("a") << v("b") << v("c") << QStringLiteral("a-b-c a");
        QTest::newRow("value holding a later placeholder")
            << QStringLiteral("Pair") << v("%%2") << v("x") << none << QStringLiteral("x/x");
        QTest::newRow("value holding an earlier placeholder")
            << QStringLiteral("Pair") << v("a") << v("%%1") << none << QStringLiteral("a/%%1");
        QTest::newRow("numbers as values") << QStringLiteral("Pair") << V(QVariant(12)) << V(QVariant(3.5))
                                           << none << QStringLiteral("12/3.5");
        QTest::newRow("only exact placeholders")
            << QStringLiteral("Lower") << v("x") << none << none << QStringLiteral("x stays, %%a too");
        QTest::newRow("null text") << QStringLiteral("NullText") << none << none << none << QString();
        QTest::newRow("null text with values")
            << QStringLiteral("NullText") << v("a") << v("b") << v("c") << QString();
    }
    void lookups()
    {
        using V = std::optional<QVariant>;
        QFETCH(QString, id);
        QFETCH(V, v1);
        QFETCH(V, v2);
        QFETCH(V, v3);
        QFETCH(QString, expected);
        TestInstall install;
        RecordingUi ui;
        MenuDemoData::writeMessageCatalogue(install.binDir() + QStringLiteral("/IDMSG.MDB"), testMessages());
        QVERIFY(InitMsgDB(install.config));
        // LocalMsg and IDMSG must agree on every row, showing nothing and logging nothing.
        QCOMPARE(LocalMsg(id, v1, v2, v3), expected);
        QCOMPARE(IDMSG(id, v1, v2, v3), expected);
        QCOMPARE(ui.shown.size(), 0);
        QCOMPARE(errorLog(), QString());
    }

    void idWithApostropheIsAParameter()
    {
        TestInstall install;
        RecordingUi ui;
        MenuDemoData::writeMessageCatalogue(install.binDir() + QStringLiteral("/IDMSG.MDB"),
                                            {{QStringLiteral("It's"), QStringLiteral("found")}});
        QVERIFY(InitMsgDB(install.config));
        QCOMPARE(LocalMsg(QStringLiteral("It's")), QStringLiteral("found"));
        // Characters that would change the condition if pasted into the statement make this just
        // an unknown id, returned unchanged, so the id must be passed as a bound value.
        QCOMPARE(LocalMsg(QStringLiteral("x' Or '1'='1")), QStringLiteral("x' Or '1'='1"));
    }

    // The last two rows carry no content; the body builds their files by data tag and the jet
    // flag.
    void brokenCataloguesAreReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("jet");
        QTest::newRow("not a database") << QByteArray("this is no database file\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("SQLite file without Msg")
            << QByteArray() << false; // replaced below by an SQLite file with another table
        QTest::newRow("Jet file without Msg") << QByteArray() << true;
    }
    void brokenCataloguesAreReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, jet);
        TestInstall install;
        RecordingUi ui;
        const QString path = install.binDir() + QStringLiteral("/IDMSG.MDB");
        // QFile::copy keeps the source's permissions, so owner read and write are set on the copy.
        if (jet) {
            QVERIFY(QFile::copy(QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb"), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        } else if (QByteArray(QTest::currentDataTag()).startsWith("SQLite")) {
            MenuDemoData::writeMessageCatalogue(install.datDir() + QStringLiteral("/x.db"), {});
            QVERIFY(QFile::copy(install.datDir() + QStringLiteral("/x.db"), path));
            // Same file, table of another name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rename"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("ALTER TABLE Msg RENAME TO Messages"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("rename"));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Each broken file gives one box with the InitMsgDB caption and one beep.
        QVERIFY(!InitMsgDB(install.config));
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown[0].text.contains(QStringLiteral("處理程序: (InitMsgDB)")),
                 qPrintable(ui.shown[0].text));
        QCOMPARE(ui.beeps, 1);
        // Nothing is left open: lookups fail quietly.
        QCOMPARE(LocalMsg(QStringLiteral("ProgStopRun")), QString());
        QCOMPARE(ui.shown.size(), 1);
        HOF_VERIFY_CONTAINS(errorLog(), QStringLiteral("處理程序: (LocalMsg)"));
    }

    void jetTableReadsARealAccessFile()
    {
        // Skipped when JetTable reports no reader built in.
        if (!JetTable::available())
            QSKIP("built without mdbtools");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("date test.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

        QCOMPARE(JetTable::tableNames(file), QStringList{QStringLiteral("DateTest")});
        // The table is found regardless of letter case, but name() gives the spelling stored in
        // the file.
        const JetTable t = JetTable::read(file, QStringLiteral("datetest")); // names ignore letter case
        QCOMPARE(t.name(), QStringLiteral("DateTest"));
        QCOMPARE(t.columns(), (QStringList{QStringLiteral("IDCol"), QStringLiteral("DateTimeCol"),
                                           QStringLiteral("DateCol"), QStringLiteral("TimeCol"),
                                           QStringLiteral("LongTextCol"), QStringLiteral("ShortTextCol")}));
        // As mdb-export shows them.
        QCOMPARE(t.rowCount(), 6);
        QList<qlonglong> ids;
        for (int r = 0; r < t.rowCount(); ++r)
            ids.append(t.value(r, QStringLiteral("IDCol")).toLongLong());
        QCOMPARE(ids, (QList<qlonglong>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(t.value(0, QStringLiteral("DateTimeCol")).toDateTime(),
                 QDateTime(QDate(2021, 12, 2), QTime(0, 0)));
        QCOMPARE(t.value(0, QStringLiteral("longtextcol")).toString(), QStringLiteral("Hello"));
        QCOMPARE(t.value(1, QStringLiteral("LongTextCol")).toString(), QStringLiteral("Year 9999"));
        QCOMPARE(t.value(1, QStringLiteral("ShortTextCol")).toString(), QStringLiteral("Year 1999"));
        // Row 4 holds a backslash, r, backslash, n as plain characters; row 5 holds a real CR LF.
        QCOMPARE(t.value(4, QStringLiteral("ShortTextCol")).toString(),
                 QStringLiteral("Escaped new line \\r\\n in field"));
        QCOMPARE(t.value(5, QStringLiteral("LongTextCol")).toString(),
                 QStringLiteral("New line\r\nin field"));
        QCOMPARE(t.value(5, QStringLiteral("ShortTextCol")).toString(), QStringLiteral("No new line"));
        // Years the library's own text form cannot show come from the stored
        // day number (mdb-export agrees where it can show them: 1900-01-01).
        const auto day = [&t](int row, const char *column) {
            return t.value(row, QString::fromLatin1(column)).toDateTime();
        };
        // These dates lie outside what the library's text form shows, so the values come from the
        // stored day number.
        QCOMPARE(day(1, "DateTimeCol"), QDateTime(QDate(9999, 1, 1), QTime(0, 0)));
        QCOMPARE(day(2, "DateTimeCol"), QDateTime(QDate(1898, 1, 1), QTime(0, 0)));
        QCOMPARE(day(2, "DateCol"), QDateTime(QDate(1899, 1, 1), QTime(0, 0)));
        QCOMPARE(day(2, "TimeCol"), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        QCOMPARE(day(3, "DateTimeCol"), QDateTime(QDate(632, 1, 1), QTime(0, 0)));
        QCOMPARE(day(3, "TimeCol"), QDateTime(QDate(634, 1, 1), QTime(0, 0)));
        // Out of range reads are null, never a crash.
        QVERIFY(t.value(6, 0).isNull());
        QVERIFY(t.value(0, QStringLiteral("NoSuchColumn")).isNull());
    }

    // Access 97 catalogues hold Big5 bytes that the reader would take for
    // CP1252 unless told otherwise; the configuration may name another code
    // page. "分店" in Big5 is A4 C0 A9 B1.
    void jet3Charset_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("decoded");
        // With no key, no ini file, or a value of only blanks, the code page is CP950. A named one
        // is used as written.
        QTest::newRow("no key") << QStringLiteral("[PARAM]\nCustName=x\n") << QByteArray("CP950")
                                << QStringLiteral("分店");
        QTest::newRow("no file") << QString() << QByteArray("CP950") << QStringLiteral("分店");
        QTest::newRow("empty value") << QStringLiteral("[PARAM]\nJet3Charset= \n") << QByteArray("CP950")
                                     << QStringLiteral("分店");
        QTest::newRow("other code page") << QStringLiteral("[PARAM]\nJet3Charset=BIG5-HKSCS\n")
                                         << QByteArray("BIG5-HKSCS") << QStringLiteral("分店");
        QTest::newRow("western") << QStringLiteral("[PARAM]\nJet3Charset=CP1252\n") << QByteArray("CP1252")
                                 << QStringLiteral("¤À©±");
    }
    void jet3Charset()
    {
        QFETCH(QString, ini);
        QFETCH(QByteArray, charset);
        QFETCH(QString, decoded);
        if (!JetTable::available())
            QSKIP("built without mdbtools");
        TestInstall install;
        // A null ini means no file is written, which differs from writing an empty one.
        if (!ini.isNull())
            install.writeIni(ini);
        QCOMPARE(MsgDBJet3Charset(install.config), charset);
        QCOMPARE(JetTable::decodeJet3Text(QByteArray("\xA4\xC0\xA9\xB1", 4), charset), decoded);
    }

    // A code page iconv does not know is refused where it matters, and a
    // Jet 4 file (Unicode texts) does not look at it.
    void unknownJet3CharsetOnlyMattersForJet3()
    {
        if (!JetTable::available())
            QSKIP("built without mdbtools");
        // An unknown code page throws a Failure when Jet 3 text is decoded, but reading a Jet 4
        // file with it still gives "Hello".
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 JetTable::decodeJet3Text(QByteArray("abc"), QByteArray("NO-SUCH-CP")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb"), file));
        const JetTable t = JetTable::read(file, QStringLiteral("DateTest"), QByteArray("NO-SUCH-CP"));
        QCOMPARE(t.value(0, QStringLiteral("LongTextCol")).toString(), QStringLiteral("Hello"));
    }

    void jetTableFailures()
    {
        if (!JetTable::available())
            QSKIP("built without mdbtools");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb"), file));
        // A missing table, a missing file and 8192 bytes of 'x' each throw a Failure rather than
        // returning an empty table.
        QVERIFY_THROWS_EXCEPTION(Failure, JetTable::read(file, QStringLiteral("Msg")));
        QVERIFY_THROWS_EXCEPTION(
            Failure, JetTable::read(dir.filePath(QStringLiteral("none.mdb")), QStringLiteral("Msg")));
        QFile junk(dir.filePath(QStringLiteral("junk.mdb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(Failure, JetTable::read(junk.fileName(), QStringLiteral("Msg")));
    }

    // The catalogue is read in a child process: the same rows come back,
    // failures keep their number and text, and a reader that never ends is
    // stopped at the time limit.
    void isolatedReadGivesTheSameTableAndStopsAtItsLimit()
    {
        if (!JetTable::available())
            QSKIP("built without mdbtools");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb"), file));
        const JetTable direct = JetTable::read(file, QStringLiteral("DateTest"));
        // The child-process read must give the same name, columns and every row as the in-process
        // read.
        const JetTable apart = JetTable::readIsolated(file, QStringLiteral("DateTest"));
        QCOMPARE(apart.name(), direct.name());
        QCOMPARE(apart.columns(), direct.columns());
        QCOMPARE(apart.rowCount(), direct.rowCount());
        for (int r = 0; r < direct.rowCount(); ++r)
            QCOMPARE(apart.row(r), direct.row(r));

        // The child's failure must come back as a Failure whose description keeps the reader's own
        // text.
        try {
            JetTable::readIsolated(file, QStringLiteral("Msg"));
            QFAIL("no table Msg");
        } catch (const Failure &f) {
            QVERIFY2(f.description().contains(QStringLiteral("cannot find the input table")),
                     qPrintable(f.description()));
        }

        // Opening a FIFO blocks for ever: the reader is ended at its limit.
        const QString fifo = dir.filePath(QStringLiteral("fifo.mdb"));
        // Opening a FIFO for reading waits for a writer, which never comes. The 500 ms limit has
        // to end the read, and 10 s is the outer bound.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        QElapsedTimer timer;
        timer.start();
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 JetTable::readIsolated(fifo, QStringLiteral("Msg"),
                                                        QByteArrayLiteral("CP950"), JetReadLimits{500}));
        QVERIFY2(timer.elapsed() < 10000, "stopped at the limit");
    }

    // Damaged copies of a real Access file as catalogue: reported as a
    // failed catalogue within a short time, and the start goes on.
    void damagedJetCatalogueIsReportedQuickly_data()
    {
        // cutAt 0 means no cut: 4096×5 + 1234 = 21714 bytes and 4096×2 + 700 = 8892 bytes.
        // flipEvery 0 means no byte changes.
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<int>("flipEvery");
        QTest::newRow("cut in the middle of a page") << 4096 * 5 + 1234 << 0;
        QTest::newRow("cut inside the catalogue page") << 4096 * 2 + 700 << 0;
        QTest::newRow("bytes changed") << 0 << 61;
        QTest::newRow("bytes changed densely") << 0 << 13;
    }
    void damagedJetCatalogueIsReportedQuickly()
    {
        if (!JetTable::available())
            QSKIP("built without mdbtools");
        QFETCH(int, cutAt);
        QFETCH(int, flipEvery);
        TestInstall install;
        RecordingUi ui;
        QFile in(QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        if (cutAt > 0)
            bytes.truncate(cutAt);
        // XORs every 61st (or 13th) byte with 0x5A, from offset 4096 up to the file's end or
        // 4096×12 = 49152, whichever comes first; the first 4096 bytes stay as they are.
        for (qsizetype i = 4096; flipEvery > 0 && i < qMin<qsizetype>(bytes.size(), 4096 * 12);
             i += flipEvery)
            bytes[i] = char(bytes[i] ^ 0x5A);
        QFile out(install.binDir() + QStringLiteral("/IDMSG.MDB"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QElapsedTimer timer;
        timer.start();
        // The damaged file must fail to open within 10 s, show one box, and leave lookups empty.
        QVERIFY(!InitMsgDB(install.config));
        QVERIFY2(timer.elapsed() < 10000, "no hang");
        QCOMPARE(ui.shown.size(), 1);
        HOF_VERIFY_CONTAINS(ui.shown[0].text, QStringLiteral("處理程序: (InitMsgDB)"));
        QCOMPARE(LocalMsg(QStringLiteral("ProgStopRun")), QString());
    }

    // Damaged copies of the shared Access file that each sent mdbtools into
    // an endless walk, endless allocation or endless warnings, and cuts of
    // it at offsets over the whole file: through InitMsgDB each is a failed
    // catalogue within the reader's limit, nothing reaches standard error,
    // and the reader stays within its memory bound.
    void damagedJetFileIsAFailedCatalogue_data()
    {
        QTest::addColumn<qlonglong>("offset");
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("changed");
        // Both the targeted damages and the cuts across the file feed the same test body.
        addDamageRows(targetedJetDamages());
        addDamageRows(jetFileCuts());
    }
    void damagedJetFileIsAFailedCatalogue()
    {
        if (!JetTable::available())
            QSKIP("built without mdbtools");
        QFETCH(qlonglong, offset);
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, changed);
        QString error;
        // damagedJetFile applies the change to the shared file; any error text it sets fails the
        // row.
        const QByteArray bytes = damagedJetFile(damageFrom(offset, original, changed), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestInstall install;
        RecordingUi ui;
        writeFile(install.binDir() + QStringLiteral("/IDMSG.MDB"), bytes);
        const JetReadLimits limits;
        // Used only in the bound check below, which AddressSanitizer builds leave out.
        [[maybe_unused]] const qint64 ownMegabytes = residentMegabytes();
        QElapsedTimer timer;
        timer.start();
        bool opened = true;
        QByteArray stderrText;
        {
            // Scoped so that standard error is back before any check; a forked reader inherits
            // descriptor 2, so its writes are caught too.
            StderrCapture capture;
            opened = InitMsgDB(install.config, limits);
            stderrText = capture.text();
        }
        const qint64 ms = timer.elapsed();
        QVERIFY(!opened);
        // The failure may come up to 2000 ms after the time limit.
        QVERIFY2(ms < limits.timeMs + 2000, qPrintable(QString::number(ms)));
        QCOMPARE(stderrText, QByteArray());
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown[0].text.contains(QStringLiteral("處理程序: (InitMsgDB)")),
                 qPrintable(ui.shown[0].text));
        // The reader's memory counts the pages it shares with this process.
        const qint64 took = readerTookMegabytes(ui.shown[0].text);
        qInfo("reported in %lld ms; the reader took %lld MB", ms, took);
#if !defined(__SANITIZE_ADDRESS__)
        // Under AddressSanitizer the resident size also holds its shadow
        // memory and the quarantine of freed blocks, neither of which counts
        // against the reader's address-space limit: the bound is checked in
        // the normal build only.
        QVERIFY2(took <= ownMegabytes + limits.memoryBytes / (1024 * 1024) + 64,
                 qPrintable(QString::number(took) + QStringLiteral(" MB; ") + ui.shown[0].text));
#endif
        // The failed open leaves no catalogue for lookups.
        QCOMPARE(LocalMsg(QStringLiteral("ProgStopRun")), QString());
    }

    // A read that keeps allocating, given 48 MB, is stopped by that limit
    // (long before its time limit) and reported naming it and what the
    // reader took; the reader writes no core file even where this process
    // would.
    void memoryLimitStopsTheReader()
    {
        if (!JetTable::available())
            QSKIP("built without mdbtools");
        QString error;
        // The second targeted damage is taken by position, and its effect text is checked so a
        // reordered list fails here rather than testing another damage.
        const JetDamage grows = targetedJetDamages().at(1);
        QCOMPARE(grows.effect, QStringLiteral("memory grows without end"));
        const QByteArray bytes = damagedJetFile(grows, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestInstall install;
        RecordingUi ui;
        writeFile(install.binDir() + QStringLiteral("/IDMSG.MDB"), bytes);

        // The core limit is raised to its hard maximum so that this process would write a core
        // file. The working folder moves to the install root, where the check below looks for one.
        rlimit core{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
        const rlimit savedCore = core;
        core.rlim_cur = core.rlim_max;
        QCOMPARE(::setrlimit(RLIMIT_CORE, &core), 0);
        const QString oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(install.root()));
        // Restores the core limit and the working folder when the test leaves, including through a
        // failed check.
        auto restore = qScopeGuard([&] {
            ::setrlimit(RLIMIT_CORE, &savedCore);
            QDir::setCurrent(oldCwd);
        });

        QElapsedTimer timer;
        timer.start();
        // A 60000 ms time limit and 48 × 1024 × 1024 = 50331648 bytes of memory.
        QVERIFY(!InitMsgDB(install.config, JetReadLimits{60000, 48LL * 1024 * 1024}));
        const qint64 ms = timer.elapsed();
        // Far below the time limit: this test's own crash handler (which
        // would start a debugger) does not run in the reader.
        QVERIFY2(ms < 15000, qPrintable(QString::number(ms)));
        QCOMPARE(ui.shown.size(), 1);
        const QString text = ui.shown[0].text;
        QVERIFY2(text.contains(QStringLiteral("處理程序: (InitMsgDB)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("memory limit is 48 MB")), qPrintable(text));
        // The message must name the memory limit and not the time limit.
        QVERIFY2(!text.contains(QStringLiteral("longer than")), qPrintable(text));
        QVERIFY2(readerTookMegabytes(text) > 0, qPrintable(text));
        qInfo("%lld ms: %s", ms, qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        // No file starting with "core" may appear in the install root.
        QCOMPARE(QDir(install.root()).entryList({QStringLiteral("core*")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_DbMessageCatalogue)
#include "tst_dbmessagecatalogue.moc"
