#pragma once

#include "ProgramRun.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hof::test {

// The program as a scheduler starts it, for batch-run test programs: the
// real executable copied into a BIN/DAT/LOG installation in a temporary
// folder, a small demo chain in SQLite (business days up to lastDay), the
// message catalogue, a menu database in which user T01 of group G1 may run
// and print HOF0318, and the settings store the menu program fills.
class BatchInstall
{
public:
    static constexpr int kLastYear = 2026;
    static constexpr int kLastMonth = 12;
    static constexpr int kLastDay = 11;

    BatchInstall();

    // False (with the reason in *error) when the installation could not be made.
    bool isValid(QString *error) const;
    QString root() const { return m_dir.path(); }
    QString program() const { return root() + QStringLiteral("/BIN/HOF0318"); }

    // DAT/IDPARAM.INI: section PARAM with CustName 測試餐飲 and the extra lines.
    void writeIni(const QStringList &extra = {}) const;
    // One start with a fresh hand-over of the menu program's values.
    ProgramRun run(const QStringList &args, const QProcessEnvironment &extraEnv = {}) const;

private:
    void setting(const QString &app, const QString &section, const QString &key, const QString &value) const;
    void make();

    QTemporaryDir m_dir;
    QString m_error;
};

} // namespace hof::test
