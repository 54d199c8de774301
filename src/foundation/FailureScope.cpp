#include "foundation/FailureScope.h"

namespace hof {

namespace {
// The innermost open scope; each links to the one around it.
FailureScope *g_innermost = nullptr;
} // namespace

FailureScope::FailureScope() : m_outer(g_innermost)
{
    g_innermost = this;
}

FailureScope::~FailureScope()
{
    g_innermost = m_outer;
}

void FailureScope::noteFailure()
{
    for (FailureScope *scope = g_innermost; scope; scope = scope->m_outer)
        ++scope->m_count;
}

} // namespace hof
