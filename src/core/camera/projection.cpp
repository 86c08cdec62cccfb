/*
 * Turns world positions into points of the level picture, and picture points back into floor
 * positions and battle grid tiles. The camera arithmetic sits in the inline project and unproject;
 * the functions here choose what to feed them. A picture point fixes only a line of sight, so each
 * way back first needs a height, taken from a walk map, from the grid's floor or as 0.
 * screenToTile undoes the rotation that gridPoint applies, so a change to one needs the matching
 * change in the other.
 */
#include "core/camera/projection.h"

#include "core/world/world.h"
#include "loaders/levels/grid_file.h"
#include "loaders/levels/walk_map.h"
#include "platform/checked.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <cmath>

namespace qm::projection {
namespace {

constexpr float kDefaultActorScale = 0.15f;
constexpr float kRaise = 160.0f;

// The grid cell of a picture coordinate: floor of an eighth, held within
// +-1e9 (NaN takes a bound) so the conversion is defined.
int32_t cellOf(float picture)
{
    // Floor, unlike a plain cast, keeps points left of or above the map outside it: 20 gives cell
    // 2, but -3 gives -1, where truncation would give cell 0.
    float cell = std::floor(picture * 0.125f);
    if (std::isnan(cell)) cell = -1e9f;
    return static_cast<int32_t>(std::clamp(cell, -1e9f, 1e9f));
}

const WalkMap* present(const std::optional<WalkMap>& map) { return map ? &*map : nullptr; }

} // namespace

float actorScale(const Object* object)
{
    const VarSlot* slot = object ? getVar<"actor_scale">(*object) : nullptr;
    // A text that does not parse, and every kind but numbers, texts and
    // bools, reads as 0 and falls back.
    const float scale = slot ? slot->value.toFloat() : 0.0f;
    // A NaN scale fails this comparison too, so it also takes the default.
    return scale > 0.0f ? scale : kDefaultActorScale;
}

PicturePoint projectObject(const World& world, const Object& object)
{
    const ProjectedPoint point = project(world.camera, objectVars::position(object));
    return {point.x, point.y};
}

PicturePoint projectRaisedPoint(const World& world, WorldPoint point)
{
    // With the default scale of 0.15 the point rises by 24 units.
    point.z += kRaise * actorScale(world.currentLevel);
    const ProjectedPoint projected = project(world.camera, point);
    return {projected.x, projected.y};
}

float sampleHeight(const WalkMap& grid, float pictureX, float pictureY)
{
    const int32_t cx = cellOf(pictureX);
    const int32_t cy = cellOf(pictureY);
    // The sign tests come first because a negative cell cast to unsigned would become a huge one.
    if (cx < 0 || cy < 0 || static_cast<uint32_t>(cx) >= grid.width || static_cast<uint32_t>(cy) >= grid.height)
        return 0.0f;
    // Rows follow one another: in a map 100 cells wide, cell (2, 1) has index 102. The size test
    // below covers a cell list shorter than width times height.
    const uint64_t index = static_cast<uint64_t>(cy) * grid.width + static_cast<uint64_t>(cx);
    return index < grid.cells.size() ? static_cast<float>(grid.cells[index].height) : 0.0f;
}

WorldPoint screenToFloorOnGrid(const World& world, const WalkMap& grid, float pictureX, float pictureY)
{
    return unproject(world.camera, pictureX, pictureY, sampleHeight(grid, pictureX, pictureY));
}

WorldPoint screenToFloor(const World& world, bool battle, float pictureX, float pictureY)
{
    const WalkMap* grid = battle ? present(world.geometry.walk2) : nullptr;
    if (!grid) grid = present(world.geometry.walk);
    if (grid) return screenToFloorOnGrid(world, *grid, pictureX, pictureY);
    return unproject(world.camera, pictureX, pictureY, 0.0f);
}

std::optional<Tile> screenToTile(const World& world, float pictureX, float pictureY)
{
    if (!world.geometry.grid) return std::nullopt;
    const LevelGrid& grid = *world.geometry.grid;
    const Camera& camera = world.camera;
    // The floor height of the grid in world units: the perspective camera
    // measures heights from its floor plane.
    const float height = (camera.on & 1) ? grid.centerZ - camera.floorZ / camera.scale : grid.centerZ;
    // In perspective, unproject multiplies the height by the scale and adds floorZ, so the
    // subtraction above makes the ray meet the plane at exactly centerZ times the scale.
    const WorldPoint p = unproject(camera, pictureX, pictureY, height);
    const float dx = p.x - grid.centerX;
    const float dy = p.y - grid.centerY;
    const float sn = std::sin(grid.rotation);
    const float cs = std::cos(grid.rotation);
    // Turns the offset back by the grid's rotation and divides by the tile size: unrotated, with
    // tiles 2 wide, an offset of 5 gives 2.5, hence column 2.
    const float a = (cs * dx + sn * dy) / grid.xSize;
    const float b = (cs * dy - sn * dx) / grid.ySize;
    const int64_t column = checked::truncate64(std::floor(a - 0.5f + 0.5f));
    const int64_t row = checked::truncate64(std::floor(b - 0.5f + 0.5f));
    if (column < 0 || row < 0 || column >= grid.width || row >= grid.height) return std::nullopt;
    return Tile{static_cast<uint32_t>(column), static_cast<uint32_t>(row)};
}

WorldPoint gridPoint(const LevelGrid& grid, float a, float b)
{
    const float sn = std::sin(grid.rotation);
    const float cs = std::cos(grid.rotation);
    return {grid.centerX + a * grid.xSize * cs - b * grid.ySize * sn,
            grid.centerY + a * grid.xSize * sn + b * grid.ySize * cs, grid.centerZ};
}

WorldPoint tileToWorld(rules::RulesState& rules, std::string_view levelName, const LevelGrid& grid, float a, float b)
{
    float offset = 0.0f;
    for (const rows::GridFloorRow& row : rules.style().gridFloorRows) {
        if (text::equalsIgnoreCase(row.level, levelName)) {
            // The first row naming the level wins; without one the offset stays 0.
            offset = row.z;
            break;
        }
    }
    WorldPoint point = gridPoint(grid, a, b);
    point.z += offset;
    return point;
}

} // namespace qm::projection
