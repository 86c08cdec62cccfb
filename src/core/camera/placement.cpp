#include "core/camera/placement.h"

#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

#include <cmath>

namespace qm::world {
namespace {

// The first area of that name; an empty name takes the first unnamed one.
const LevelArea* findArea(const LevelGeometry& geometry, std::string_view name)
{
    for (const LevelArea& area : geometry.areas)
        if (text::equalsIgnoreCase(area.name, name)) return &area;
    return nullptr;
}

// Whatever the actor was doing ends: its queue, wait and turn are dropped,
// its walk is cut short and its walk animation settled; an animation it
// waited for no longer holds it.
void interruptActor(World& world, Object& object)
{
    ActorState& actor = object.host->actor;
    actor.actions.clear();
    actor.waitTicks = 0;
    actor.turning = 0;
    world.services.animation->stopWalk(object);
    world.services.animation->useWalkAnim(object);
    if (actor.waitForAnimation == 1) actor.interrupted = 1;
}

// The offset of a footprint's centre from its tile's corner, in tiles.
float footprintOffset(int32_t tiles)
{
    switch (tiles) {
    case 1: return 0.5f;
    case 4: return 1.0f;
    case 9: return 1.5f;
    default: return 0.0f;
    }
}

} // namespace

void placeAtPathPoint(World& world, Object& object, std::string_view path, int64_t point, int32_t mode)
{
    // The point is looked up before anything changes: a bad one leaves the
    // actor busy with what it was doing.
    const LevelArea* const area = findArea(world.geometry, path);
    if (!area || point < 0 || static_cast<uint64_t>(point) >= area->points.size()) return;
    const levelText::Vec3& at = area->points[static_cast<size_t>(point)];
    const bool battleFloor = mode == 1;
    if (object.host) {
        interruptActor(world, object);
        object.host->actor.onBattleFloor = battleFloor ? 1 : 0;
    }
    const WorldPoint floor = projection::screenToFloor(world, battleFloor, at[0], at[1]);
    objectVars::setPosition(object, floor.x, floor.y, floor.z);
    objectVars::storeCoordinate(objectVars::angle(object), at[2]);
    if (object.host) object.host->actor.placed = 1;
}

std::optional<std::array<float, 3>> squareCentre(const World& world, int32_t column, int32_t row, uint32_t footprint)
{
    if (!world.geometry.grid) return std::nullopt;
    const LevelGrid& grid = *world.geometry.grid;
    const float half = static_cast<float>(footprint) * 0.5f;
    const float a = (static_cast<float>(column) + half) * grid.xSize;
    const float b = (static_cast<float>(row) + half) * grid.ySize;
    const float cs = std::cos(grid.rotation);
    const float sn = std::sin(grid.rotation);
    return std::array<float, 3>{grid.centerX + a * cs - b * sn, grid.centerY + a * sn + b * cs, grid.centerZ};
}

void placeOnTile(World& world, Object& object, float column, float row, float direction)
{
    if (!world.geometry.grid) return;
    const LevelGrid& grid = *world.geometry.grid;
    const float offset = footprintOffset(varInt<"footprint_tiles">(object));
    const float along = grid.xSize * (column + offset);
    const float across = grid.ySize * (row + offset);
    const float cs = std::cos(grid.rotation);
    const float sn = std::sin(grid.rotation);
    objectVars::setPosition(object, grid.centerX + along * cs - across * sn, grid.centerY + along * sn + across * cs,
                            grid.centerZ);
    objectVars::storeCoordinate(objectVars::angle(object), direction * 3.1415927f * 0.25f);
    if (object.host) object.host->actor.placed = 1;
}

void placeOnTileByValues(World& world, Object& object, std::span<const Value> values)
{
    if (values.size() < 2) return;
    const auto number = [&](size_t i) { return i < values.size() ? static_cast<float>(values[i].toInt()) : 0.0f; };
    placeOnTile(world, object, number(0), number(1), number(2));
}

} // namespace qm::world
