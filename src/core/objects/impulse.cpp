/*
 * Reverses or starts a movement with one state write: a toggle turns 0 or 3 into 1, and 1 or 2
 * into 3.
 */
#include "core/objects/impulse.h"

#include "script/runtime/hook_families.h"

namespace qm::activeAnim {

void impulse(Object& object, int32_t mode)
{
    const int32_t state = varInt<"state">(object);
    if ((state == 0 || state == 3) && mode != kCloseOnly)
        setVarInt<"state">(object, 1);
    else if ((state == 1 || state == 2) && mode != kOpenOnly)
        setVarInt<"state">(object, 3);
}

} // namespace qm::activeAnim
