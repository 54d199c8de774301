/*
 * Builds a Letterhead from the configured customer name and logo file.
 */
#include "output/Letterhead.h"

#include "foundation/LocalConfig.h"

namespace hof {

Letterhead Letterhead::of(const LocalConfig &config)
{
    return Letterhead{config.gsCustName, config.gsLogoFile};
}

} // namespace hof
