/*
 * Prepares what a level shows first: party members are moved onto an area's points, command-line
 * switches are written into the play state, and a start scroll is clamped to the picture. The
 * three functions share no data and none calls another, so each can be used alone.
 */
#include "level/play/start_view.h"

#include "core/world/party.h"
#include "core/camera/placement.h"
#include "core/world/world.h"
#include "level/play/play_state.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>

namespace qm::level {
namespace {

float held(float value, float size, float view)
{
    // Tested first because std::clamp would hand a NaN back unchanged: both of its comparisons are
    // false for one.
    if (std::isnan(value)) return 0.0f;
    // The limit is raised to 0 because std::clamp needs a high bound not below its low one: a
    // picture 500 wide in the 640 view would give -140.
    const float limit = std::isnan(size) ? 0.0f : std::max(size - view, 0.0f);
    return std::clamp(value, 0.0f, limit);
}

} // namespace

bool placePartyAtArea(World& world, std::string_view area)
{
    const auto& objects = world.runtime.objects;
    const bool found = std::any_of(objects.begin(), objects.end(), [&](const Object* object) {
        return object != nullptr && text::equalsIgnoreCase(object->name, area);
    });
    if (!found) return false;
    const world::Party party = world::party(world);
    int64_t point = 0;
    for (Object* member : party.objects()) world::placeAtPathPoint(world, *member, area, point++, 0);
    return true;
}

void applyStartSwitches(PlayState& state, const World& world, const StartSwitches& switches)
{
    state.showSprites = switches.hideObjects ? 0 : 1;
    state.view.showPathsAndAreas = switches.areas ? 1 : 0;
    // Any other layer leaves the picture and grid flags as they were.
    if (switches.walkLayer < 1 || switches.walkLayer > 3) return;
    const bool hasWalk = world.geometry.walk.has_value();
    const bool hasMap = switches.walkLayer == 1 ? hasWalk : switches.walkLayer == 2 && world.geometry.walk2.has_value();
    if (hasMap) state.view.walkMapPicture = switches.walkLayer;
    if (world.battle.active != 0 && !hasWalk) state.view.showWalkGrid = 1;
}

platform::FPoint holdStartScroll(platform::FPoint scroll, platform::FPoint offset, float pictureWidth,
                                 float pictureHeight)
{
    return {held(scroll.x + offset.x, pictureWidth, 640.0f), held(scroll.y + offset.y, pictureHeight, 480.0f)};
}

} // namespace qm::level
