#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace hof {

// All the outputs of a run or none. While a set is open, every OutputFile
// that commits writes and syncs its temporary file but leaves it waiting;
// the set's commit() renames them all into place once every one was
// written. A set ended without commit() removes the waiting files, and
// every earlier file stays as it was.
//
//     OutputSet outputs;
//     ... writePdf(a.pdf); cmdSaveDoc(a.csv); ...   // each may fail
//     if (!outputs.commit(&error)) ...
//
// One set at a time, on the thread that writes the outputs.
class OutputSet
{
public:
    OutputSet();
    ~OutputSet();
    OutputSet(const OutputSet &) = delete;
    OutputSet &operator=(const OutputSet &) = delete;

    // Renames every waiting file into place, signals held meanwhile. Every
    // name is looked at first: one that now holds a folder, a FIFO or a
    // device fails the set before anything is replaced. A rename that still
    // fails (a disk error) leaves the files renamed before it in place and
    // removes the others; *error says why.
    bool commit(QString *error);

    // The open set, or null (OutputFile asks).
    static OutputSet *current();
    // A finished temporary file that replaces finalPath on commit.
    void hold(const QByteArray &tempPath, const QByteArray &finalPath, const QString &target);

private:
    struct Waiting
    {
        QByteArray tempPath;
        QByteArray finalPath;
        QString target;
    };
    void discard();

    QList<Waiting> m_waiting;
    OutputSet *m_previous = nullptr;
};

} // namespace hof
