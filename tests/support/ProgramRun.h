#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hof::test {

// One start of a program, waited for to its end: its exit status and what
// it wrote to standard output and standard error.
struct ProgramRun
{
    int exitCode = -1; // -1: still running after the wait, killed; -2: crashed
    QString out;
    QString err;

    // workDir empty: the test's own folder.
    static ProgramRun of(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                         const QString &workDir, int waitMs);
};

} // namespace hof::test
