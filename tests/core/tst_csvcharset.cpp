// The CSV export's character set as its recipients read the file: the
// default (the locale's, UTF-8 here, with one byte-order mark) in Calc's
// default import and python's utf-8-sig reader, Big5 through iconv, the
// mark exactly once also over an old file, characters the set lacks as "?"
// with the notice, and an unknown name as the export's failure.

#include "foundation/CsvCharset.h"
#include "foundation/GridCsv.h"
#include "foundation/GridModel.h"
#include "foundation/TextCodec.h"
#include "output/PreparedReport.h"
#include "output/ReportExport.h"

#include "CsvReaders.h"
#include "RecordingUi.h"
#include "TestEnv.h"
#include "XlsxReaders.h"

#include <QFile>
#include <QtTest>

using namespace hof;
using hof::test::CsvReaders;
using hof::test::RecordingUi;
using hof::test::TestInstall;
using hof::test::XlsxReaders;

namespace {

const QByteArray kMark("\xEF\xBB\xBF");

// Report lines as a builder adds them: Chinese titles, a store list with
// commas, quotes, blanks kept in the CSV, figures.
QList<QStringList> reportLines()
{
    return {{QStringLiteral("分店進銷存日報表")},
            {QStringLiteral("分店：S01,S02")},
            {QStringLiteral("盤點日期：2024/03/05")},
            {QStringLiteral("項目名稱"), QStringLiteral("上期"), QStringLiteral("金額")},
            {QStringLiteral(" 滷肉飯 "), QStringLiteral("3"), QStringLiteral("105")},
            {QStringLiteral("O'Neil \"特餐\""), QStringLiteral("1.5"), QStringLiteral("-0.5")},
            {QStringLiteral("合計"), QStringLiteral("4.5"), QStringLiteral("104.5")}};
}

void fill(PreparedReport &preview, const QList<QStringList> &lines)
{
    preview.ResetPage(3);
    for (const QStringList &line : lines)
        preview.fgList().addRow(line);
}

QList<QStringList> padded(const QList<QStringList> &lines, int k)
{
    QList<QStringList> rows;
    for (QStringList line : lines) {
        while (line.size() < k)
            line.append(QString());
        rows.append(line);
    }
    return rows;
}

} // namespace

class TstCsvCharset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writtenInTheNamedSet_data();
    void writtenInTheNamedSet();
    void markOnceAlsoOverAnOldFile();
    void calcReadsTheDefaultFile();
    void lackingCharactersBecomeQuestionMarks();
    void unknownNameIsTheExportsFailure_data();
    void unknownNameIsTheExportsFailure();
};

void TstCsvCharset::initTestCase()
{
    // ctest runs every test under C.UTF-8: the default is UTF-8 with a mark.
    QCOMPARE(TextCodec::localeCharset(), QByteArray("UTF-8"));
}

void TstCsvCharset::writtenInTheNamedSet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("readAs"); // iconv name that must read the file back
    QTest::addColumn<bool>("mark");
    QTest::newRow("unset: the locale's UTF-8, marked") << QString() << QByteArray("UTF-8") << true;
    QTest::newRow("UTF-8: no mark") << QStringLiteral("UTF-8") << QByteArray("UTF-8") << false;
    QTest::newRow("utf-8-bom, any case") << QStringLiteral("utf-8-bom") << QByteArray("UTF-8") << true;
    QTest::newRow("BIG5") << QStringLiteral("BIG5") << QByteArray("BIG5") << false;
    QTest::newRow("CP950 with blanks around") << QStringLiteral(" CP950 ") << QByteArray("CP950") << false;
    QTest::newRow("an iconv name: GB18030") << QStringLiteral("GB18030") << QByteArray("GB18030") << false;
}

void TstCsvCharset::writtenInTheNamedSet()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, readAs);
    QFETCH(bool, mark);
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    fill(preview, reportLines());
    const QString file = install.root() + QStringLiteral("/日報.csv");
    QVERIFY(ReportExport::cmdSaveDoc(preview, file, name));
    QCOMPARE(ui.shown.size(), 0);

    const QByteArray bytes = TestInstall::readFile(file);
    QCOMPARE(bytes.startsWith(kMark), mark);
    QString error;
    QString text = CsvReaders::iconvText(file, readAs, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // iconv drops a leading mark itself.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QCOMPARE(text, GridCsv::text(preview.fgList()));
    if (readAs == "UTF-8") {
        // What a recipient's script reads, mark or not.
        const QList<QStringList> rows = CsvReaders::pythonUtf8Sig(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows, padded(reportLines(), 3));
    } else {
        // Not UTF-8 at all: the Chinese is in the named set's bytes.
        QVERIFY2(!QString::fromUtf8(bytes).contains(QStringLiteral("分店")),
                 bytes.left(40).toHex().constData());
    }
}

