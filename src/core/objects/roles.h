// The engine roles Hero and Enemy of an object: granting or taking one
// switches the components bound to it on or off (the trait mask is rebuilt)
// and tells the object's components through Fighter.OnRoleGained and
// Fighter.OnRoleLost.
#pragma once

#include "platform/error.h"
#include "script/runtime/object.h"

#include <cstdint>

namespace qm {
struct Object;
struct Runtime;
}

namespace qm::roles {

enum class Role : uint8_t { Hero = 0, Enemy = 1 };

// Nothing happens, and no event is raised, when the object already is as
// asked. A grant sets the role, rebuilds the mask and then raises
// OnRoleGained with the role's name ("Hero" or "Enemy"); the role stays even
// when the event fails. A take raises OnRoleLost first and keeps the role
// when it fails; otherwise it clears the role and rebuilds the mask. Gives
// the event's error.
Error setRole(Runtime& runtime, Object& object, Role role, bool grant);

inline bool hasRole(const Object& object, Role role)
{
    return (object.roleBits & (role == Role::Hero ? kRoleHero : kRoleEnemy)) != 0;
}

} // namespace qm::roles
