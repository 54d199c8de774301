// Long texts in an .xls workbook: the string table continues a text in the
// next record only between characters, so that readers that decode each
// record's part on its own (xlrd) read emoji and CJK texts whole.
#include "foundation/GridModel.h"
#include "output/PreparedReport.h"
#include "output/ReportExport.h"

#include "RecordingUi.h"
#include "TestEnv.h"
#include "XlsxReaders.h"

#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

const QString kNoodles = QString::fromUcs4(U"\U0001F35C"); // a surrogate pair
const QChar kCjk(0x725B);                                  // 牛, one unit

struct LongText
{
    QString name;
    QString text;
};

// Texts of 8,000 to 32,767 UTF-16 units. The prefix cells before each
// shift where the text starts in the string table's records by one byte
// each, so that the records' ends fall at every offset within a character.
QList<LongText> longTexts()
{
    QList<LongText> texts;
    const auto repeat = [](const QString &unit, int n) {
        QString s;
        s.reserve(unit.size() * n);
        for (int i = 0; i < n; ++i)
            s += unit;
        return s;
    };
    QString mixed;
    for (int i = 0; i < 3000; ++i)
        mixed += (i % 7 == 0 ? QString(kCjk) : kNoodles) + QLatin1Char(i % 11 == 0 ? 'a' : 'b');
    for (int shift = 0; shift < 4; ++shift) {
        const QString tag = QString::number(shift);
        texts.append(
            {QStringLiteral("16,383 emoji + 1 (32,767 units), shift ") + tag, repeat(kNoodles, 16383) + tag});
        texts.append(
            {QStringLiteral("4,000 emoji (8,001 units), shift ") + tag, repeat(kNoodles, 4000) + tag});
        texts.append({QStringLiteral("CJK then emoji (odd start), shift ") + tag,
                      QString(kCjk) + repeat(kNoodles, 8191) + tag});
        texts.append({QStringLiteral("32,767 CJK units, shift ") + tag, QString(32766, kCjk) + tag});
        texts.append({QStringLiteral("emoji, CJK and Latin mixed, shift ") + tag, mixed + tag});
    }
    return texts;
}

QString prefix(int row)
{
    return QString(row % 4 + 1, QLatin1Char('p')) + QString::number(row);
}

} // namespace

class tst_XlsLongTexts : public QObject
{
    Q_OBJECT

    TestInstall m_install;
    QString m_file;
    QList<QStringList> m_xlrd; // the sheet's rows as read, the column names first
    QList<QStringList> m_libreOffice;
    QString m_xlrdError;
    QString m_libreOfficeError;

private slots:
    void initTestCase()
    {
        RecordingUi ui;
        PreparedReport preview;
        preview.ResetPage(2);
        const QList<LongText> texts = longTexts();
        for (int r = 0; r < texts.size(); ++r)
            preview.fgList().addRow({prefix(r), texts[r].text});
        m_file = m_install.root() + QStringLiteral("/long.xls");
        QVERIFY(ReportExport::cmdSaveXLS(preview, m_file, m_install.config.gsAppPath));
        QVERIFY2(ui.shown.isEmpty(), qPrintable(ui.shown.value(0).text));
        m_xlrd = XlsxReaders::xlrd(m_file, nullptr, &m_xlrdError).value(QStringLiteral("REPORT"));
        if (XlsxReaders::haveLibreOffice())
            m_libreOffice = XlsxReaders::libreOffice(m_file, &m_libreOfficeError);
    }

    void readersReadEveryTextWhole_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        const QList<LongText> texts = longTexts();
        for (int r = 0; r < texts.size(); ++r)
            QTest::newRow(qPrintable(texts[r].name)) << r << texts[r].text;
    }
    void readersReadEveryTextWhole()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QVERIFY2(m_xlrdError.isEmpty(), qPrintable(m_xlrdError.right(600)));
        // Row 0 holds the column names.
        const QStringList got = m_xlrd.value(row + 1);
        QCOMPARE(got.value(0), prefix(row));
        QCOMPARE(got.value(1).size(), text.size());
        QVERIFY2(got.value(1) == text, "xlrd reads the text as written");
        if (!XlsxReaders::haveLibreOffice())
            QSKIP("LibreOffice (soffice) is not installed");
        QVERIFY2(m_libreOfficeError.isEmpty(), qPrintable(m_libreOfficeError));
        const QStringList shown = m_libreOffice.value(row + 1);
        QCOMPARE(shown.value(0), prefix(row));
        QCOMPARE(shown.value(1).size(), text.size());
        QVERIFY2(shown.value(1) == text, "LibreOffice reads the text as written");
    }
};

QTEST_GUILESS_MAIN(tst_XlsLongTexts)
#include "tst_xlslongtexts.moc"
