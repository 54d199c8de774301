/*
 * Pins the exact SQL text that MaterialUsageReport builds for production and distribution
 * quantities and for a material's usage rows. It also pins the fixed caption and column format
 * strings of that report, and how BatchOptions parses the report's command line. The quantity
 * statements are built with the SQL Server dialect from TestDialect and compared whole, double
 * spaces included, so any change in spacing or quoting fails. Each BatchOptions case puts a
 * program name in front of its arguments before parsing. The error cases check the exact message
 * and that the help text names every report and option.
 */
#include "application/BatchOptions.h"
#include "reports/MaterialUsageReport.h"
#include "reports/ReportKind.h"

#include "TestDialect.h"

#include <QtTest>

using namespace hof;

// The material usage statements as the chain database receives them, blank
// for blank, with outside text quoted.
class tst_MaterialStatements : public QObject
{
    Q_OBJECT
private slots:
    // The send column picks the builder. False gives the production statement over ProdRPT
    // filtered on ProdDate; true gives the distribution statement over ProdPlan filtered on
    // orderDate. With begin "2024/03/04" and end "2024/03/05", both bounds get 00:00:00 and both
    // comparisons are inclusive.
    void quantities_data()
    {
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        QTest::newRow("production")
            << false << QStringLiteral("牛肉麵")
            << QStringLiteral("select sum(Qty) as ProdQty  From ProdRPT  where ItemName = '牛肉麵'  "
                              " And ProdDate >= '2024/03/04 00:00:00'   And ProdDate <= "
                              "'2024/03/05 00:00:00'");
        QTest::newRow("distribution")
            << true << QStringLiteral("牛肉麵")
            << QStringLiteral("select sum(Qty) as ProdQty  From ProdPlan  where ItemName = "
                              "'牛肉麵'   And orderDate >= '2024/03/04 00:00:00'   And "
                              "orderDate <= '2024/03/05 00:00:00'");
        // Each single quote in the item is doubled, so the whole name stays one string literal,
        // semicolon and comment marker included: O'Neil'; becomes 'O''Neil'';.
        QTest::newRow("quote in the name")
            << false << QStringLiteral("O'Neil'; drop table ProdRPT --")
            << QStringLiteral(
                   "select sum(Qty) as ProdQty  From ProdRPT  where ItemName = 'O''Neil''; drop table "
                   "ProdRPT --'   And ProdDate >= '2024/03/04 00:00:00'   And ProdDate <= "
                   "'2024/03/05 00:00:00'");
    }
    void quantities()
    {
        QFETCH(bool, send);
        QFETCH(QString, item);
        QFETCH(QString, expected);
        // The dates are given as year/month/day text with no time; the builders append 00:00:00 to
        // each.
        const QString b = QStringLiteral("2024/03/04"), e = QStringLiteral("2024/03/05");
        QCOMPARE(send ? MaterialUsageReport::sendQtySql(test::sqlServerDialect(), b, e, item)
                      : MaterialUsageReport::prodQtySql(test::sqlServerDialect(), b, e, item),
                 expected);
    }

    // usageSql takes no dialect and no dates. Only ItemName and UQty1 come from MATUSAGE; ProdQty
    // and ItemUseQty are empty string literals in the select list.
    void usage_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("麵粉")
                               << QStringLiteral(
                                      "select ItemName, UQty1, '' as ProdQty, '' as ItemUseQty  From "
                                      "MATUSAGE  where MatName = '麵粉' Order By ItemName ");
        QTest::newRow("quote") << QStringLiteral("Baker's")
                               << QStringLiteral(
                                      "select ItemName, UQty1, '' as ProdQty, '' as ItemUseQty  From "
                                      "MATUSAGE  where MatName = 'Baker''s' Order By ItemName ");
    }
    void usage()
    {
        QFETCH(QString, material);
        QFETCH(QString, expected);
        QCOMPARE(MaterialUsageReport::usageSql(material), expected);
    }

    // The caption and the two format strings are compared verbatim, so changing any column's
    // prefix, number, separator or closing semicolon fails here.
    void layout()
    {
        QCOMPARE(MaterialUsageReport::captionLine(), QStringLiteral("物料(編號)|單位|總用量;"));
        QCOMPARE(MaterialUsageReport::tableFormat(), QStringLiteral("2500|>700|>1100;"));
        QCOMPARE(MaterialUsageReport::detailFormat(), QStringLiteral(">3200|<1100;"));
    }

    // The columns after args are the expected parsed fields: the report's batch name, the
    // all-materials flag, the material list, and the two print flags.
    void batchOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("materials");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("detail");
        QTest::newRow("production, defaults")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("production-usage")}
            << QStringLiteral("production-usage") << false << QStringList() << false << false;
        // Options may come in any order, --batch may carry its value after =, and ALL in capitals
        // selects every material while the material list stays empty.
        QTest::newRow("distribution, every material, both flags")
            << QStringList{QStringLiteral("--batch=distribution-usage"), QStringLiteral("--print-detail"),
                           QStringLiteral("--materials"), QStringLiteral("ALL"),
                           QStringLiteral("--print-select")}
            << QStringLiteral("distribution-usage") << true << QStringList() << true << true;
        // The --materials value is split on commas, each entry trimmed, and empty entries dropped:
        // " M01, ,M04 " gives M01 and M04.
        QTest::newRow("material numbers")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("production-usage"),
                           QStringLiteral("--materials= M01, ,M04 ")}
            << QStringLiteral("production-usage") << false
            << QStringList{QStringLiteral("M01"), QStringLiteral("M04")} << false << false;
    }
    void batchOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, report);
        QFETCH(bool, all);
        QFETCH(QStringList, materials);
        QFETCH(bool, select);
        QFETCH(bool, detail);
        QString error;
        bool help = false;
        // The list starts with a program name, as a real argument vector does. The help flag is
        // passed in but not checked here.
        const std::optional<BatchOptions> o =
            BatchOptions::parse(QStringList{QStringLiteral("HOF0318")} + args, &error, &help);
        QVERIFY2(o.has_value(), qPrintable(error));
        QVERIFY(o->report);
        QCOMPARE(o->report->batchName, report);
        QCOMPARE(o->allMaterials, all);
        QCOMPARE(o->materials, materials);
        QCOMPARE(o->printSelect, select);
        QCOMPARE(o->printDetail, detail);
    }

    void batchOptionErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // A materials value of only separators and blanks leaves no material number, and that is
        // an error, not an empty selection.
        QTest::newRow("no material") << QStringList{QStringLiteral("--batch"),
                                                    QStringLiteral("production-usage"),
                                                    QStringLiteral("--materials"), QStringLiteral(" , ")}
                                     << QStringLiteral("--materials needs \"all\" or material numbers");
        // The flags take no value.
        QTest::newRow("flag with a value")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("production-usage"),
                           QStringLiteral("--print-detail=yes")}
            << QStringLiteral("unknown option: --print-detail=yes");
    }
    // Besides the exact failure message, each row checks that the help text names both reports and
    // all three options.
    void batchOptionErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QString error;
        bool help = false;
        QVERIFY(
            !BatchOptions::parse(QStringList{QStringLiteral("HOF0318")} + args, &error, &help).has_value());
        QCOMPARE(error, message);
        const QString text = BatchOptions::helpText(QStringLiteral("HOF0318"));
        for (const char *word :
             {"production-usage", "distribution-usage", "--materials", "--print-select", "--print-detail"})
            QVERIFY2(text.contains(QString::fromLatin1(word)), word);
    }
};

QTEST_GUILESS_MAIN(tst_MaterialStatements)
#include "tst_materialstatements.moc"
