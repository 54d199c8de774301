#pragma once

#include "foundation/UiService.h"

namespace hof {

class RunDeadline;

// The console service of a batch run with a time limit: a start-up step
// that ends the program itself (a connection refused once the limit has
// passed) says first that the limit passed, as the run's own end does.
class DeadlineConsoleUi : public ConsoleUiService
{
public:
    explicit DeadlineConsoleUi(const RunDeadline &deadline) : m_deadline(deadline) {}
    void exitProgram(int status) override;

private:
    const RunDeadline &m_deadline;
};

} // namespace hof
