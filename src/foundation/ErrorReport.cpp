/*
 * Reports failures and writes the run log. The three reporters build one error text and append it,
 * time-stamped, to the configured error file. ReportError and ReportErrorAsk also beep, show a box
 * and reset the busy cursor; LogError and ReportErrorAsk raise a failure counter, ReportError
 * through ReportErrorAsk. Every file write goes through appendLogText, which escapes control
 * characters, encodes to the locale and, when SetLostLogNotice has turned it on, announces the
 * first lost write once on standard error. The configuration is one pointer that UseLocalConfig
 * swaps and ReportConfig reads, with an empty configuration standing in for null.
 */
#include "foundation/ErrorReport.h"

#include "foundation/Clock.h"
#include "foundation/ControlText.h"
#include "foundation/PlainFile.h"
#include "foundation/TextCodec.h"
#include "foundation/UiService.h"

#include <QThread>
#include <cstdio>
#include <utility>

namespace hof {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Not owned: whoever installs a configuration keeps it alive until it is swapped out again.
const LocalConfig *g_config = nullptr;

// Counts each LogError and ReportErrorAsk call, ReportError included; nothing here resets it.
int g_reportedFailures = 0;
bool g_lostLogNotice = false;
// Set by the first notice so later lost writes stay silent; SetLostLogNotice clears it, so each
// batch run can be told once.
bool g_lostLogNoted = false;

void noteLostLog(const QString &path)
{
    if (!g_lostLogNotice || g_lostLogNoted)
        return;
    g_lostLogNoted = true;
    const QString text = QStringLiteral("HOF0318: 記錄檔無法寫入, 本次執行的記錄遺失: ") +
                         (path.isEmpty() ? QStringLiteral("(未設定)") : path) + QLatin1Char('\n');
    const QByteArray bytes = TextCodec::toLocale(ControlText::escaped(text));
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Log lines carry names and messages from the database: their control
// characters are written escaped, never raw.
bool appendLogText(const QString &path, const QString &text)
{
    const bool written = AppendToFile(path, TextCodec::toLocale(ControlText::escaped(text)));
    if (!written)
        noteLostLog(path);
    return written;
}

// A failure to write this record goes only to noteLostLog, never back into a reporter, so a broken
// error file cannot start a loop of reports.
void appendErrorRecord(const QString &errorText)
{
    // Every file step may fail (no LOG folder, read-only file, full disk):
    // then there is no record, and the caller still shows its box.
    appendLogText(ReportConfig().gsErrFile, ErrorTimeStampLine(currentDateTime()) + errorText);
}
} // namespace

const LocalConfig *UseLocalConfig(const LocalConfig *config)
{
    // Returns the previous pointer so a test can put it back when it is done.
    return std::exchange(g_config, config);
}

const LocalConfig &ReportConfig()
{
    static const LocalConfig empty;
    return g_config ? *g_config : empty;
}

QString appTitle()
{
    return ReportConfig().programId();
}

int ReportedFailureCount()
{
    return g_reportedFailures;
}

void SetLostLogNotice(bool on)
{
    g_lostLogNotice = on;
    g_lostLogNoted = false;
}

QString ErrorText(const QString &label, const Failure &failure)
{
    return QStringLiteral("處理程序: (") + label + QStringLiteral(")") + kCrLf +
           QStringLiteral("執行錯誤, 代碼: ") + QString::number(failure.number()) + kCrLf +
           QStringLiteral("訊息: ") + kCrLf + QStringLiteral("     ") + failure.description() + kCrLf + kCrLf;
}

QString ErrorTimeStampLine(const QDateTime &when)
{
    return QStringLiteral("**記錄時間 - ") + when.toString(QStringLiteral("yy/MM/dd, HH:mm:ss")) +
           QStringLiteral(" ") + kCrLf;
}

QString RunLogLine(const QDateTime &when, const QString &text)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" => ") + text + kCrLf;
}

bool AppendToFile(const QString &path, const QByteArray &bytes)
{
    return PlainFile::append(path, bytes);
}

void ReportError(const QString &label, const Failure &failure)
{
    ReportErrorAsk(label, failure);
}

void LogError(const QString &label, const Failure &failure)
{
    ++g_reportedFailures;
    appendErrorRecord(ErrorText(label, failure));
}

int ReportErrorAsk(const QString &label, const Failure &failure)
{
    ++g_reportedFailures;
    // The record is written before the box, so it exists while the box waits for an answer; the
    // cursor is reset only after the box closes.
    UiService &service = ui();
    service.beep();
    const QString text = ErrorText(label, failure);
    appendErrorRecord(text);
    const int answer = service.messageBox(text, MsgButtons::Ok, MsgIcon::Exclamation, appTitle());
    service.setBusyCursor(false);
    return answer;
}

void ReportError(const QString &label)
{
    ReportError(label, Failure::current());
}

void LogError(const QString &label)
{
    LogError(label, Failure::current());
}

int ReportErrorAsk(const QString &label)
{
    return ReportErrorAsk(label, Failure::current());
}

void WriteLog(const QString &text, const QString &file)
{
    const QString target = file.isEmpty() ? ReportConfig().gsLogFile : file;
    // The replacement record goes through appendErrorRecord directly, so it does not raise the
    // failure counter.
    if (!appendLogText(target, RunLogLine(currentDateTime(), text))) {
        // Recorded as any failure is, but a lost log line is no fault of
        // the work under way: it does not count against a report build.
        appendErrorRecord(ErrorText(QStringLiteral("WriteLog"),
                                    Failure(75, QStringLiteral("Path/File access error: ") + target)));
    }
}

void Wait(double seconds)
{
    // Truncated, not rounded: 1.9999 s sleeps 1999 ms, and 0.0005 s (0.5 ms) does not sleep at
    // all.
    const double ms = seconds * 1000.0;
    if (ms >= 1.0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace hof
