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

// The functions of one library, named once in a list macro that calls its
// argument for each of them:
//
//     #define HOF_GSF_FUNCTIONS(X) X(gsf_init) X(gsf_input_read) ...
//     HOF_FUNCTION_TABLE(GsfFunctions, HOF_GSF_FUNCTIONS)
//     ... openedTable<GsfFunctions>(HOF_GSF_LIBRARY).gsf_input_read(...)
//
// declares struct GsfFunctions, a member per function typed by the
// library header's declaration (a wrong signature does not compile), and
// GsfFunctions::bind, which finds them all in an opened library.
// clang-format off
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define HOF_TABLE_MEMBER(fn) decltype(&::fn) fn = nullptr;
#define HOF_TABLE_BIND(fn) table.fn = library.function<decltype(::fn)>(#fn);
#define HOF_FUNCTION_TABLE(Type, list) \
    struct Type \
    { \
        list(HOF_TABLE_MEMBER) \
        static Type bind(hof::SharedLibrary &library) \
        { \
            Type table; \
            list(HOF_TABLE_BIND) \
            return table; \
        } \
    };
// clang-format on

// The function table of the library file, bound on first use (once per
// table type; a failed open throws and is tried again next time).
template <typename Table> const Table &openedTable(const char *fileName)
{
    static SharedLibrary library(fileName);
    static const Table table = Table::bind(library);
    return table;
}

} // namespace hof
