// The batch command line as its option table declares it: parsing, the
// rules between options, --help, and what a usage message may repeat.
#include "application/BatchOptionTable.h"
#include "application/BatchOptions.h"
#include "reports/ReportKind.h"

#include "ContainsCheck.h"

#include <QtTest>

using namespace hof;

// Parsing and help text are checked against BatchOptionTable directly, in-process, without
// starting a run.
class tst_BatchOptions : public QObject
{
    Q_OBJECT

private:
    // The program name and a single-day report are put before the row's arguments. A row adding
    // --batch again therefore meets the given-only-once rule.
    static QStringList command(const QStringList &args)
    {
        return QStringList{QStringLiteral("HOF0318"), QStringLiteral("--batch"),
                           QStringLiteral("single-day")} +
               args;
    }

private slots:
    // Every option of the table is in --help, with its value name, in the
    // help column; every option in --help is one the parser takes.
    void helpListsTheTable()
    {
        const QString help = BatchOptions::helpText(QStringLiteral("HOF0318"));
        for (const BatchOption &option : BatchOptionTable::options()) {
            if (option.help.isEmpty())
                continue; // --batch, in the usage line
            // Each help entry starts on a new line after two spaces. An option that takes a value
            // shows its value name after one space.
            QString head = QStringLiteral("\n  ") + option.name;
            if (!option.isFlag())
                head += QLatin1Char(' ') + option.valueName;
            HOF_VERIFY_CONTAINS(help, head);
            // Only the first line of a multi-line help text is looked for.
            HOF_VERIFY_CONTAINS(help, option.help.split(QLatin1Char('\n')).first());
        }
        // This is the reverse check: every line starting with two spaces and a double dash must
        // name an option the table knows.
        const QRegularExpression line(QStringLiteral("^  (--[a-z-]+)"), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(help); it.hasNext();) {
            const QString name = it.next().captured(1);
            QVERIFY2(BatchOptionTable::find(name), qPrintable(name));
        }
        // The help column: a short name is padded to it, a long one has a
        // line of its own.
        HOF_VERIFY_CONTAINS(help,
                            QStringLiteral("\n  --connect-file FILE read that connection string from FILE"));
        // This name and value pair is longer than the column. Its help starts on the next line,
        // indented to the column.
        HOF_VERIFY_CONTAINS(help,
                            QStringLiteral("\n  --basis amount|quantity\n                      basis of"));
        HOF_VERIFY_CONTAINS(help, QStringLiteral("\n  --help              show this text\n"));
        HOF_VERIFY_CONTAINS(
            help, QStringLiteral("Unattended runs (no menu program; all three or none):\n  --user ID"));
    }

