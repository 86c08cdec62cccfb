// The battle AI's plan of one fighter's turn: where it walks, whether and
// with which weapon it strikes, at which tile, and at which step of its walk.
// Every path the fighter's walk budget allows is followed, every tile on it
// scored, and the best path wins.
#pragma once

#include "core/grid/grid_view.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <limits>

namespace qm {
struct BattleState;
struct Object;
struct World;
}

namespace qm::ai {

inline constexpr uint32_t kPlanPathCapacity = 32;  // the start tile and 31 steps

// One plan's answer; the enemies' turn keeps it as its current plan.
struct AiPlanResult {
    uint64_t pathLength = 0;  // tiles of the chosen path, the start included; 0: nothing was scored
    uint64_t strikeStep = 0;  // the path entry the fighter strikes from
    uint8_t hasStrike = 0;
    Object* weapon = nullptr;  // none without a strike
    // Walking distance from the start tile to the nearest opponent: 100 for
    // an unreachable one, 10000 when there is none.
    float nearestDistance = 0.0f;
    std::array<core::Tile, kPlanPathCapacity> path{};  // entries past pathLength are 0, 0
    core::Tile aim{};  // the tile struck
    uint8_t zone = 0;     // the zone kind laid around the aim tile
    uint8_t percent = 0;  // of the weapon's damage dealt there
    int32_t score = std::numeric_limits<int32_t>::min();

    friend bool operator==(const AiPlanResult&, const AiPlanResult&) = default;
};

// How the paths are followed. Both give the same plan, the same hook calls in
// the same order and the same log lines; the faithful walk revisits every
// subtree and serves as the reference. `Floor` is the benchmarks' lower
// bound: every tile the fighter can walk to scored once, with no path (its
// plan keeps only the best single tile and is no turn to play).
enum class SearchKind : uint8_t { Memoised = 0, Faithful = 1, Floor = 2 };

// What one plan did, for tests and benchmarks.
struct PlanCounters {
    uint64_t tilesScored = 0;  // tiles scored, one per reached (path, tile)
    uint64_t memoStates = 0;   // distinct subtrees the memoised walk kept
};

struct PlanOptions {
    SearchKind search = SearchKind::Memoised;
    PlanCounters* counters = nullptr;  // filled when given
};

// Plans the turn of fighter `fighter` of the battle (world.battle).
//
// It reads the fighter's profile (rule rows and `Enemy.AiProfile`), its
// object variables (weights, "ai_mode", "attack_locked", "walk_range", ...),
// its usable weapons and those of its opponents, and the battle grid.
// Hooks it raises, on the main thread, in this order: `Enemy.AiProfile`
// (enemies only), `Enemy.PreferTarget` (when no target is locked yet),
// `Fighter.CanUse` per usable weapon, then while scoring `Weapon.CanAim`,
// `Enemy.ScoreTile`, `Enemy.ScoreTarget` and `Fighter.CanBeStruck` (hero
// planners only), each only when a component implements it.
// It writes to the battle log, when one is open: "  PreferTarget <name>:
// <target>" when that hook picked the target, then "  ScoreTarget <name>:
// <n> calls" and "  CanAim <name>: <n> calls" when those hooks were asked.
// It keeps its scratch arrays in world.ai, reallocated only when the grid's
// cell count changed (`freeScratch` gives them back when the battle ends).
// The occupancy map is changed while it runs and given back as it was.
//
// A negative walk budget scores nothing: path length 0, no strike, the
// smallest score. A fighter that may not move plans its start tile alone.
// Errors: OutOfMemory (the scratch arrays, all freed then, or script values),
// and an error of the `Enemy.PreferTarget` call, which ends the plan before
// the occupancy is touched (the event call itself warns about a handler's
// script error and takes it for no answer). Errors of the other hooks are
// dropped. A fighter index that is not the battle's gives an empty plan.
Result<AiPlanResult> plan(BattleState& battle, World& world, uint16_t fighter, const PlanOptions& options = {});

} // namespace qm::ai
