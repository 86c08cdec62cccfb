// The score of one tile the plan's search reached: the best strike along the
// path so far (every weapon, aim tile and hit cell of the tile, worked out
// once per plan), and the standing of the tile itself (threat, distances to
// the opponents, the guard tile, the decoys and the fighter to stay near).
#pragma once

#include "combat/ai/plan_record.h"

#include <cstdint>
#include <span>

namespace qm::ai {

// The best strike from tile `here` over the plan's weapons and their aim
// tiles (the first of equal scores stays): none when no record scores.
// Raises Weapon.CanAim, Enemy.ScoreTile, Enemy.ScoreTarget and
// Fighter.CanBeStruck as the fighter's components and scoring call for.
TileAttack bestStrike(AiPlan& plan, core::Tile here);

// The score one hit cell adds to a strike of weapon `weapon` from `here` at
// `aim` with the aim's percentage.
int32_t cellScore(AiPlan& plan, const WeaponInfo& weapon, core::Tile here, core::Tile aim, uint8_t percent,
                  core::Tile cell);

// The tile's total score at depth `depth` after path strike `strike`, with
// the strike handed on. The mover's square is marked at the tile while the
// search calls it.
TileScore scoreTile(AiPlan& plan, uint64_t depth, core::Tile here, const PathStrike& strike);

// Whether a path of `length` tiles scoring `total` replaces the best: a
// higher score, or an equal one with a shorter path.
inline bool beats(int32_t total, uint64_t length, int32_t bestTotal, uint64_t bestLength)
{
    return total > bestTotal || (total == bestTotal && length < bestLength);
}

// Scores the tile (entry `depth` of `path`) and keeps it as the plan's best
// when it beats it; `strike` is updated in place for the tiles beyond.
void evaluateTile(AiPlan& plan, uint64_t depth, core::Tile here, PathStrike& strike,
                  std::span<const core::Tile> path);

// The walking distance from `from` to next to the plan's opponent `which`
// (in list order), through its memo layer; negative when unreachable.
float opponentDistance(AiPlan& plan, uint32_t which, core::Tile from);
// The least distance from `from` to an opponent, an unreachable one counting
// 100, and 10000 without opponents.
float nearestOpponent(AiPlan& plan, core::Tile from);

} // namespace qm::ai
