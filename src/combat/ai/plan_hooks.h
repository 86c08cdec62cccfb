// The script hooks a plan asks, each read the way the plan relies on: a
// forced target, a weapon's use and aim vetoes, the score of a hit tile and
// of a target, and whether a target may be struck from a tile.
#pragma once

#include "core/grid/grid_view.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>

namespace qm {
struct Object;
struct World;
}

namespace qm::ai {

struct AiPlan;

// Enemy.PreferTarget() when a component of the fighter implements it: the
// object answered, or none (no answer, an answer that is no object).
// Errors: the call's.
Result<Object*> preferTarget(World& world, Object& fighter);

// Fighter.CanUse(weapon): false only for an answer of 0, 0.0, "", false or
// nil; no answer or a script error keeps the weapon.
bool canUse(World& world, Object& fighter, Object& weapon);

// Weapon.CanAim(user, [x, y]) with the weapon as host: false only for a
// veto answer; a script error or a tile value that cannot be made keeps it.
bool canAim(World& world, Object& weapon, Object& user, core::Tile tile);

// What Enemy.ScoreTile is asked about one hit cell.
struct ScoreTileQuestion {
    core::Tile cell{};
    Object* occupant = nullptr;
    Object* weapon = nullptr;
    core::Tile here{};
    core::Tile aim{};
    int32_t damage = 0;
    int32_t percent = 0;
};
// The answer as a score (Value::toInt); none when the call fails, nobody
// answers or a tile value cannot be made.
std::optional<int32_t> scoreTile(World& world, Object& fighter, const ScoreTileQuestion& question);

// Counts one ScoreTarget call in the plan and asks Enemy.ScoreTarget
// (occupant, weapon, score) of the planning fighter: the answer as a score,
// or `score` unchanged for no answer or a script error.
int32_t enemyScoreTarget(AiPlan& plan, Object* occupant, Object* weapon, int32_t score);

// Fighter.CanBeStruck(from_tile), asked only when a component of the target
// implements it: true when it vetoes. No answer, a script error or a tile
// value that cannot be made give false.
bool cannotBeStruck(World& world, Object& target, core::Tile from);

} // namespace qm::ai
