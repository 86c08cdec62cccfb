// Clicks on the play view outside the HUD: the left click in the world and
// in battle, the right click in the world, the two world click paths (with
// the game interface: walk the party and act on arrival; without: walk or
// use at once), the walk marker and the click error line.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "ui/state/play_cursor.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::level {
class PlayState;
}

namespace qm::battle {
class TurnParts;
}

namespace qm::ui::play {

// The parts of the App a click on the play view acts on.
struct ClickParts {
    World& world;
    level::PlayState& playState;  // camera follow, walk marker, drawn action list
    PlayCursor& cursor;
    ActionMenu& actionMenu;
    battle::TurnParts& turnParts;  // starts the attacks
};

// The left click at a level picture point. Errors of walks, scripts, hooks
// and the battle pass up; the caller logs them with `logClickError`.
Status leftClick(ClickParts& parts, platform::FPoint worldPoint);
// The right click outside battle: with the game interface the party walks
// there and examines on arrival (marked when taken); without it the click
// walks or uses.
Status rightClickWorld(ClickParts& parts, platform::FPoint worldPoint);

// The click with the game interface active; true when taken.
Result<bool> useObject(World& world, platform::FPoint point, bool rightClick, PlayCursor& cursor);
// The click without it, and the action menu's choice `actionNumber`; true when taken.
Result<bool> walkOrUse(World& world, platform::FPoint point, uint8_t actionNumber, PlayCursor& cursor);

// Shows the walk marker on the floor under the point, green when the last
// walk was possible, and queues its sound.
void showWalkMarker(level::PlayState& playState, World& world, platform::FPoint worldPoint);
// "walk: " and the error's name as a warning.
void logClickError(Error error);

} // namespace qm::ui::play
