#pragma once

#include "foundation/StatusTarget.h"

#include <QVariant>

namespace hof {

// Shows a message in the status bar with a short full-bar flash and beeps
// (none for 0 or fewer). Pending window events run once the message is up,
// so it is painted before the caller goes on with long work. The flash is
// held 0.2 s only on a bar somebody watches.
void DispElaMsg(StatusTarget &panel, const QVariant &msg, int beeps = 2);

} // namespace hof
