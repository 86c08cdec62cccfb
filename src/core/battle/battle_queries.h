// What the world model's hooks and marks read of a running battle: the
// fighter of an object, the tile value scripts see, whether a kill gives
// credit, where a fighter faces and which tiles lie around it, and the
// number of a battle class name.
#pragma once

#include "core/battle/ai_profile.h"
#include "core/grid/grid_view.h"
#include "platform/result.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"
#include "script/values/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qm {
struct BattleFighter;
struct Object;
struct World;
}

namespace qm::core {

inline constexpr size_t kMaxFighterWeapons = 16;

// A fighter's usable weapons, in world order.
struct FighterWeapons {
    std::array<Object*, kMaxFighterWeapons> items{};
    uint32_t count = 0;
    std::span<Object* const> list() const { return {items.data(), count}; }
};

// The weapons a fighter may attack with, at most 16 in world order: weapon
// objects not deleted, with an attack-zone row and a recharge counter not
// above 0, whose "owner" names the fighter (ASCII case ignored) or, for a
// hero, that lie ownerless in the party place 200. Every weapon counts as
// loaded: its ammunition is not asked.
FighterWeapons weapons(World& world, const BattleFighter& fighter);

// The first fighter of the active battle whose object is this one; none
// outside a battle.
BattleFighter* fighterOf(World& world, const Object& object);

// The list [x, y] of a tile, as hooks that take a tile receive it. Inside a
// battle a tile on the grid gives the value kept for it (the values of the
// whole grid are made on the first request); any other tile gets a fresh
// list. Made in the Runtime's string arena. Errors: OutOfMemory.
Result<Value> tileValue(World& world, Tile tile);

// Killing the fighter gives the kill bonus and a kill record: every fighter
// but a hero, a movable or an explodable one (boxes and barrels), or one
// whose object carries the NoKillCredit mark. A fixed obstacle gives it.
bool givesKillCredit(const BattleFighter& fighter);

// The tile `right` steps to the fighter's right and `ahead` steps ahead of
// it. It faces where Fighter.StandAngle(false) says, else by its object's
// "angle"; relative to the placed battle grid's rotation that facing is
// rounded to a quarter turn.
Tile tileRelative(World& world, const BattleFighter& fighter, int32_t right, int32_t ahead);

// A tile on the grid that a neutral fighter holds whose object has no
// variable "cnt_itm" (a prop, not a pick-up).
bool tileBlocked(const World& world, Tile tile);

// The battle class numbers of the World: its lent class names, else only
// `generic`, under the rules in force.
ai::ClassNumberOf classNumberOf(const World& world);

} // namespace qm::core
