/*
 * Unless shown is set, install replaces Qt's message handler with one passing only critical and
 * fatal messages on to the handler it replaced.
 */
#include "application/BatchQtMessages.h"

#include <QtGlobal>

namespace hof {

namespace {

QtMessageHandler g_qtDefault = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && g_qtDefault)
        g_qtDefault(type, context, message);
}

} // namespace

void BatchQtMessages::install(bool shown)
{
    if (shown)
        return;
    g_qtDefault = qInstallMessageHandler(quietHandler);
}

} // namespace hof
