// What the level view draws over the scene for the player's area menu and
// for debugging: an area's open action list, a walk map's picture, and the
// level's path links and named areas with their names.
#pragma once

#include "level/play/play_state.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

namespace qm::view {

// A row of the action list, in pixels.
inline constexpr float kActionRowWidth = 70.0f;
inline constexpr float kActionRowHeight = 14.0f;

// The row of the list under the pointer (frame coordinates), or -1.
int32_t actionRowAt(const level::ActionList& list, platform::FPoint scroll, platform::FPoint pointer);

// Each errors with Sdl (logged). Throws std::bad_alloc.
Status drawActionList(const level::ActionList& list, platform::Renderer& renderer, platform::FPoint scroll,
                      platform::FPoint pointer);
Status drawWalkMapPicture(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll);
Status drawPathsAndAreas(const World& world, platform::Renderer& renderer, platform::FPoint scroll);

} // namespace qm::view
