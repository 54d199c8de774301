#include "foundation/StatusTarget.h"

namespace hof {

StatusTarget::~StatusTarget() = default;

} // namespace hof
