// The party's walks: one hero to a point, the party in formation behind the
// current hero, the party to a named walk point, and the point a hero walks
// to for an object.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"

#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui::play {

// Plans the hero's walk; true when it got walk steps or stands less than 40
// level pixels from the point. Sets the World's walk-possible flag likewise.
Result<bool> walkHeroTo(World& world, Object& hero, platform::FPoint point);
// The hero walks to the point (moved to the nearest walkable cell within 4
// when needed) and the others of the party gather around it; true when taken.
Result<bool> walkPartyTo(World& world, Object& hero, platform::FPoint point);
// The hero and the party walk to the level's walk point of that name (ASCII
// case ignored); nothing without one.
Status walkPartyToNamedPoint(World& world, Object& hero, std::string_view name);
// ("approach_x", "approach_y") when either is not 0, else the projected point.
platform::FPoint approachPoint(const World& world, const Object& object);

} // namespace qm::ui::play
