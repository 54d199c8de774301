// Creates the local data the suite's installer and menu program provide
// around a report program, for demo installations and tests:
//
//   hof-menudb [--catalogue FILE] [--menu FILE] [--user ID] [--group ID]
//              [--apid ID] [--prog ID] [--flags RADUQP]
//
// --catalogue writes the message catalogue (an SQLite file with the table
// Msg holding the program's messages; an existing file is replaced).
// --menu writes the menu database (an SQLite file; its ID_User and ID_Right
// tables are recreated) with one user in one group and that group's rights
// on one program. --flags gives the run, add, delete, update, query and print
// flags in that order, one letter each ("-" stores an empty flag); default
// YYYYYY. The user's password is left empty: it does not belong on a
// command line.
#include "demo/MenuDemoData.h"
#include "foundation/Failure.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

using namespace hof;

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

QVariant flag(QChar c)
{
    return c == QLatin1Char('-') ? QVariant(QString()) : QVariant(QString(c));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Writes a message catalogue and a menu database for HOF0318."));
    p.addHelpOption();
    p.addOption({QStringLiteral("catalogue"), QStringLiteral("Message catalogue file to write."),
                 QStringLiteral("FILE")});
    p.addOption({QStringLiteral("menu"), QStringLiteral("Menu database (SQLite file) to write."),
                 QStringLiteral("FILE")});
    p.addOption({QStringLiteral("user"), QStringLiteral("User id (default DEMO)."), QStringLiteral("ID"),
                 QStringLiteral("DEMO")});
    p.addOption({QStringLiteral("group"), QStringLiteral("Group id (default HQ)."), QStringLiteral("ID"),
                 QStringLiteral("HQ")});
    p.addOption({QStringLiteral("apid"), QStringLiteral("Application id (default ZM)."), QStringLiteral("ID"),
                 QStringLiteral("ZM")});
    p.addOption({QStringLiteral("prog"), QStringLiteral("Program id (default HOF0318)."),
                 QStringLiteral("ID"), QStringLiteral("HOF0318")});
    p.addOption(
        {QStringLiteral("flags"),
         QStringLiteral("Run, add, delete, update, query and print flags, one letter each; - for empty "
                        "(default YYYYYY)."),
         QStringLiteral("RADUQP"), QStringLiteral("YYYYYY")});
    p.process(app);

    if (!p.isSet(QStringLiteral("catalogue")) && !p.isSet(QStringLiteral("menu"))) {
        err() << "hof-menudb: give --catalogue FILE, --menu FILE or both (see --help)\n";
        return 2;
    }
    const QString flags = p.value(QStringLiteral("flags"));
    if (flags.size() != 6) {
        err() << "hof-menudb: --flags needs six letters (run, add, delete, update, query, print)\n";
        return 2;
    }

    try {
        if (p.isSet(QStringLiteral("catalogue")))
            MenuDemoData::writeMessageCatalogue(p.value(QStringLiteral("catalogue")),
                                                MenuDemoData::standardMessages());
        if (p.isSet(QStringLiteral("menu"))) {
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("menu"));
                db.setDatabaseName(p.value(QStringLiteral("menu")));
                if (!db.open())
                    throw Failure::fromSqlError(db.lastError());
                MenuDemoData::createMenuTables(db);
                MenuDemoData::addUser(db, p.value(QStringLiteral("user")), QString());
                MenuRight r;
                r.grpId = p.value(QStringLiteral("group"));
                r.apId = p.value(QStringLiteral("apid"));
                r.progId = p.value(QStringLiteral("prog")).toUpper();
                r.rFlag = flag(flags[0]);
                r.aFlag = flag(flags[1]);
                r.dFlag = flag(flags[2]);
                r.uFlag = flag(flags[3]);
                r.qFlag = flag(flags[4]);
                r.pFlag = flag(flags[5]);
                MenuDemoData::addRight(db, r);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("menu"));
        }
    } catch (const Failure &f) {
        err() << "hof-menudb: " << f.description() << "\n";
        return 1;
    }
    return 0;
}
