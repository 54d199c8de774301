// The workbook's pool of distinct texts: each text kept once, in the form
// the shared string table holds it, its number stable while the pool grows.

#include "output/BiffTextPool.h"

#include <QtTest>

using namespace hof;

class TstBiffTextPool : public QObject
{
    Q_OBJECT
private slots:
    void encoding_data();
    void encoding();
    void numbersStayWhileThePoolGrows();
};

void TstBiffTextPool::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ASCII") << QStringLiteral("A1") << QByteArray::fromHex("0200004131");
    // U+00FF is the last character a Latin-1 byte holds.
    QTest::newRow("Latin-1 letters") << QStringLiteral("é\u00FF") << QByteArray::fromHex("020000e9ff");
    QTest::newRow("first character past Latin-1")
        << QStringLiteral("\u0100") << QByteArray::fromHex("0100010001");
    QTest::newRow("Chinese") << QStringLiteral("滷肉") << QByteArray::fromHex("020001f76e8980");
    // One wide character makes every character of the text wide.
    QTest::newRow("mixed") << QStringLiteral("A滷") << QByteArray::fromHex("0200014100f76e");
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600") << QByteArray::fromHex("0200013dd800de");
}

void TstBiffTextPool::encoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    BiffTextPool pool;
    QCOMPARE(pool.add(QString()), quint32(0));
    QCOMPARE(pool.add(text), quint32(1));
    QCOMPARE(pool.add(QString(text)), quint32(1));
    QCOMPARE(pool.count(), qsizetype(1));
    QCOMPARE(QByteArray(pool.at(0), pool.sizeAt(0)), expected);
    QCOMPARE(pool.bytes(), expected);
}

void TstBiffTextPool::numbersStayWhileThePoolGrows()
{
    // Far more texts than the first table's slots (outgrown several times,
    // then made large at once by reserve), among them texts of the
    // same encoded size that differ only in their head (two narrow
    // characters against one wide one) and texts that begin other texts.
    QStringList texts;
    for (int i = 0; i < 60000; ++i) {
        texts.append(QString::number(i));
        texts.append(QStringLiteral("分店%1").arg(i));
        texts.append(QString(QChar(char16_t(0x4E00 + i % 0x5000))) + QChar(char16_t(0x100 + i % 0x100)));
    }
    texts.append(QStringLiteral("ab"));
    texts.append(QStringLiteral("中"));
    texts.removeDuplicates();

    BiffTextPool pool;
    std::vector<quint32> first;
    for (const QString &t : texts) {
        // Room asked for halfway: the texts already in are placed anew.
        if (first.size() == size_t(texts.size() / 2))
            pool.reserve(texts.size(), 0);
        first.push_back(pool.add(t));
    }
    QCOMPARE(pool.count(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QCOMPARE(first[size_t(i)], quint32(i + 1)); // numbered in the order first added
        QCOMPARE(pool.add(texts[i]), first[size_t(i)]);
    }
    QCOMPARE(pool.count(), texts.size());
    // Texts taken back after a look-up leave nothing behind.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < pool.count(); ++i)
        bytes += pool.sizeAt(i);
    QCOMPARE(pool.bytes().size(), bytes);
}

QTEST_GUILESS_MAIN(TstBiffTextPool)
#include "tst_bifftextpool.moc"
