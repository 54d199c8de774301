// Loads a demo restaurant chain into an SQLite file or a PostgreSQL database,
// for trying the reports and for benchmarks.
//
//   hof-demodb --sqlite FILE [--stores N --items N --days N --end-date YYYY/MM/DD --seed N --replace]
//   hof-demodb --pg "host=.. port=.. user=.. dbname=.." [same options]
//
// The password of a PostgreSQL user is never taken from the command line
// (other users can read it there); libpq finds it in PGPASSWORD or ~/.pgpass.

#include "demo/DemoChain.h"
#include "foundation/Failure.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

#include <cstdio>

using namespace hof;

namespace {

// Both streams are created on first use and then shared by every caller; they buffer, so text
// reaches the terminal only on flush() or at exit.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Leaves value untouched when the option is absent, so the default already in DemoChainOptions
// stays. Text such as "12x" fails toInt, prints the message and returns false, which main turns
// into exit code 2.
bool intOption(const QCommandLineParser &p, const QString &name, int &value)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    value = p.value(name).toInt(&ok);
    if (!ok)
        err() << "hof-demodb: --" << name << " needs a whole number\n";
    return ok;
}

// "host=h port=5432 user=u dbname=d sslmode=require": the four known keys
// become connection settings, the others go to libpq as connect options.
bool configurePg(QSqlDatabase &db, const QString &spec, QString &shown)
{
    QStringList options;
    // Splitting on single spaces means no value can contain a space; SkipEmptyParts lets "host=h
    // port=1" with two spaces still parse.
    const QStringList parts = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // indexOf gives -1 when there is no '=' and 0 for "=x", so both a bare word and an empty
        // key are rejected.
        if (eq <= 0) {
            err() << "hof-demodb: expected key=value in --pg, got \"" << part << "\"\n";
            return false;
        }
        // Only the key is lowercased, so "DBNAME=Sales" sets the database "Sales".
        const QString key = part.left(eq).toLower();
        const QString value = part.mid(eq + 1);
        if (key == QLatin1String("password")) {
            err()
                << "hof-demodb: give the password through PGPASSWORD or ~/.pgpass, not on the command line\n";
            return false;
        }
        // hostaddr is stored as the host name, just like host.
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else
            options.append(key + QLatin1Char('=') + value);
    }
    // The unknown keys are joined with ';' for the QPSQL driver, e.g. "sslmode=require
    // connect_timeout=5" becomes "sslmode=require;connect_timeout=5".
    db.setConnectOptions(options.join(QLatin1Char(';')));
    // Builds the label used in messages; "user=u dbname=d" with no host or port reads "PostgreSQL
    // u@localhost:5432/d".
    shown = QStringLiteral("PostgreSQL %1@%2:%3/%4")
                .arg(db.userName(), db.hostName().isEmpty() ? QStringLiteral("localhost") : db.hostName())
                .arg(db.port() > 0 ? db.port() : 5432)
                .arg(db.databaseName());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hof-demodb"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Creates and fills a demo chain database for HOF0318."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("sqlite"), QStringLiteral("SQLite database file to fill."), QStringLiteral("file")},
        {QStringLiteral("pg"),
         QStringLiteral("PostgreSQL connection: \"host=.. port=.. user=.. dbname=..\"."),
         QStringLiteral("conninfo")},
        {QStringLiteral("stores"), QStringLiteral("Stores with an id (default 30)."), QStringLiteral("n")},
        {QStringLiteral("items"), QStringLiteral("Dishes in the menu (default 240)."), QStringLiteral("n")},
        {QStringLiteral("days"), QStringLiteral("Business days of figures (default 120)."),
         QStringLiteral("n")},
        {QStringLiteral("end-date"), QStringLiteral("Last business day, YYYY/MM/DD (default yesterday)."),
         QStringLiteral("date")},
        {QStringLiteral("seed"), QStringLiteral("Random seed (default 318)."), QStringLiteral("n")},
        {QStringLiteral("replace"), QStringLiteral("Drop the chain tables if they exist already.")},
    });
    // process() prints help or the parser's error and exits on its own, so the code below sees
    // only known options.
    p.process(app);

    const bool sqlite = p.isSet(QStringLiteral("sqlite"));
    const bool pg = p.isSet(QStringLiteral("pg"));
    // True both when neither target is given and when both are.
    if (sqlite == pg) {
        err() << "hof-demodb: give exactly one of --sqlite FILE or --pg CONNINFO\n";
        // Exit code 2 marks a usage error; failures to open or fill the database return 1.
        return 2;
    }

    DemoChainOptions o;
    // The || chain stops at the first bad number, so only one message is printed.
    if (!intOption(p, QStringLiteral("stores"), o.stores) ||
        !intOption(p, QStringLiteral("items"), o.items) || !intOption(p, QStringLiteral("days"), o.days))
        return 2;
    if (p.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // Parsed as an unsigned 64-bit number, so a negative seed fails.
        o.seed = p.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok) {
            err() << "hof-demodb: --seed needs a whole number\n";
            return 2;
        }
    }
    if (p.isSet(QStringLiteral("end-date"))) {
        o.lastDay = QDate::fromString(p.value(QStringLiteral("end-date")), QStringLiteral("yyyy/MM/dd"));
        if (!o.lastDay.isValid()) {
            err() << "hof-demodb: --end-date needs a date as YYYY/MM/DD\n";
            return 2;
        }
    }
    o.replace = p.isSet(QStringLiteral("replace"));

    QString target;
    {
        // A named connection is used, and the enclosing block ends before removeDatabase, so no
        // QSqlDatabase handle is still alive when the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(
            sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), QStringLiteral("demodb"));
        if (sqlite) {
            db.setDatabaseName(p.value(QStringLiteral("sqlite")));
            target = QStringLiteral("SQLite ") + p.value(QStringLiteral("sqlite"));
        } else if (!configurePg(db, p.value(QStringLiteral("pg")), target)) {
            return 2;
        }
        if (!db.open()) {
            err() << "hof-demodb: cannot open " << target << ": " << db.lastError().text() << "\n";
            return 1;
        }

        // The header prints values read back from the chain, including the first day it works out,
        // rather than from o.
        DemoChain chain(o);
        out() << "Demo chain into " << target << ": " << chain.options().stores << " stores, "
              << chain.options().items << " dishes, " << chain.options().days << " days "
              << chain.firstDay().toString(QStringLiteral("yyyy/MM/dd")) << " - "
              << chain.lastDay().toString(QStringLiteral("yyyy/MM/dd")) << ", seed " << chain.options().seed
              << "\n";
        // Flushed before progress goes to stderr, so the header appears first.
        out().flush();
        // -1 matches no tenth, so the first callback always prints.
        int lastShown = -1;
        QElapsedTimer timer;
        timer.start();
        chain.setProgress([&](int done, int total) {
            // Integer tenths: done 37 of total 120 gives 370/120 = 3, so the "\r" line is
            // rewritten only about eleven times, not once per day.
            const int tenth = done * 10 / total;
            if (tenth != lastShown) {
                lastShown = tenth;
                err() << "  day " << done << "/" << total << "\r";
                err().flush();
            }
            // Only the last day ends the line; the timer covers the day loop, and index creation
            // follows inside generate.
            if (done == total) {
                err() << "  " << total << " days in " << QString::number(timer.elapsed() / 1000.0, 'f', 1)
                      << " s, creating indexes\n";
                err().flush();
            }
        });
        try {
            chain.generate(db);
        } catch (const Failure &f) {
            err() << "\nhof-demodb: " << f.description() << "\n";
            // The --replace hint depends on the failure text containing "already holds".
            if (!o.replace && f.description().contains(QLatin1String("already holds")))
                err() << "hof-demodb: add --replace to drop them and load a new chain\n";
            db.close();
            return 1;
        }
        qint64 total = 0;
        // Table names are left-aligned in 10 columns and counts right-aligned in 12; the width is
        // reset to 0 so the newline is not padded.
        for (const auto &[table, rows] : chain.rowCounts()) {
            out() << "  " << qSetFieldWidth(10) << Qt::left << table << qSetFieldWidth(12) << Qt::right
                  << rows << qSetFieldWidth(0) << Qt::left << "\n";
            total += rows;
        }
        // The total time comes from the chain's own measurement, not from the progress timer.
        out() << "  " << total << " rows in " << QString::number(chain.elapsedMs() / 1000.0, 'f', 1)
              << " s\n";
        out().flush();
        db.close();
    }
    // Runs after the block so db has already been destroyed.
    QSqlDatabase::removeDatabase(QStringLiteral("demodb"));
    return 0;
}
