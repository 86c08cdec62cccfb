// Fighters joining a running battle: the object made from a data block, a
// classic fighter file or a bare name of a classic fighter script, armed with
// its listed weapons (or ones borrowed from a fighter of its kind), set on
// its tile and enlisted.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>
#include <string_view>

namespace qm {
struct Class;
struct Object;
struct World;
}

namespace qm::battle {

// The fighter made from `name` on the tile (x, y) for the side, enlisted;
// `passive` sets its "ai_mode" to 2. None, without an error, when the
// world is in no battle, the battle is full, the tile is off the grid,
// blocked or taken, the name is no safe class file, its class does not
// load ("spawn <name>: <error>" is warned), or its square does not fit (the
// made object is then disabled and marked deleted). Errors: OutOfMemory and
// those of the object's creation and script calls; an object made stays.
Result<Object*> addFighterAt(World& world, std::string_view name, int32_t x, int32_t y, BattleSide side,
                             bool passive);

// The generated classic fighter file "qm_spawn_<name>.ftr" of a bare name
// (1 to 64 of A-Z, a-z, 0-9 and '_') whose "<name>.ss" the World can
// resolve, registered among its generated sources once; empty otherwise.
// Errors: OutOfMemory, and those of resolving the script.
Result<std::string_view> spawnScriptName(World& world, std::string_view name);

// A weapon object of the class for the owner: "class_init" and "init" run,
// "owner" the owner's name, "place" the place. Errors: those of the object's
// creation and the calls, OutOfMemory.
Result<Object*> makeHeldWeapon(World& world, std::string_view objectName, Class& cls, std::string_view ownerName,
                               int32_t place);

} // namespace qm::battle
