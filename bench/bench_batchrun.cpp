// A whole single-day batch run, as a scheduler starts it, against the floor
// of its own statements run by the sqlite3 shell.
//
//   bench_batchrun [--runs N] [--program FILE] [--stores N --items N --days N]
//
// Lays out an installation of its own (BIN, DAT, LOG, a settings folder)
// with a demo chain on SQLite (30 stores, 240 dishes, 120 days unless told),
// runs the single-day report once with the statement trace to learn its
// statements, then takes turns, N times each:
//   batch run   HOF0318 --batch single-day ... --pdf --csv --xls
//   exports     HOF0318 --batch single-day ... --csv --xls (no pages laid out)
//   statements  sqlite3 CHAIN ".read STATEMENTS" (the same chain statements)
//   start only  HOF0318 --help (the program loaded, no report)
// and prints each one's processor time (user + system, from wait4) and page
// faults as min / median / max, and the two runs over the statements.

#include "demo/DemoChain.h"
#include "demo/MenuDemoData.h"
#include "demo/SqliteFile.h"
#include "foundation/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace hof;

namespace {

// The cost of one child run. status stays -1 when fork or wait4 failed. Otherwise it is the exit
// code, or 128 plus the signal number. faults counts minor and major page faults together.
struct Cost
{
    double cpuMs = 0;
    long faults = 0;
    int status = -1;
};

// A null-ended array of pointers into the strings, as execve takes them.
std::vector<char *> pointersTo(std::vector<QByteArray> &strings)
{
    std::vector<char *> pointers;
    // One extra slot for the null that ends the array. The pointers point into strings, so strings
    // must outlive the result and must not be changed while it is in use.
    pointers.reserve(strings.size() + 1);
    for (QByteArray &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs a program to its end with its output thrown away; the cost is what
// the kernel counted for that child alone.
Cost runChild(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    // argv[0] is the program's full path, encoded for the file system, because execve does no PATH
    // search.
    std::vector<QByteArray> arguments{QFile::encodeName(program)};
    for (const QString &a : args)
        arguments.push_back(a.toLocal8Bit());
    std::vector<QByteArray> environment;
    for (const QString &e : env.toStringList())
        environment.push_back(e.toLocal8Bit());
    const std::vector<char *> argv = pointersTo(arguments);
    const std::vector<char *> envp = pointersTo(environment);

    const pid_t pid = fork();
    // In the child only: stdout and stderr go to /dev/null, while stdin is inherited.
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed. _exit skips the parent's exit handlers in the forked
        // copy, and 127 reaches the caller as a non-zero status.
        _exit(127);
    }
    Cost cost;
    int status = 0;
    rusage usage{};
    // wait4 reports resource usage for this child alone. If fork or wait4 fails, the cost is
    // returned with status -1 and zero time.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return cost;
    // A signal death maps to 128 plus the signal number, so SIGKILL (9) gives 137.
    cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // User and system time are added together. For example, 1 s 200000 µs of user time and 0 s
    // 50000 µs of system time give 1000 + 250 = 1250 ms.
    cost.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    cost.faults = usage.ru_minflt + usage.ru_majflt;
    return cost;
}

// One named row of the results table. main fills every series with at least one run before reading
// it.
struct Series
{
    const char *name;
    std::vector<Cost> runs;

    // Sorts a copy of the times and clamps the index to the last element. With 10 runs, the median
    // index 5 picks the upper of the two middle values.
    double cpu(size_t at) const
    {
        std::vector<double> v;
        for (const Cost &c : runs)
            v.push_back(c.cpuMs);
        std::sort(v.begin(), v.end());
        return v[std::min(at, v.size() - 1)];
    }
    double minCpu() const { return cpu(0); }
    double medianCpu() const { return cpu(runs.size() / 2); }
    double maxCpu() const { return cpu(runs.size() - 1); }
    long medianFaults() const
    {
        std::vector<long> v;
        for (const Cost &c : runs)
            v.push_back(c.faults);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Prints the reason to stderr and returns 1, which main returns as its exit code.
int fail(const QString &what)
{
    std::fprintf(stderr, "bench_batchrun: %s\n", qPrintable(what));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Takes the value after the first occurrence of the flag. A flag given as the last argument,
    // with nothing after it, falls back.
    auto option = [&](const char *name, const QString &fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    // Anything toInt cannot read gives 0, which becomes 1. The chain sizes below get no such
    // floor.
    const int runs = std::max(1, option("--runs", QStringLiteral("10")).toInt());
    const QString built = option("--program", QStringLiteral(HOF_PROGRAM));
    DemoChainOptions chain;
    chain.stores = option("--stores", QString::number(chain.stores)).toInt();
    chain.items = option("--items", QString::number(chain.items)).toInt();
    chain.days = option("--days", QString::number(chain.days)).toInt();
    // A fixed last day, so the --end argument below always names a day the generated chain covers.
    chain.lastDay = QDate(2026, 12, 11);
    const QString sqlite3 = QStringLiteral("/usr/bin/sqlite3");
    if (!QFile::exists(sqlite3))
        return fail(QStringLiteral("needs the sqlite3 shell (apt-get install sqlite3)"));

    // QTemporaryDir removes the whole installation when main returns, including after an early
    // fail.
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char *sub : {"BIN", "DAT", "LOG", "config", "out"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    const QString program = root + QStringLiteral("/BIN/HOF0318");
    if (!QFile::copy(built, program))
        return fail(QStringLiteral("cannot copy ") + built);
    QFile ini(root + QStringLiteral("/DAT/IDPARAM.INI"));
    // The settings file is written with CRLF line ends.
    if (!ini.open(QIODevice::WriteOnly) || ini.write(QByteArrayLiteral("[PARAM]\r\nCustName=Bench\r\n")) < 0)
        return fail(QStringLiteral("no configuration file"));
    ini.close();
    const QString chainFile = root + QStringLiteral("/DAT/chain.db");
    // SqliteFile::fill reports failure as a non-empty string. The menu database is built only if
    // the chain database succeeded.
    QString error = SqliteFile::fill(chainFile, [&](QSqlDatabase &db) { DemoChain(chain).generate(db); });
    if (error.isEmpty())
        error = SqliteFile::fill(root + QStringLiteral("/DAT/menu.db"), [](QSqlDatabase &db) {
            MenuDemoData::createForUser(db, QStringLiteral("B01"), QStringLiteral("G1"));
        });
    if (!error.isEmpty())
        return fail(error);
    // The message catalogue writer reports failure by throwing Failure, not by returning a string.
    try {
        MenuDemoData::writeMessageCatalogue(root + QStringLiteral("/BIN/IDMSG.MDB"),
                                            MenuDemoData::standardMessages());
    } catch (const Failure &failure) {
        return fail(failure.description());
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_CONFIG_HOME points into the installation's own config folder, so the setting tool and
    // every timed run share one settings location.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Dropping the trace and loader-debug variables keeps the timed runs free of extra output
    // work. Only the traced environment below sets HOF_SQL_TRACE again.
    env.remove(QStringLiteral("HOF_SQL_TRACE"));
    env.remove(QStringLiteral("LD_DEBUG"));
    // The setting tool runs once, before any report, and any non-zero status stops the benchmark.
    if (runChild(QStringLiteral(HOF_SETTING_TOOL),
                 {QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"), QStringLiteral("ZM")},
                 env)
            .status != 0)
        return fail(QStringLiteral("hof-setting failed"));

    // Every run writes the same three output paths, so each run overwrites the previous run's
    // files.
    const QString out = root + QStringLiteral("/out/day");
    const QStringList batch{QStringLiteral("--batch"),
                            QStringLiteral("single-day"),
                            QStringLiteral("--end"),
                            chain.lastDay.toString(QStringLiteral("yyyy/MM/dd")),
                            QStringLiteral("--stores"),
                            QStringLiteral("all"),
                            QStringLiteral("--types"),
                            QStringLiteral("all"),
                            QStringLiteral("--user"),
                            QStringLiteral("B01"),
                            QStringLiteral("--group"),
                            QStringLiteral("G1"),
                            QStringLiteral("--menu-connect"),
                            QStringLiteral("Provider=SQLite;Data Source=") + root +
                                QStringLiteral("/DAT/menu.db"),
                            QStringLiteral("--connect"),
                            QStringLiteral("Provider=SQLite;Data Source=") + chainFile,
                            QStringLiteral("--pdf"),
                            out + QStringLiteral(".pdf"),
                            QStringLiteral("--csv"),
                            out + QStringLiteral(".csv"),
                            QStringLiteral("--xls"),
                            out + QStringLiteral(".xls")};

    // The statements of one run, from the trace; the menu database's two
    // (the user and the rights) are left out: the shell has the chain only.
    const QString trace = root + QStringLiteral("/trace.txt");
    QProcessEnvironment traced = env;
    traced.insert(QStringLiteral("HOF_SQL_TRACE"), trace);
    // This first run only collects the trace. Its cost is not recorded.
    if (const Cost first = runChild(program, batch, traced); first.status != 0)
        return fail(QStringLiteral("the traced run ended with %1").arg(first.status));
    QFile traceFile(trace);
    if (!traceFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no statement trace"));
    QByteArray script;
    int statements = 0;
    for (const QByteArray &line : traceFile.readAll().split('\n')) {
        // Keeps the text before the last tab of each trace line. Empty lines and the menu
        // database's user and rights statements are skipped.
        const QByteArray sql = line.left(line.lastIndexOf('\t'));
        if (sql.isEmpty() || sql.contains("ID_User") || sql.contains("ID_Right"))
            continue;
        // Each statement is ended by ";\n" so the shell's .read runs them one after another.
        script += sql + ";\n";
        ++statements;
    }
    const QString scriptFile = root + QStringLiteral("/statements.sql");
    QFile scriptOut(scriptFile);
    // A short write counts as failure, so the shell never runs a truncated script.
    if (!scriptOut.open(QIODevice::WriteOnly) || scriptOut.write(script) != script.size())
        return fail(QStringLiteral("cannot write the statements"));
    scriptOut.close();

    QStringList exportsOnly = batch;
    // Removes "--pdf" together with its path, which are two entries. batch always contains
    // "--pdf", so indexOf finds it.
    exportsOnly.remove(exportsOnly.indexOf(QStringLiteral("--pdf")), 2);

    Series batchRuns{"batch run", {}};
    Series exportRuns{"exports", {}};
    Series shellRuns{"statements", {}};
    Series startRuns{"start only", {}};
    // The four kinds take turns within each iteration, so slow drift on the machine reaches all of
    // them alike.
    for (int i = 0; i < runs; ++i) {
        const Cost b = runChild(program, batch, env);
        if (b.status != 0)
            return fail(QStringLiteral("a batch run ended with %1").arg(b.status));
        batchRuns.runs.push_back(b);
        const Cost e = runChild(program, exportsOnly, env);
        if (e.status != 0)
            return fail(QStringLiteral("a batch run without PDF ended with %1").arg(e.status));
        exportRuns.runs.push_back(e);
        // The exit status of the shell and start-only runs is recorded but not checked.
        shellRuns.runs.push_back(runChild(sqlite3, {chainFile, QStringLiteral(".read ") + scriptFile}, env));
        startRuns.runs.push_back(runChild(program, {QStringLiteral("--help")}, env));
    }

    std::printf("Single-day batch run (PDF, CSV, XLS) of a chain of %d stores, %d dishes, %d days;\n"
                "%d chain statements; %d runs each, taking turns; processor time (user + system)\n",
                chain.stores, chain.items, chain.days, statements, runs);
    std::printf("%-12s %9s %9s %9s %13s\n", "", "min ms", "median", "max", "page faults");
    for (const Series *s : {&batchRuns, &exportRuns, &shellRuns, &startRuns})
        std::printf("%-12s %9.1f %9.1f %9.1f %13ld\n", s->name, s->minCpu(), s->medianCpu(), s->maxCpu(),
                    s->medianFaults());
    // Each ratio divides a median by the shell's median processor time. For example, 900 ms over
    // 300 ms prints 3.00x.
    std::printf("batch run over its statements in the sqlite3 shell (medians): %.2fx\n",
                batchRuns.medianCpu() / shellRuns.medianCpu());
    std::printf("exports alone (CSV, XLS) over the statements (medians): %.2fx\n",
                exportRuns.medianCpu() / shellRuns.medianCpu());
    std::printf("start only over the statements (medians): %.2fx\n",
                startRuns.medianCpu() / shellRuns.medianCpu());
    return 0;
}
