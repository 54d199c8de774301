// A password in any form of connection string the program accepts never
// reaches the screen, the logs, standard error or the trace when the
// connection fails, whichever way the string was passed; the drivers' own
// texts, which quote the host or the whole string, included.
#include "BatchInstall.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

struct Form
{
    const char *name;
    QString connect;
    QStringList secrets; // none of these may show anywhere
};

// Every form reaches a port where no server listens.
QList<Form> forms()
{
    return {
        {"ADO Password",
         QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=chain;User ID=hof;"
                        "Password=Ad0Secret"),
         {QStringLiteral("Ad0Secret")}},
        {"URL with user info in Data Source",
         QStringLiteral("Provider=PostgreSQL;Data Source=postgresql://hof:Ur1Secret@127.0.0.1:1/chain"),
         {QStringLiteral("Ur1Secret")}},
        {"URL with query parameters in Data Source",
         QStringLiteral("Provider=PostgreSQL;Data Source=postgresql://127.0.0.1:1/chain?user=hof&password="
                        "Qu3rySecret&sslmode=disable"),
         {QStringLiteral("Qu3rySecret")}},
        {"libpq key=value",
         QStringLiteral("host=127.0.0.1 port=1 dbname=chain user=hof password=L1bpqSecret"),
         {QStringLiteral("L1bpqSecret")}},
        {"libpq key=value quoted",
         QStringLiteral("host=127.0.0.1 port=1 dbname=chain password='Qu0ted Secret' user=hof"),
         {QStringLiteral("Qu0ted"), QStringLiteral("Secret'")}},
        {"ODBC PWD in braces",
         QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=chain;Uid=hof;"
                        "PWD={0dbcPart;0therPart}"),
         {QStringLiteral("0dbcPart"), QStringLiteral("0therPart")}},
    };
}

const QStringList kWays{QStringLiteral("--connect"), QStringLiteral("--connect-file"),
                        QStringLiteral("--connect-env")};

struct Case
{
    std::unique_ptr<BatchInstall> install;
    std::unique_ptr<QProcess> process;
    BatchInstall::Run run;
};

} // namespace

class tst_ConnectionSecrets : public QObject
{
    Q_OBJECT

    QTemporaryDir m_secretFiles; // outside every installation
    std::map<QString, Case> m_cases;

    static QString key(const QString &form, const QString &way) { return form + QLatin1Char('|') + way; }

private slots:
    // Each failing run waits through its connection retries: they all run
    // at once, each in an installation of its own.
    void initTestCase()
    {
        QVERIFY(m_secretFiles.isValid());
        int n = 0;
        for (const Form &form : forms()) {
            for (const QString &way : kWays) {
                Case &c = m_cases[key(QString::fromLatin1(form.name), way)];
                c.install = std::make_unique<BatchInstall>();
                QVERIFY2(c.install->error().isEmpty(), qPrintable(c.install->error()));
                QProcessEnvironment env = c.install->environment();
                env.insert(QStringLiteral("HOF_SQL_TRACE"), c.install->root() + QStringLiteral("/trace.txt"));
                QStringList args{way};
                if (way == QLatin1String("--connect")) {
                    args << form.connect;
                } else if (way == QLatin1String("--connect-file")) {
                    const QString file = m_secretFiles.filePath(QStringLiteral("connect%1").arg(++n));
                    QFile f(file);
                    QVERIFY(f.open(QIODevice::WriteOnly));
                    f.write(form.connect.toUtf8() + '\n');
                    f.close();
                    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
                    args << file;
                } else {
                    env.insert(QStringLiteral("HOF_CHAIN"), form.connect);
                    args << QStringLiteral("HOF_CHAIN");
                }
                c.process = std::make_unique<QProcess>();
                c.install->start(*c.process, c.install->reportArgs(args), env);
            }
        }
        for (auto &[name, c] : m_cases)
            c.run = BatchInstall::finish(*c.process, 120000);
    }

    void noSecretAnywhere_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("secrets");
        for (const Form &form : forms()) {
            for (const QString &way : kWays)
                QTest::addRow("%s, %s", form.name, qPrintable(way))
                    << QString::fromLatin1(form.name) << way << form.secrets;
        }
    }
    void noSecretAnywhere()
    {
        QFETCH(QString, form);
        QFETCH(QString, way);
        QFETCH(QStringList, secrets);
        const Case &c = m_cases.at(key(form, way));
        QVERIFY2(c.run.finished, "the run ended");
        QVERIFY2(c.run.exitCode == 1,
                 qPrintable(QStringLiteral("exit %1: %2").arg(c.run.exitCode).arg(c.run.err)));
        // The connection failed, and said so on the screen (standard error).
        QVERIFY2(c.run.err.contains(QStringLiteral("連線失敗!")), qPrintable(c.run.err));
        QMap<QString, QByteArray> written = BatchInstall::filesUnder({c.install->root()});
        written.insert(QStringLiteral("standard output"), c.run.out.toUtf8());
        written.insert(QStringLiteral("standard error"), c.run.err.toUtf8());
        // The failure was recorded where the secrets are looked for.
        QVERIFY2(written.value(c.install->errorLog()).contains("ConnectADO"), "an error record was written");
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            for (const QString &secret : secrets) {
                const qsizetype at = it.value().indexOf(secret.toUtf8());
                QVERIFY2(at < 0,
                         qPrintable(
                             QStringLiteral("%1 shows %2: %3")
                                 .arg(it.key(), secret,
                                      QString::fromUtf8(it.value().mid(qMax<qsizetype>(0, at - 120), 240)))));
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_ConnectionSecrets)
#include "tst_connectionsecrets.moc"
