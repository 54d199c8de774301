#pragma once

#include "foundation/Failure.h"
#include "foundation/LocalConfig.h"

#include <QDateTime>
#include <QString>

namespace hof {

// The error text all three reporters build: five lines ended by CR LF.
QString ErrorText(const QString &label, const Failure &failure);
// "**記錄時間 - yy/MM/dd, HH:mm:ss " + CR LF
QString ErrorTimeStampLine(const QDateTime &when);
// "yyyy-MM-dd HH:mm:ss => text" + CR LF
QString RunLogLine(const QDateTime &when, const QString &text);

// Call these from inside a catch block: they read the failure being handled.
// Each failure counts in the open FailureScopes.
// ReportError: beep, error log record, warning box titled with the program id,
// mouse pointer back to the arrow.
void ReportError(const QString &label);
// LogError: the error log record only.
void LogError(const QString &label);
// ReportErrorAsk: as ReportError, returning the box's answer (0 when none).
int ReportErrorAsk(const QString &label);

// The same reporters for a failure the caller already holds.
void ReportError(const QString &label, const Failure &failure);
void LogError(const QString &label, const Failure &failure);
int ReportErrorAsk(const QString &label, const Failure &failure);

// Batch runs: the first log or error record that cannot be written is
// announced once on standard error (nobody would look at the log folder).
void SetLostLogNotice(bool on);

// The one program-wide reference to the configuration, set by main to the
// program's own (tests set theirs). Failures are reported from catch blocks
// at every depth, and their records go to gsErrFile under a box titled with
// the program id: handing the configuration down to every routine for that
// alone would make nothing clearer. Nothing is read through it but the log
// paths (gsErrFile, gsLogFile) and appTitle(); everything else that depends
// on the configuration (date styles, letterheads, the program folder, the
// settings section) is handed over by its caller. Null: an empty
// configuration (no logs written, title "HOF0318").
// Returns the one used until now.
const LocalConfig *UseLocalConfig(const LocalConfig *config);
const LocalConfig &ReportConfig();
// Title of message boxes: the program id.
QString appTitle();

// One run log line appended to the file (gsLogFile when empty).
void WriteLog(const QString &text, const QString &file = QString());
// Sleeps seconds × 1000 milliseconds, cut to a whole number; no events run.
void Wait(double seconds);

// Appends bytes to a file, creating it when missing, never creating folders.
// Returns false on any failure; never throws.
bool AppendToFile(const QString &path, const QByteArray &bytes);

} // namespace hof
