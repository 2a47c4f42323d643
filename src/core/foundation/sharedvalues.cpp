/*
 * Gives every caller the same SharedValues, made on first use.
 */
#include "sharedvalues.h"

namespace velmora {

SharedValues &shared()
{
    static SharedValues values;
    return values;
}

} // namespace velmora
