// Choosing the current hero (by name, in battle, whether one may be chosen),
// scrolling the view, putting the party in a row on screen at start, and
// the impulse that switches every active animation.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "ui/state/view_state.h"

#include <span>
#include <string_view>

namespace qm {
struct BattleState;
struct Object;
struct World;
}

namespace qm::level {
class PlayState;
}

namespace qm::ui::play {

// Makes the named hero current (an actor of the party that may be selected)
// and queues the selection sound; nothing for any other name.
Status selectHero(World& world, std::string_view name);
// Always in a battle level, else what Hero.CanSelect answers (yes on no answer or an error).
bool heroSelectable(World& world, Object& hero);
// Selects the hero's fighter: a facing pick of another fighter is dropped.
Status selectBattleHero(BattleState& battle, World& world, Object& hero);
// Moves the view by (dx, dy), kept within 0 and the picture size less the
// 640 × 480 frame; stops the camera following the hero when `playing` is given.
void scrollBy(ViewState& view, platform::FPoint pictureSize, level::PlayState* playing, float dx, float dy);
// Puts every enabled actor not yet placed in a row from the frame point
// (x + 280, y + 300), 40 right and 10 down apart, facing 0.8.
void placeHeroesRow(World& world, float x, float y);
// Active animations in state 1 or 2 go to 3, those in 0 or 3 to 1.
void impulseActiveAnims(std::span<Object* const> objects);

} // namespace qm::ui::play
