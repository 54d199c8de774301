/*
 * Keeps a process-wide pointer to the innermost open set, and each destructor restores the one
 * before it, so sets nest like a stack. OutputFile::commit finds the set through current() and
 * hands over its synced temporary file with hold().
 */
#include "foundation/OutputSet.h"

#include "foundation/OutputFile.h"
#include "foundation/TemporaryFiles.h"

#include <unistd.h>

namespace hof {

namespace {

OutputSet *g_current = nullptr;

} // namespace

OutputSet::OutputSet() : m_previous(g_current)
{
    g_current = this;
}

OutputSet::~OutputSet()
{
    // After a successful commit the list is already empty, so this removes nothing.
    discard();
    g_current = m_previous;
}

OutputSet *OutputSet::current()
{
    return g_current;
}

void OutputSet::hold(const QByteArray &tempPath, const QByteArray &finalPath, const QString &target)
{
    m_waiting.append(Waiting{tempPath, finalPath, target});
}

bool OutputSet::commit(QString *error)
{
    // A signal now would leave some files new and some old.
    const TemporaryFiles::SignalsHeld held;
    // Every name is looked at before the first one is replaced.
    for (const Waiting &file : std::as_const(m_waiting)) {
        QString why;
        if (!OutputFile::placeable(file.finalPath, file.target, &why)) {
            if (error)
                *error = why;
            discard();
            return false;
        }
    }
    while (!m_waiting.isEmpty()) {
        const Waiting &file = m_waiting.constFirst();
        QString why;
        if (!OutputFile::place(file.tempPath, file.finalPath, file.target, &why)) {
            if (error)
                *error = why;
            discard();
            return false;
        }
        // An entry leaves the list only once it is placed, so a later failure makes discard()
        // unlink only the files not yet renamed.
        m_waiting.removeFirst();
    }
    return true;
}

void OutputSet::discard()
{
    for (const Waiting &file : std::as_const(m_waiting)) {
        ::unlink(file.tempPath.constData());
        TemporaryFiles::remove(file.tempPath);
    }
    m_waiting.clear();
}

} // namespace hof
