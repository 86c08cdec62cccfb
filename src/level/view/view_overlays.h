// The battle view's tile marks, drawn as triangles into the current target
// in frame coordinates: a filled tile, a walk range, a weapon's effect zone,
// a fighter's footprint.
#pragma once

#include "core/world/battle_state.h"
#include "level/play/play_state.h"
#include "loaders/levels/grid_file.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"

#include <cstdint>
#include <span>

namespace qm::view {

// The tile's four corners on the level's floor (the grid floor row's offset
// included), projected with the World's camera. Errors: Sdl (logged).
Status fillTile(level::PlayState& state, platform::Renderer& renderer, const LevelGrid& grid, int32_t column,
                int32_t row, platform::FColour colour, platform::FPoint scroll);

// Every grid cell that a fighter with a footprint of n tiles covers from a
// tile of the field that is not below 0 (NaN included). Errors: OutOfMemory,
// Sdl.
Status drawWalkRange(level::PlayState& state, platform::Renderer& renderer, const LevelGrid& grid,
                     platform::FPoint scroll, const BattleState& battle, std::span<const float> field,
                     int32_t footprint, platform::FColour colour);

// The weapon's zone tiles of the target's direction around the target, off
// the grid and blocked ones dropped, at most 128, in "cftEffectRange".
// Nothing without a row or for a direction above 3. Errors: Sdl.
Status drawEffectZone(level::PlayState& state, platform::Renderer& renderer, const LevelGrid& grid,
                      platform::FPoint scroll, const BattleState& battle, const Object& weapon,
                      const AttackTile& target, float alpha);

// The fighter's n × n tiles in "cftFighterArea". Errors: Sdl.
Status drawFighterArea(level::PlayState& state, platform::Renderer& renderer, const LevelGrid& grid,
                       platform::FPoint scroll, const BattleFighter& fighter, float alpha);

} // namespace qm::view
