/*
 * Ends the program as the console service does, but a nonzero exit once the run's time limit has
 * passed first prints the timeout message.
 */
#include "application/DeadlineConsoleUi.h"

#include "application/RunDeadline.h"
#include "foundation/ControlText.h"

#include <cstdio>

namespace hof {

void DeadlineConsoleUi::exitProgram(int status)
{
    if (status != 0 && m_deadline.passed()) {
        const QByteArray text =
            ControlText::escaped(RunDeadline::message(m_deadline.seconds())).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
    }
    ConsoleUiService::exitProgram(status);
}

} // namespace hof
