// Moving the party and the battle's fighters where the camera looks: the
// party onto the points of a named area, and the selection of a fighter,
// which turns the battle camera to it and lets it take its fighting look.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {
struct World;
}

namespace qm::level {

// Member i of the party (disabled members keep their place and their
// number) goes onto point i of the named area (ASCII case ignored; an empty
// name takes the first unnamed area), or onto its control point facing
// point 0's angle when the area has fewer points. Whatever the member was
// doing ends. Mode 1 stands it on the battle walk map. Nothing without such
// an area.
void placePartyAtPath(World& world, std::string_view area, int32_t mode);

// Makes the battle's fighter the camera's focus, queues the selection sound
// when asked, and lets a shown fighter that does not walk play its fighting
// look once (two-handed when the item in its hand is). Nothing for a
// fighter index the battle does not have.
void selectFighter(World& world, uint16_t fighter, bool withSound);

} // namespace qm::level