void TstCsvCharset::markOnceAlsoOverAnOldFile()
{
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    fill(preview, reportLines());
    const QString file = install.root() + QStringLiteral("/日報.csv");
    // An old export, marked already, and a new one over it, twice.
    for (int i = 0; i < 3; ++i)
        QVERIFY(ReportExport::cmdSaveDoc(preview, file));
    const QByteArray bytes = TestInstall::readFile(file);
    QCOMPARE(bytes.left(3), kMark);
    QCOMPARE(bytes.count(kMark), 1);
    QCOMPARE(bytes.size(), kMark.size() + GridCsv::text(preview.fgList()).toUtf8().size());
    QString error;
    const QList<QStringList> rows = CsvReaders::pythonUtf8Sig(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.value(0).value(0), QStringLiteral("分店進銷存日報表"));
}

void TstCsvCharset::calcReadsTheDefaultFile()
{
    if (!XlsxReaders::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed");
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    fill(preview, reportLines());
    const QString file = install.root() + QStringLiteral("/日報.csv");
    QVERIFY(ReportExport::cmdSaveDoc(preview, file));
    QString error;
    // Calc reading the file as UTF-8, which its import dialog detects from
    // the mark (headless, Calc 7.4 reads every CSV as Windows-1252, mark or
    // not, whatever the locale): the mark is no character of the first cell,
    // and the figures come back as Calc shows them.
    const QList<QStringList> rows = XlsxReaders::libreOffice(file, &error, QStringLiteral("CSV:44,34,76"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), reportLines().size());
    QCOMPARE(rows.value(0), QStringList{QStringLiteral("分店進銷存日報表")});
    QCOMPARE(rows.value(1), QStringList{QStringLiteral("分店：S01,S02")});
    QCOMPARE(rows.value(3),
             (QStringList{QStringLiteral("項目名稱"), QStringLiteral("上期"), QStringLiteral("金額")}));
    QCOMPARE(rows.value(6),
             (QStringList{QStringLiteral("合計"), QStringLiteral("4.5"), QStringLiteral("104.5")}));
}

void TstCsvCharset::lackingCharactersBecomeQuestionMarks()
{
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    fill(preview, {{QStringLiteral("牛肉麵🍜"), QStringLiteral("😀"), QStringLiteral("紅茶")}});
    const QString file = install.root() + QStringLiteral("/日報.csv");
    QVERIFY(ReportExport::cmdSaveDoc(preview, file, QStringLiteral("BIG5")));
    QString error;
    QCOMPARE(CsvReaders::iconvText(file, "BIG5", &error), QStringLiteral("牛肉麵?,?,紅茶\r\n"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].text,
             QStringLiteral("已存檔 %1, 但有 2 個字元無法以 BIG5 編碼表示, 已換成 \"?\"。").arg(file));

    // UTF-8 holds every character: no notice.
    ui.clear();
    QVERIFY(ReportExport::cmdSaveDoc(preview, file));
    QCOMPARE(ui.shown.size(), 0);
    QCOMPARE(TestInstall::readFile(file), kMark + QStringLiteral("牛肉麵🍜,😀,紅茶\r\n").toUtf8());
}

void TstCsvCharset::unknownNameIsTheExportsFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("made up") << QStringLiteral("BIG5X");
    QTest::newRow("punctuation only") << QStringLiteral("-?-");
    QTest::newRow("UTF-8 with a mark misspelt") << QStringLiteral("UTF-8-BOMB");
    QTest::newRow("not Latin") << QStringLiteral("大五碼");
}

void TstCsvCharset::unknownNameIsTheExportsFailure()
{
    QFETCH(QString, name);
    QVERIFY(!CsvCharset::known(name));
    TestInstall install;
    RecordingUi ui;
    PreparedReport preview;
    fill(preview, reportLines());
    const QString file = install.root() + QStringLiteral("/日報.csv");
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(!ReportExport::cmdSaveDoc(preview, file, name));
    QCOMPARE(ui.shown.size(), 1);
    QVERIFY2(ui.shown[0].text.contains(QStringLiteral("frmPrint_cmdSaveDoc_Click")),
             qPrintable(ui.shown[0].text));
    QVERIFY2(ui.shown[0].text.contains(QLatin1Char('"') + name + QLatin1Char('"')),
             qPrintable(ui.shown[0].text));
    QCOMPARE(TestInstall::readFile(file), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TstCsvCharset)
#include "tst_csvcharset.moc"
