// The level's anims drawn as 2D sprites, last object first, each sprite file
// loaded from the level's own store on first use and kept in the play
// state's sprite map (a failed load too, as an empty set).
#pragma once

#include "level/play/play_state.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

#include <cstddef>
#include <string_view>

namespace qm::view {

// The longest "sprite" name an anim may give; longer ones and empty ones are not drawn.
inline constexpr size_t kSpriteNameCapacity = 108;

// The set of a lower-cased sprite name. A name not in the map yet is read
// from the level's store; when that fails the warning "sprite <name>.spr:
// <error>" is written once and the empty set is kept. Throws std::bad_alloc.
TextureSet& spriteSet(level::PlayState& state, platform::Renderer& renderer, std::string_view key);

// Errors: Sdl (logged). Throws std::bad_alloc.
Status drawObjectSprites(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll);

} // namespace qm::view
