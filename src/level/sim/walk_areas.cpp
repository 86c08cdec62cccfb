/*
 * Opens or closes the walk-map cells under a named polygon, and sets which floor the heroes inside
 * a named path stand on. The service object forwards to the two public calls, which run
 * changeCells and floorChange inside catchOutOfMemory so that a failed allocation comes back as a
 * Status. Opening takes two passes: the first sets the walkable bits and gathers cells without a
 * height, the second derives their heights from neighbours outside that group. The cells change
 * before the change is recorded in the World.
 */
#include "level/sim/walk_areas.h"

#include "core/camera/area_polygons.h"
#include "core/camera/named_list.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "level/sim/world_tick.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <array>
#include <vector>

namespace qm::level {
namespace {

constexpr float kWalkCellPixels = 8.0f;
constexpr uint8_t kWalkableBit = 1;
constexpr int32_t kBattleGrid = 1;

bool walkable(const WalkCell& cell) { return (cell.flags & kWalkableBit) != 0; }

// A cell opened for the first time takes the most frequent height of its
// settled walkable neighbours (up-left, up, up-right, left, right,
// down-left, down, down-right; the earliest wins a tie) unless one of them
// lies at height 0.
void settleHeight(WalkMap& map, uint32_t index, const std::vector<bool>& opened)
{
    // Signed 64-bit values let a neighbour above the first row come out negative, where the range
    // test below catches it; unsigned arithmetic would wrap. The width must not be 0.
    const int64_t width = map.width;
    const int64_t count = static_cast<int64_t>(map.cells.size());
    const int64_t column = static_cast<int64_t>(index) % width;
    constexpr std::array<std::array<int64_t, 2>, 8> kNeighbours = {
        {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
    std::array<int16_t, 8> heights{};
    uint32_t gathered = 0;
    for (const auto& [dx, dy] : kNeighbours) {
        // The row ends need their own test because the cells lie in one flat array. At width 10,
        // index 20 is in column 0, and index 19 is the right end of the row above, not a
        // neighbour.
        if ((dx < 0 && column == 0) || (dx > 0 && column == width - 1)) continue;
        const int64_t neighbour = static_cast<int64_t>(index) + dy * width + dx;
        if (neighbour < 0 || neighbour >= count) continue;
        const WalkCell& cell = map.cells[static_cast<size_t>(neighbour)];
        // Cells opened in the same call are left out, so the result does not depend on the order
        // in which they are settled, and their own zero heights do not stop the search.
        if (!walkable(cell) || opened[static_cast<size_t>(neighbour)]) continue;
        heights[gathered++] = cell.height;
    }
    if (gathered == 0) return;
    uint32_t bestCount = 0;
    int16_t best = 0;
    for (uint32_t i = 0; i < gathered; ++i) {
        if (heights[i] == 0) return;
        uint32_t same = 0;
        for (uint32_t j = 0; j < gathered; ++j) same += heights[j] == heights[i] ? 1u : 0u;
        // The strict comparison keeps the earliest height on a tie: 5, 7, 7, 5 counts two of each
        // and gives 5.
        if (same > bestCount) {
            bestCount = same;
            best = heights[i];
        }
    }
    map.cells[index].height = best;
}

// A repeated change of the same area and grid overwrites the earlier entry, so the list holds the
// latest state and not a history. The name is copied into the World's arena just for a new entry,
// which keeps a view of it.
Status record(World& world, std::string_view name, bool allowed, int32_t grid)
{
    for (AreaWalkChange& change : world.walk.areaChanges) {
        if (change.grid == grid && text::equalsIgnoreCase(change.area, name)) {
            change.walkable = allowed ? 1 : 0;
            return success();
        }
    }
    QM_TRY_ASSIGN(const std::string_view copy, arena::copyText(world.stringArena, name));
    world.walk.areaChanges.push_back({copy, grid, static_cast<uint8_t>(allowed ? 1 : 0)});
    return success();
}

Status changeCells(World& world, std::string_view area, bool allowed, int32_t grid)
{
    std::optional<WalkMap>& chosen = grid == kBattleGrid ? world.geometry.walk2 : world.geometry.walk;
    if (!chosen || world.geometry.areas.empty()) return success();
    const LevelArea* const polygon = list::findNamed40(world.geometry.areas, area);
    if (!polygon) return success();
    WalkMap& map = *chosen;
    std::vector<uint32_t> fresh;
    for (uint32_t row = 0; row < map.height; ++row) {
        for (uint32_t column = 0; column < map.width; ++column) {
            const uint64_t index = static_cast<uint64_t>(row) * map.width + column;
            // A map may hold fewer cells than width times height; the rest of the row is skipped
            // then.
            if (index >= map.cells.size()) break;
            // The half cell moves the test to the cell's centre: column 3 gives 3.5 * 8 = 28.
            const float x = (static_cast<float>(column) + 0.5f) * kWalkCellPixels;
            const float y = (static_cast<float>(row) + 0.5f) * kWalkCellPixels;
            if (!geom::pointInPolygon(x, y, polygon->outline)) continue;
            WalkCell& cell = map.cells[index];
            // Closing clears the bit but keeps the height, so a cell with a height other than 0
            // gets the same one back when it is opened again.
            if (!allowed) {
                cell.flags = static_cast<uint8_t>(cell.flags & ~kWalkableBit);
                continue;
            }
            // This test must come before the bit is set in the next line; after it, no cell would
            // count as fresh.
            if (cell.height == 0 && !walkable(cell)) fresh.push_back(static_cast<uint32_t>(index));
            cell.flags = static_cast<uint8_t>(cell.flags | kWalkableBit);
        }
    }
    if (!fresh.empty()) {
        std::vector<bool> opened(map.cells.size(), false);
        // All fresh cells are marked before the first is settled, since settleHeight reads the
        // marks of its neighbours.
        for (const uint32_t index : fresh) opened[index] = true;
        for (const uint32_t index : fresh) settleHeight(map, index, opened);
    }
    return record(world, polygon->name, allowed, grid);
}

Status floorChange(World& world, std::string_view path, int32_t floor)
{
    const LevelPath* found = nullptr;
    for (const LevelPath& candidate : world.geometry.paths) {
        if (text::equalsIgnoreCase(candidate.name, path)) {
            found = &candidate;
            break;
        }
    }
    if (!found) return success();
    std::vector<levelText::Vec3> corners;
    corners.reserve(found->points.size());
    for (const levelText::Vec4& point : found->points) corners.push_back({point[0], point[1], 0.0f});
    const AreaOutline outline = levelFiles::areaOutline(corners);
    refreshActorList(world);
    for (Object* const actor : world.actors) {
        Host* const host = actor->host;
        // Either bit 0 of heroFlags or a nonzero hero is enough; an actor with neither, or one not
        // placed, keeps its floor.
        if (!host || host->actor.placed == 0 || ((host->heroFlags & 1u) == 0 && host->hero == 0)) continue;
        const PicturePoint point = projection::projectObject(world, *actor);
        // Actors outside the outline are left as they are, not moved to the other floor.
        if (geom::pointInPolygon(point.x, point.y, outline)) host->actor.onBattleFloor = floor == kBattleGrid ? 1 : 0;
    }
    return success();
}

class LevelWalkAreas final : public WalkAreaService {
public:
    Status setAreaWalkable(World& world, std::string_view area, bool allowed, int32_t grid) override
    {
        // The level:: prefix picks the free function; the bare name would find this method and
        // call it without end.
        return level::setAreaWalkable(world, area, allowed, grid);
    }
    Status testFloorChange(World& world, std::string_view path, int32_t floor) override
    {
        return level::testFloorChange(world, path, floor);
    }
};

} // namespace

Status setAreaWalkable(World& world, std::string_view area, bool allowed, int32_t grid)
{
    return catchOutOfMemory([&]() -> Status { return changeCells(world, area, allowed, grid); });
}

Status testFloorChange(World& world, std::string_view path, int32_t floor)
{
    return catchOutOfMemory([&]() -> Status { return floorChange(world, path, floor); });
}

WalkAreaService& walkAreaService()
{
    // One object serves all Worlds: it has no fields, and each call gets its World as an argument.
    static LevelWalkAreas service;
    return service;
}

} // namespace qm::level
