/*
 * Status bars count as watched unless a subclass says otherwise.
 */
#include "foundation/StatusTarget.h"

namespace hof {

StatusTarget::~StatusTarget() = default;

bool StatusTarget::watched() const
{
    return true;
}

} // namespace hof
