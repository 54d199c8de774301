/*
 * Starts a program with the given environment, waits up to waitMs, and collects its exit code and
 * UTF-8 output.
 */
#include "ProgramRun.h"

#include <QProcess>

namespace hof::test {

ProgramRun ProgramRun::of(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                          const QString &workDir, int waitMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    ProgramRun r;
    // On timeout the process is killed and only standard error is kept, with exitCode left at -1.
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace hof::test
