#pragma once

#include "foundation/Failure.h"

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

// One run log line appended to the file (gsLogFile when empty).
void WriteLog(const QString &text, const QString &file = QString());
// Sleeps seconds × 1000 milliseconds, cut to a whole number; no events run.
void Wait(double seconds);

// Appends bytes to a file, creating it when missing, never creating folders.
// Returns false on any failure; never throws.
bool AppendToFile(const QString &path, const QByteArray &bytes);

} // namespace hof
