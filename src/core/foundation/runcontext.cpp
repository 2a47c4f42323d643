/*
 * Returns the current site's run context, or built-in defaults without a site.
 */
#include "runcontext.h"

#include "site.h"

namespace velmora {

const RunContext &runContext()
{
    static const RunContext defaults;
    const Site *site = Site::current();
    return site ? site->context() : defaults;
}

} // namespace velmora
