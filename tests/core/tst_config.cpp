#include "foundation/Config.h"
#include "foundation/Globals.h"
#include "foundation/IniFile.h"
#include "foundation/TextCodec.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class tst_Config : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutConfigurationFile()
    {
        TestInstall install;
        RecordingUi ui;
        InitGlobal(QStringLiteral("IDPARAM.INI"));
        QCOMPARE(gsIniFile, install.binDir() + QStringLiteral("/../DAT/IDPARAM.INI"));
        QCOMPARE(gsLogFile, install.binDir() + QStringLiteral("/../LOG/HOF0318.LOG"));
        QCOMPARE(gsErrFile, install.binDir() + QStringLiteral("/../LOG/HOF0318.ERR"));
        QCOMPARE(gsCalendar, QStringLiteral("YYYY/MM/DD"));
        QCOMPARE(gsDateSep, QStringLiteral("/"));
        QCOMPARE(gsAmtFmt, QStringLiteral("#,##0"));
        QCOMPARE(gsCustName, QString());
        QCOMPARE(gsLogoFile, QString());
        QCOMPARE(gsPrintCheckLogo, QString());
        QCOMPARE(gsUserID, LogonName().left(20));
        QCOMPARE(gsDateQuote, QStringLiteral("'"));
        QCOMPARE(QDir::currentPath(), QDir(install.binDir()).canonicalPath());
        QVERIFY(ui.shown.isEmpty());
    }

    void valuesAndDerivations()
    {
        TestInstall install;
        RecordingUi ui;
        const QString longUser = QString(25, QLatin1Char('u'));
        install.writeIni(QStringLiteral("[Other]\nCustName=wrong\n"
                                        "[param]\n"
                                        "custname = 好吃餐廳 \n"
                                        "CorpName=\"好吃股份有限公司\"\n"
                                        "Calendar=\n"
                                        "DateSep=-\n"
                                        "LogoFile=logo.bmp\n"
                                        "PrintCheckLogo=logo.bmp\n"
                                        "DefUserID=") +
                         longUser +
                         QStringLiteral("\n"
                                        "AmtFmt=#,##0.00\n"));
        InitGlobal();
        QCOMPARE(gsCustName, QStringLiteral("好吃餐廳"));
        QCOMPARE(gsCorpName, QStringLiteral("好吃股份有限公司"));
        QCOMPARE(gsCalendar, QStringLiteral("YYYY/MM/DD")); // empty value: default
        QCOMPARE(gsDateSep, QStringLiteral("-"));
        QCOMPARE(gsLogoFile, QStringLiteral("logo.bmp"));
        QCOMPARE(gsPrintCheckLogo, install.binDir() + QStringLiteral("/../DAT/logo.bmp"));
        QCOMPARE(gsUserID, longUser); // a configured id is used whole
        QCOMPARE(gsAmtFmt, QStringLiteral("#,##0.00"));
    }

    void folderArgumentPutsEverythingThere()
    {
        TestInstall install;
        InitGlobal(QStringLiteral("X.INI"), install.root());
        QCOMPARE(gsIniFile, install.root() + QStringLiteral("/X.INI"));
        QCOMPARE(gsLogFile, install.root() + QStringLiteral("/HOF0318.LOG"));
        QCOMPARE(gsErrFile, install.root() + QStringLiteral("/HOF0318.ERR"));
    }

    void iniValueIsCutAt255Characters()
    {
        const QString text = QStringLiteral("[PARAM]\nCustName=") + QString(300, QLatin1Char('x'));
        QCOMPARE(IniFile::valueFromText(text, QStringLiteral("PARAM"), QStringLiteral("CustName")).size(),
                 255);
        const QString chinese = QStringLiteral("[PARAM]\nCustName=") + QString(300, QChar(0x5E97));
        QCOMPARE(IniFile::valueFromText(chinese, QStringLiteral("PARAM"), QStringLiteral("CUSTNAME")),
                 QString(255, QChar(0x5E97)));
    }

    void iniLookups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString ini = QStringLiteral("; comment\r\n[PARAM]\r\nA=1\r\nB = two words \r\n;C=3\r\n"
                                           "[EMPTY]\r\n[Next]\r\nA=9\r\n");
        QTest::newRow("plain") << ini << "PARAM"
                               << "A"
                               << "1";
        QTest::newRow("section case") << ini << "param"
                                      << "a"
                                      << "1";
        QTest::newRow("blanks trimmed") << ini << "PARAM"
                                        << "B"
                                        << "two words";
        QTest::newRow("commented key") << ini << "PARAM"
                                       << "C"
                                       << "";
        QTest::newRow("missing key") << ini << "PARAM"
                                     << "Z"
                                     << "";
        QTest::newRow("missing section") << ini << "NONE"
                                         << "A"
                                         << "";
        QTest::newRow("later section") << ini << "Next"
                                       << "A"
                                       << "9";
    }
    void iniLookups()
    {
        QFETCH(QString, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(IniFile::valueFromText(text, section, key), expected);
    }

    void big5FileIsRead()
    {
        TestInstall install;
        writeBytes(install.iniPath(), QByteArray("[PARAM]\r\nCustName=") +
                                          TextCodec::toBig5(QStringLiteral("台北總店")) + QByteArray("\r\n"));
        QCOMPARE(ReadIni(install.iniPath(), QStringLiteral("PARAM"), QStringLiteral("CustName")),
                 QStringLiteral("台北總店"));
        QCOMPARE(ReadIni(install.root() + QStringLiteral("/missing.ini"), QStringLiteral("PARAM"),
                         QStringLiteral("CustName")),
                 QString());
    }

    void logTrimmingAtTheBoundary()
    {
        TestInstall install;
        writeBytes(gsLogFile, QByteArray(kLogTrimSize, 'x'));     // exactly 1,024,000: stays
        writeBytes(gsErrFile, QByteArray(kLogTrimSize + 1, 'x')); // one byte more: deleted
        InitGlobal();
        QCOMPARE(QFileInfo(gsLogFile).size(), kLogTrimSize);
        QVERIFY(!QFile::exists(gsErrFile));
    }

    void chkFileExist()
    {
        TestInstall install;
        QVERIFY(!ChkFileExist(install.binDir()));
        QVERIFY(ChkFileExist(QCoreApplication::applicationFilePath()));
        QVERIFY(!ChkFileExist(QString()));
        QVERIFY(!ChkFileExist(install.root() + QStringLiteral("/nothing")));
    }
};

QTEST_GUILESS_MAIN(tst_Config)
#include "tst_config.moc"
