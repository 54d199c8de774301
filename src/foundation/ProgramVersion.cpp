/*
 * Joins the three version macros with dots: 2, 4 and 1 give "2.4.1".
 */
#include "foundation/ProgramVersion.h"

namespace hof {

QString ProgramVersion::text()
{
    return QStringLiteral("%1.%2.%3").arg(HOF_VERSION_MAJOR).arg(HOF_VERSION_MINOR).arg(HOF_VERSION_PATCH);
}

} // namespace hof
