// Libraries opened when a run first needs them: what a user reads when one
// is missing, and that the files the program names are the ones installed.
#include "foundation/Failure.h"
#include "foundation/SharedLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <dlfcn.h>

using namespace hof;

class tst_SharedLibrary : public QObject
{
    Q_OBJECT

private slots:
    void aMissingPieceIsNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("library not installed")
            << QStringLiteral("libhof-nowhere.so.7") << QStringLiteral("hof_open") << 48
            << QStringList{QStringLiteral("無法載入程式庫: libhof-nowhere.so.7")};
        QTest::newRow("entry point not in it")
            << QStringLiteral("libm.so.6") << QStringLiteral("hof_no_such_function") << 453
            << QStringList{QStringLiteral("程式庫 libm.so.6 中找不到 hof_no_such_function")};
    }
    void aMissingPieceIsNamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(int, number);
        QFETCH(QStringList, named);
        const QByteArray fileName = file.toUtf8();
        SharedLibrary library(fileName.constData());
        try {
            library.function<void()>(entry.toUtf8().constData());
            QFAIL("no failure");
        } catch (const Failure &f) {
            QCOMPARE(f.number(), number);
            for (const QString &text : named)
                QVERIFY2(f.description().contains(text), qPrintable(f.description()));
        }
    }

    void aLibraryInstalledLaterIsFound()
    {
        // A user who installs the missing package and tries again need not
        // start the program afresh.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("libhofmath.so")));
        SharedLibrary library(path.constData());
        QVERIFY_THROWS_EXCEPTION(Failure, library.function<double(double)>("cos"));
        Dl_info libm{};
        QVERIFY(dladdr(reinterpret_cast<void *>(static_cast<double (*)(double)>(&::cos)), &libm) &&
                libm.dli_fname);
        QVERIFY(QFile::copy(QFile::decodeName(libm.dli_fname), QFile::decodeName(path)));
        QCOMPARE(library.function<double(double)>("cos")(0.0), 1.0);
    }

    void theProgramsLibrariesOpen()
    {
        // The names come from the headers the program was built with; a
        // wrong one would only show when a user first writes an .xlsx.
        SharedLibrary pq(HOF_LIBPQ_LIBRARY);
        QVERIFY(pq.function<int()>("PQlibVersion")() >= 90000);
        SharedLibrary xlsx(HOF_XLSXWRITER_LIBRARY);
        QVERIFY(QByteArray(xlsx.function<const char *()>("lxw_version")()).contains('.'));
        SharedLibrary gsf(HOF_GSF_LIBRARY);
        QVERIFY(gsf.function<void()>("gsf_init") != nullptr);
    }
};

QTEST_GUILESS_MAIN(tst_SharedLibrary)
#include "tst_sharedlibrary.moc"
