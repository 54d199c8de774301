// Preloaded into the program by tst_dbbatchidentity: copies /proc/self/cmdline,
// as it is when the first shared library starts, to the file named by
// HOF_CMDLINE_PROBE.
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void recordCommandLine()
{
    const char *target = std::getenv("HOF_CMDLINE_PROBE");
    if (!target)
        return;
    const int in = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    const int out = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    char buffer[8192];
    ssize_t n = 0;
    bool ok = in >= 0 && out >= 0;
    while (ok && (n = ::read(in, buffer, sizeof buffer)) > 0)
        ok = ::write(out, buffer, size_t(n)) == n;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
}

} // namespace
