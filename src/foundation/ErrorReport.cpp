#include "foundation/ErrorReport.h"

#include "foundation/Globals.h"
#include "foundation/Clock.h"
#include "foundation/TextCodec.h"
#include "foundation/UiService.h"

#include <QFile>
#include <QThread>

namespace hof {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

void appendErrorRecord(const QString &errorText)
{
    // Every file step may fail (no LOG folder, read-only file, full disk):
    // then there is no record, and the caller still shows its box.
    const QString record = ErrorTimeStampLine(currentDateTime()) + errorText;
    AppendToFile(gsErrFile, TextCodec::toLocale(record));
}
} // namespace

QString ErrorText(const QString &label, const Failure &failure)
{
    return QStringLiteral("處理程序: (") + label + QStringLiteral(")") + kCrLf
           + QStringLiteral("執行錯誤, 代碼: ") + QString::number(failure.number()) + kCrLf
           + QStringLiteral("訊息: ") + kCrLf
           + QStringLiteral("     ") + failure.description() + kCrLf
           + kCrLf;
}

QString ErrorTimeStampLine(const QDateTime &when)
{
    return QStringLiteral("**記錄時間 - ") + when.toString(QStringLiteral("yy/MM/dd, HH:mm:ss"))
           + QStringLiteral(" ") + kCrLf;
}

QString RunLogLine(const QDateTime &when, const QString &text)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" => ") + text + kCrLf;
}

bool AppendToFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

void ReportError(const QString &label, const Failure &failure)
{
    ReportErrorAsk(label, failure);
}

void LogError(const QString &label, const Failure &failure)
{
    appendErrorRecord(ErrorText(label, failure));
}

int ReportErrorAsk(const QString &label, const Failure &failure)
{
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
    const QString target = file.isEmpty() ? gsLogFile : file;
    const QByteArray bytes = TextCodec::toLocale(RunLogLine(currentDateTime(), text));
    if (!AppendToFile(target, bytes)) {
        LogError(QStringLiteral("WriteLog"),
                 Failure(75, QStringLiteral("Path/File access error: ") + target));
    }
}

void Wait(double seconds)
{
    const double ms = seconds * 1000.0;
    if (ms >= 1.0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace hof
