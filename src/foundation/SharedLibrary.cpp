#include "foundation/SharedLibrary.h"

#include "foundation/Failure.h"

#include <dlfcn.h>

namespace hof {

namespace {

QString loaderError()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

SharedLibrary::SharedLibrary(const char *fileName) : m_fileName(fileName) {}

void *SharedLibrary::symbol(const char *name)
{
    std::lock_guard lock(m_mutex);
    if (!m_handle) {
        // RTLD_NOW: a library missing a function its own code calls fails
        // here, in the open, rather than in the middle of writing a file.
        m_handle = dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            throw Failure(48, QStringLiteral("無法載入程式庫: ") + fileName() + QStringLiteral(" (") +
                                  loaderError() + QLatin1Char(')'));
    }
    dlerror();
    void *entry = dlsym(m_handle, name);
    if (!entry)
        throw Failure(453, QStringLiteral("程式庫 ") + fileName() + QStringLiteral(" 中找不到 ") +
                               QString::fromLatin1(name) + QStringLiteral(" (") + loaderError() +
                               QLatin1Char(')'));
    return entry;
}

} // namespace hof
