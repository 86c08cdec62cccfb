// The first entry's view of a level opened at start-up: the party on a
// named area, the object and overlay switches of the command line, and the
// start scroll held inside the picture.
#pragma once

#include "platform/sdl/draw_types.h"

#include <cstdint>
#include <string_view>

namespace qm {
struct World;
}

namespace qm::level {

class PlayState;

struct StartSwitches {
    bool hideObjects = false;
    bool areas = false;
    uint8_t walkLayer = 0;  // 0 none, 1 to 3 that walk map
};

// Puts party member i on point i of the area the object named `area` (ASCII
// case ignored) stands for. False when no object has that name: the party
// stays where the level put it.
bool placePartyAtArea(World& world, std::string_view area);

// Objects shown unless hidden, the areas overlay, and the walk map of the
// walk layer when the level has it; a battle level without the first walk
// map shows its cells instead.
void applyStartSwitches(PlayState& state, const World& world, const StartSwitches& switches);

// `scroll` + `offset`, each coordinate held between 0 and the picture's size
// less the 640 × 480 view (never below 0); a value that is not a number
// becomes 0.
platform::FPoint holdStartScroll(platform::FPoint scroll, platform::FPoint offset, float pictureWidth,
                                 float pictureHeight);

} // namespace qm::level
