/*
 * Flips one role bit on an object, rebuilds the trait mask to match, and raises the gain or loss
 * event at a moment when the bit is set.
 */
#include "core/objects/roles.h"

#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"

namespace qm::roles {

Error setRole(Runtime& runtime, Object& object, Role role, bool grant)
{
    const uint8_t bit = role == Role::Hero ? kRoleHero : kRoleEnemy;
    if (((object.roleBits & bit) != 0) == grant) return Error::None;
    Value name = Value::ofString(role == Role::Hero ? "Hero" : "Enemy");
    if (grant) {
        object.roleBits |= bit;
        object.rebuildTraitMask();
        return runtime.callEvent(object, traits::hookMethod<"Fighter.OnRoleGained">(), {&name, 1}).error;
    }
    // Raised while bit and mask still stand, so that components bound to the role can hear of its
    // loss.
    const Error error = runtime.callEvent(object, traits::hookMethod<"Fighter.OnRoleLost">(), {&name, 1}).error;
    if (error != Error::None) return error;
    object.roleBits &= static_cast<uint8_t>(~bit);
    object.rebuildTraitMask();
    return Error::None;
}

} // namespace qm::roles
