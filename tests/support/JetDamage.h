#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace hof::test {

// A damaged copy of the shared Access test file (jet4-datetest.mdb), made at
// run time: bytes changed at an offset (the original bytes are checked
// first, so a different file is noticed) or the file cut at an offset. The
// changes target the property blobs ("MR2" blocks of chunks: a names chunk,
// then property blocks of entries) that mdbtools walks while it reads the
// catalogue of every table.
struct JetDamage
{
    QString name;
    qsizetype offset = 0;
    QByteArray original; // empty: the file is cut at offset
    QByteArray changed;
    // What the damage did to mdbtools before reads were isolated.
    QString effect;
};

// The table of damages: every one sent mdbtools into an endless walk,
// endless allocation or endless warnings.
QList<JetDamage> targetedJetDamages();
// Cuts of the file at offsets spread over the whole file, and the one cut
// found to grow memory without end.
QList<JetDamage> jetFileCuts();

// The shared file with the damage applied; empty, with *error set, when the
// file cannot be read or its original bytes differ.
QByteArray damagedJetFile(const JetDamage &damage, QString *error);

} // namespace hof::test
