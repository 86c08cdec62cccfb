// The working record of one plan: what the plan prepares once (weapons,
// fighters, opponents, the threat map, the distance layers) and what the
// scoring of each reached tile reads. Lives for one call of `ai::plan`.
#pragma once

#include "combat/ai/plan.h"
#include "core/battle/ai_profile.h"
#include "core/grid/aim_tiles.h"
#include "core/grid/grid_view.h"
#include "core/world/ai_scratch.h"
#include "core/world/battle_state.h"
#include "rules/lookups/row_key.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm::ai {

inline constexpr size_t kMaxPlanWeapons = 16;
inline constexpr size_t kMaxDecoys = 4;
inline constexpr uint8_t kNoResistance = 0xFF;

enum class AiMode : int32_t { Free = 0, Target = 1, Passive = 2, Guard = 3 };

// One weapon the fighter plans with.
struct WeaponInfo {
    Object* weapon = nullptr;
    const rows::PatternRow* zone = nullptr;
    uint8_t aimKind = 0;  // the kind of its weapon class row
    int32_t maxDamage = 0;
    int32_t weaponClass = 0;
    int32_t range = 0;  // 0: no limit
    uint8_t secondary = 0;
    uint8_t resistance = kNoResistance;  // the resistance its damage kind meets, if any
    uint8_t hasCanAim = 0;
};

// One fighter of the battle as a target.
struct FighterInfo {
    rules::RowKey key;
    int32_t classicId = 0;
    int32_t hp = 0;
    uint8_t monitor = 0;
    uint8_t disabler = 0;  // the first effect of its weapon's class
    uint8_t hasDisabler = 0;
};

// The best strike along the path so far, handed down the search.
struct PathStrike {
    uint64_t step = 0;
    Object* weapon = nullptr;
    int32_t score = 0;
    core::Tile aim{};
    uint8_t zone = 0;
    uint8_t percent = 0;
    friend bool operator==(const PathStrike&, const PathStrike&) = default;
};

// The profile's scoring constants as resolved for the plan.
struct ProfileValues {
    int32_t damageBonus = 0;
    int32_t allyPenalty = 0;
    int32_t lock = 0;
    int32_t monitor = 0;
    int32_t decoyPull = 0;
    bool decoys = false;
    bool stepAway = false;
    bool threat = false;
};

// A reached tile's total score and the strike it carries on.
struct TileScore {
    int32_t total = 0;
    PathStrike strike;
};

struct AiPlan {
    World* world = nullptr;
    BattleState* battle = nullptr;
    core::GridView grid;
    std::span<uint16_t> occupancy;
    AiScratch* scratch = nullptr;

    BattleFighter self;  // a copy of the mover's record
    uint16_t mover = 0;
    PlanProfile profile;
    ProfileValues values;
    int32_t attackWeight = 0;
    int32_t threatWeight = 0;
    int32_t opponentWeight = 0;
    int32_t guardWeight = 0;
    AiMode mode = AiMode::Free;
    float angle = 0.0f;  // the fighter's facing in radians

    std::array<WeaponInfo, kMaxPlanWeapons> weapons{};
    uint32_t weaponCount = 0;
    std::array<FighterInfo, kMaxFighters> fighters{};

    std::array<uint16_t, kMaxFighters> opponents{};
    uint32_t opponentCount = 0;
    std::array<core::Tile, kMaxFighters> opponentTiles{};
    std::array<core::Tile, kMaxDecoys> decoyTiles{};
    uint32_t decoyCount = 0;
    core::Tile guardTile{};
    uint8_t hasGuardTile = 0;
    uint16_t lockTarget = 0;
    uint8_t hasLock = 0;
    uint8_t hasNearField = 0;

    uint8_t mayMove = 0;
    uint8_t mayAttack = 0;
    uint8_t hasScoreTarget = 0;
    uint8_t hasScoreTile = 0;
    uint32_t scoreTargetCalls = 0;
    uint32_t canAimCalls = 0;

    AiPlanResult best;
    std::array<core::AimTile, core::kAimTileCapacity> aims{};  // one weapon's aim tiles from one tile

    std::span<float> layer(size_t index) const
    {
        return std::span<float>(scratch->floatLayers).subspan(index * grid.cellCount(), grid.cellCount());
    }
    bool strikes() const { return mayAttack || profile.scoring.wakeful; }
};

} // namespace qm::ai
