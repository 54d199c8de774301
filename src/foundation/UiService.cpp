/*
 * Holds the single installed UiService pointer, with a console service built on first use as the
 * fallback. The console service writes boxes and dialogs to standard error in the local 8-bit
 * encoding and answers them at once.
 */
#include "foundation/UiService.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace hof {

UiService::~UiService() = default;

namespace {
ConsoleUiService &consoleService()
{
    static ConsoleUiService service;
    return service;
}
UiService *g_service = nullptr;

void writeStderr(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
} // namespace

UiService &ui()
{
    // The console service serves until some service is installed.
    return g_service ? *g_service : consoleService();
}

UiService *setUiService(UiService *service)
{
    UiService *previous = g_service;
    g_service = service;
    return previous;
}

int ConsoleUiService::messageBox(const QString &text, MsgButtons buttons, MsgIcon, const QString &)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // writeStderr adds the line end, so trailing newlines would leave blank lines.
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    writeStderr(shown);
    // Yes/No boxes answer Yes and all others OK, as if the first button were pressed.
    return buttons == MsgButtons::YesNo ? vbYes : vbOK;
}

bool ConsoleUiService::dialogMessage(const DialogMessage &args)
{
    QString shown = args.message;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    writeStderr(shown);
    return true;
}

void ConsoleUiService::processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void ConsoleUiService::exitProgram(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no atexit handlers or static destructors, so both streams are flushed first.
    std::_Exit(status);
}

} // namespace hof
