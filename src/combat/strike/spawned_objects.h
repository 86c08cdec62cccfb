// Objects an attack makes during a battle (bombs, decoys, what a strike
// leaves behind): named by the world's spawn counter, made from an
// archetype or a classic class, set up and placed.
#pragma once

#include "core/objects/host.h"
#include "platform/result.h"

#include <array>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::battle {

// A new object named `base` followed by the raised spawn counter
// (`BattleState.spawnCounter`), made through the World's archetype hook or
// else from the classic class `archetype` with the initial engine values
// `initial`; its "init", Object.OnCreate, "post_init" and Actor.OnStart run
// in that order, then it stands at `at`, placed, with its first idle. None
// when nothing of that name can be made. Errors: NoSpaceLeft for a name
// over 32 bytes, OutOfMemory, and the first error of its set-up (the
// object then stays in the World).
Result<Object*> spawnObject(World& world, std::string_view base, std::string_view archetype,
                            const ClassRecord& initial, std::array<float, 3> at);

} // namespace qm::battle
