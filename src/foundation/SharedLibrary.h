#pragma once

#include <QString>

#include <mutex>

namespace hof {

// A shared library opened the first time a run needs it, not when the
// program starts. The PostgreSQL client, libgsf and libxlsxwriter bring
// over thirty libraries of their own (Kerberos, LDAP, TLS, GIO, XML); a run
// that never cancels a PostgreSQL statement, reads an .xls template or
// writes an .xlsx does not load any of them.
//
//     SharedLibrary lib("libxlsxwriter.so.4");
//     auto *close = lib.function<decltype(workbook_close)>("workbook_close");
//
// A library that cannot be opened throws Failure 48 and a missing entry
// point Failure 453, both naming the library; the next call tries again.
// Opened once, a library stays loaded until the program ends.
class SharedLibrary
{
public:
    explicit SharedLibrary(const char *fileName);
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    QString fileName() const { return QString::fromUtf8(m_fileName); }

    // The entry point `name`, typed as the library's header declares it.
    template <typename Function> Function *function(const char *name)
    {
        return reinterpret_cast<Function *>(symbol(name));
    }

private:
    void *symbol(const char *name);

    const char *m_fileName;
    void *m_handle = nullptr;
    std::mutex m_mutex;
};

// Points the member of `table` named after the C function `fn` at the
// library's entry point of that name, typed by the function's declaration.
#define HOF_BIND(library, table, fn) (table).fn = (library).function<decltype(::fn)>(#fn)

} // namespace hof
