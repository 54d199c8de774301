#include "foundation/TemporaryFiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace hof {

namespace {

// A signal handler may not allocate or lock: the names live in fixed slots
// that it only reads. A run writes a handful of outputs at a time; a name
// that finds no free slot is merely not removed on a signal.
constexpr int kSlots = 32;
constexpr int kFree = 0;
constexpr int kFilling = 1;
constexpr int kInUse = 2;

struct Slot
{
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

// Zero at load time (constinit): no start-up code touches its 128 KB.
constinit Slot g_slots[kSlots];

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void removeAndEnd(int signal)
{
    for (Slot &slot : g_slots) {
        if (slot.state.load() == kInUse)
            ::unlink(slot.path);
    }
    // The handler was reset to the default on entry: the signal, pending
    // until the handler returns, then ends the run as it would have.
    ::raise(signal);
}

sigset_t heldSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals)
        sigaddset(&set, s);
    return set;
}

} // namespace

void TemporaryFiles::add(const QByteArray &path)
{
    if (path.size() >= PATH_MAX)
        return;
    for (Slot &slot : g_slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slot.path, path.constData(), size_t(path.size()));
            slot.path[path.size()] = '\0';
            slot.state.store(kInUse);
            return;
        }
    }
}

void TemporaryFiles::remove(const QByteArray &path)
{
    for (Slot &slot : g_slots) {
        if (slot.state.load() == kInUse && path == slot.path) {
            slot.state.store(kFree);
            return;
        }
    }
}

void TemporaryFiles::removeOnSignals()
{
    for (const int s : kSignals) {
        struct sigaction action
        {
        };
        action.sa_handler = &removeAndEnd;
        sigemptyset(&action.sa_mask);
        // The other two wait while one is handled.
        for (const int other : kSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        // A signal the caller chose to ignore (nohup) stays ignored.
        struct sigaction previous
        {
        };
        if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(s, &action, nullptr);
    }
}

TemporaryFiles::SignalsHeld::SignalsHeld()
{
    const sigset_t held = heldSignals();
    ::sigprocmask(SIG_BLOCK, &held, &m_saved);
}

TemporaryFiles::SignalsHeld::~SignalsHeld()
{
    ::sigprocmask(SIG_SETMASK, &m_saved, nullptr);
}

} // namespace hof
