#include "application/SecretArguments.h"

#include "application/BatchOptionTable.h"

#include <cstdlib>
#include <cstring>

namespace hof {

namespace {

// Filled before any constructor of this program or of a library runs:
// plain C storage only.
int g_argc = 0;
char **g_copy = nullptr;

void copyAndBlank(int argc, char **argv, char **)
{
    if (argc <= 0 || !argv)
        return;
    char **copy = static_cast<char **>(std::calloc(size_t(argc) + 1, sizeof(char *)));
    if (!copy)
        return;
    for (int i = 0; i < argc; ++i) {
        copy[i] = strdup(argv[i]);
        if (!copy[i])
            return; // g_copy stays unset: argv is used as it is
    }
    g_copy = copy;
    g_argc = argc;
    for (int i = 1; i < argc; ++i) {
        for (const char *option : kSecretOptions) {
            const size_t n = std::strlen(option);
            if (std::strcmp(argv[i], option) == 0 && i + 1 < argc)
                std::memset(argv[i + 1], '*', std::strlen(argv[i + 1]));
            else if (std::strncmp(argv[i], option, n) == 0 && argv[i][n] == '=')
                std::memset(argv[i] + n + 1, '*', std::strlen(argv[i] + n + 1));
        }
    }
}

// The dynamic loader calls the executable's pre-initialisers before the
// initialisers of every shared library (a preloaded one included).
[[gnu::used, gnu::section(".preinit_array")]] void (*g_preinit)(int, char **, char **) = &copyAndBlank;

} // namespace

QStringList SecretArguments::original(int argc, char **argv)
{
    const bool copied = g_copy && g_argc == argc;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(copied ? g_copy[i] : argv[i]));
    return arguments;
}

} // namespace hof