    // The secrets blanked before the libraries start are options of the
    // table that take a value.
    void secretOptionsAreTableOptions()
    {
        // Each name in kSecretOptions must be a table option that takes a value.
        for (const char *name : kSecretOptions) {
            const BatchOption *option = BatchOptionTable::find(QString::fromLatin1(name));
            QVERIFY2(option && !option->isFlag(), name);
        }
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString all = QStringLiteral("all");
        // A repeated flag is accepted. A repeated value option is refused whether it uses the
        // joined or the separate form.
        QTest::newRow("flags twice") << command({QStringLiteral("--print-detail"),
                                                 QStringLiteral("--print-detail")})
                                     << QString();
        QTest::newRow("value twice") << command({QStringLiteral("--csv=a"), QStringLiteral("--csv"),
                                                 QStringLiteral("b")})
                                     << QStringLiteral("--csv is given more than once");
        QTest::newRow("report twice") << command({QStringLiteral("--batch"), QStringLiteral("store-period")})
                                      << QStringLiteral("--batch is given more than once");
        QTest::newRow("value missing")
            << command({QStringLiteral("--stores")}) << QStringLiteral("--stores needs a value");
        // A flag written with an equals sign is an unknown option, and the message quotes the
        // whole argument.
        QTest::newRow("flag with a value") << command({QStringLiteral("--print-select=yes")})
                                           << QStringLiteral("unknown option: --print-select=yes");
        // For an unknown option, the message stops at the equals sign. The value text never
        // appears in it.
        QTest::newRow("unknown with a secret") << command({QStringLiteral("--conect=Password=Sec9ret")})
                                               << QStringLiteral("unknown option: --conect");
        QTest::newRow("single dash") << command({QStringLiteral("-csv")})
                                     << QStringLiteral("unknown option: -csv");
        QTest::newRow("no report") << QStringList{QStringLiteral("HOF0318"), QStringLiteral("--stores"), all}
                                   << QStringLiteral("--batch REPORT is required (single-day, store-period, "
                                                     "gross-profit, production-usage or distribution-usage)");
        // Even an empty --connect= counts as given, so it clashes with the file form.
        QTest::newRow("connect and its file")
            << command({QStringLiteral("--connect="), QStringLiteral("--connect-file"), QStringLiteral("f")})
            << QStringLiteral("--connect, --connect-file and --connect-env exclude each other");
        QTest::newRow("menu and its file")
            << command({QStringLiteral("--user"), QStringLiteral("u"), QStringLiteral("--group"),
                        QStringLiteral("g"), QStringLiteral("--menu-connect"), QStringLiteral("m"),
                        QStringLiteral("--menu-connect-file"), QStringLiteral("f")})
            << QStringLiteral("--menu-connect and --menu-connect-file exclude each other");
        QTest::newRow("group alone") << command({QStringLiteral("--group"), QStringLiteral("g")})
                                     << QStringLiteral(
                                            "--user, --group and --menu-connect (or --menu-connect-file) "
                                            "go together");
        // The menu file stands in for --menu-connect to complete the three unattended options.
        QTest::newRow("identity with the menu file")
            << command({QStringLiteral("--user"), QStringLiteral("u"), QStringLiteral("--group"),
                        QStringLiteral("g"), QStringLiteral("--menu-connect-file"), QStringLiteral("f")})
            << QString();
        QTest::newRow("blank user") << command({QStringLiteral("--user= ")})
                                    << QStringLiteral("--user needs a user id");
        // One second above the stated upper limit is refused.
        QTest::newRow("timeout too long")
            << command({QStringLiteral("--timeout"), QStringLiteral("604801")})
            << QStringLiteral("--timeout takes a whole number of seconds from 1 to 604800");
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QString error;
        bool help = false;
        // On refusal the result is empty and error holds the message. help stays false because no
        // row asks for --help.
        const std::optional<BatchOptions> o = BatchOptions::parse(args, &error, &help);
        QVERIFY(!help);
        if (message.isEmpty()) {
            QVERIFY2(o.has_value(), qPrintable(error));
            return;
        }
        QVERIFY2(!o.has_value(), qPrintable(args.join(QLatin1Char(' '))));
        QCOMPARE(error, message);
    }

    // What the table's options set, read back.
    void optionsSetTheirFields()
    {
        QString error;
        bool help = false;
        const std::optional<BatchOptions> o = BatchOptions::parse(
            command({QStringLiteral("--begin=2026/12/01"), QStringLiteral("--stores"),
                     QStringLiteral(" S1, ,S2"), QStringLiteral("--types"), QStringLiteral("ALL"),
                     QStringLiteral("--basis"), QStringLiteral("quantity"), QStringLiteral("--connect-env"),
                     QStringLiteral("HOFC"), QStringLiteral("--timeout"), QStringLiteral("30"),
                     QStringLiteral("--xlsx"), QStringLiteral("a.xlsx")}),
            &error, &help);
        QVERIFY2(o.has_value(), qPrintable(error));
        QCOMPARE(o->report, findReportKind(QStringLiteral("single-day")));
        QCOMPARE(o->beginText.value_or(QString()), QStringLiteral("2026/12/01"));
        QVERIFY(!o->endText.has_value());
        // Entries are trimmed and blank ones dropped, so " S1, ,S2" gives S1 and S2.
        QCOMPARE(o->stores, (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
        QVERIFY(!o->allStores);
        // Upper-case ALL still sets allTypes.
        QVERIFY(o->allTypes);
        // byAmount is set, and false for quantity. It stays empty only when --basis is not given.
        QVERIFY(o->byAmount.has_value());
        QVERIFY(!*o->byAmount);
        QCOMPARE(o->connectEnv, QStringLiteral("HOFC"));
        QCOMPARE(o->timeoutSeconds, 30);
        QCOMPARE(o->xlsxFile, QStringLiteral("a.xlsx"));
    }
};

QTEST_GUILESS_MAIN(tst_BatchOptions)
#include "tst_batchoptions.moc"
