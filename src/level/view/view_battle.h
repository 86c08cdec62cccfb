// The battle's part of the level view: the debug walk grid, the revealed
// grid lines, the tile marks of a battle (hover, turn arrows, item cross,
// walk and attack ranges, the enemies' turn, the free tile frame, the
// selected tile's trail) and the rings of the click marker and the dialog's
// speaker. `view::drawLevel` calls them in its order.
#pragma once

#include "level/play/play_state.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

namespace qm::view {

// Each does nothing when its condition does not hold (no battle grid, no
// battle, no marker, no line showing).
Status drawWalkGridDebug(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll);
Status drawGridLines(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll);
Status drawBattleMarks(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll,
                       platform::FPoint pointer);
Status drawClickMarker(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll);
Status drawSpeakerRing(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll);

} // namespace qm::view
