/*
 * Finds which party members stand inside each listening area's polygon and raises an event for
 * each one whose answer changed. The previous answer lives in the area's host and is replaced on
 * every pass, so events come from comparing two passes. Only current party members are compared,
 * so one who has left the party gets no leave event.
 */
#include "level/sim/area_events.h"

#include "core/camera/named_list.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/world/party.h"
#include "level/sim/area_polygons.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <array>

namespace qm::level::areaEvents {
namespace {

using InsideSet = std::array<Object*, world::kPartyCapacity>;

bool holds(const InsideSet& set, const Object* member)
{
    return std::find(set.begin(), set.end(), member) != set.end();
}

Status raiseFor(World& world, Object& area, const world::Party& party)
{
    const LevelArea* polygon = list::findNamed40(world.geometry.areas, varString<"areaname">(area));
    InsideSet inside{};
    for (uint32_t i = 0; i < party.count; ++i) {
        Object* member = party.members[i];
        // A member skipped here keeps a null slot and so counts as outside, which raises a leave
        // event if the stored set still holds them.
        if (!polygon || !member->enabled || !member->host || member->host->actor.placed != 1) continue;
        const PicturePoint at = projection::projectObject(world, *member);
        if (geom::pointInPolygon(at.x, at.y, polygon->outline)) inside[i] = member;
    }
    // The new set is stored before any handler runs, so the next pass compares with it even if a
    // handler fails.
    const InsideSet before = area.host->areaInside;
    area.host->areaInside = inside;
    Runtime& runtime = world.runtime;
    for (uint32_t i = 0; i < party.count; ++i) {
        Object* member = party.members[i];
        // The old set is searched by pointer, not by position, so a change in party order raises
        // nothing.
        const bool wasInside = holds(before, member);
        const bool isInside = inside[i] == member;
        if (wasInside == isInside) continue;
        std::array<Value, 1> argument = {member->asValue()};
        const TraitMethod& method =
            wasInside ? traits::hookMethod<"Area.OnLeave">() : traits::hookMethod<"Area.OnEnter">();
        QM_TRY(runtime.callEvent(area, method, argument).error);
    }
    return success();
}

} // namespace

bool listens(const Object& area) { return traits::bit<"OnEnter">(area) || traits::bit<"OnLeave">(area); }

Status raise(World& world)
{
    const world::Party party = world::party(world);
    // Handlers may create objects: walk by index.
    for (size_t i = 0; i < world.runtime.objects.size(); ++i) {
        Object& object = *world.runtime.objects[i];
        if (!object.host || object.host->kind != HostKind::Area || !object.enabled || !listens(object)) continue;
        QM_TRY(raiseFor(world, object, party));
    }
    return success();
}

} // namespace qm::level::areaEvents
