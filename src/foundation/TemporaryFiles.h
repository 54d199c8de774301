#pragma once

#include <QByteArray>

#include <csignal>

namespace hof {

// The temporary files outputs are being written to, beside their targets.
// A run ended by TERM, INT or HUP removes them on its way out, so no
// half-written hidden file stays behind; the targets are not touched. The
// run still ends by the signal, with the status a shell expects of it.
class TemporaryFiles
{
public:
    // A file being written; add and remove come in pairs.
    static void add(const QByteArray &path);
    // The file was renamed into place or removed.
    static void remove(const QByteArray &path);

    // Installs the handlers of TERM, INT and HUP (main, once).
    static void removeOnSignals();

    // TERM, INT and HUP wait while it lives (the renaming of finished files
    // into place is not cut in two), and arrive when it ends.
    class SignalsHeld
    {
    public:
        SignalsHeld();
        ~SignalsHeld();
        SignalsHeld(const SignalsHeld &) = delete;
        SignalsHeld &operator=(const SignalsHeld &) = delete;

    private:
        sigset_t m_saved;
    };
};

} // namespace hof
