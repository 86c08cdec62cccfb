// Arbitrary grids, pattern rows, footprints and tiles through every grid
// query: footprints, zone tiles, the walk field, aim tiles of every kind,
// walking distances and the AI's path search (its budget kept small: the
// search explores every path). The input: the grid's size, a footprint, a
// mover, a start and a target tile, a budget and a diagonal cost (any bits),
// then the walk-block and occupancy bytes, then pattern steps and zone steps.
#include "core/grid/aim_tiles.h"
#include "core/grid/attack_zone.h"
#include "core/grid/reach_distance.h"
#include "core/grid/search_paths.h"
#include "core/grid/walk_field.h"

#include "byte_reader.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory_resource>
#include <vector>

namespace {

// Counts the tiles scored; a path entry that is not the scored tile is a fault.
class CountingScorer final : public qm::core::TileScorer {
public:
    qm::Status scoreTile(const qm::core::SearchPlan& plan, uint32_t depth, qm::core::Tile tile) override
    {
        if (depth >= plan.path.size() || plan.path[depth] != tile) std::abort();
        ++scored;
        return qm::success();
    }
    uint64_t scored = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qm::core;
    ByteReader reader{{data, size}};
    const uint32_t columns = reader.take<uint8_t>() % 49;
    const uint32_t rows = reader.take<uint8_t>() % 49;
    const uint32_t footprint = reader.take<uint8_t>() % 5;
    const uint16_t mover = reader.take<uint8_t>() % 8;
    const Tile start{reader.take<int8_t>(), reader.take<int8_t>()};
    const Tile target{reader.take<int8_t>(), reader.take<int8_t>()};
    const float budget = reader.take<float>();
    const float diagonal = reader.take<float>();
    const uint8_t weaponKind = reader.take<uint8_t>() % 4;
    const uint8_t flags = reader.take<uint8_t>();

    const size_t cells = size_t{columns} * rows;
    std::vector<uint8_t> blocks(cells);
    std::vector<uint16_t> occupancy(cells);
    for (size_t cell = 0; cell < cells; ++cell) {
        const uint8_t byte = reader.take<uint8_t>();
        blocks[cell] = byte & 1;
        occupancy[cell] = (byte >> 1) < 8 ? (byte >> 1) : kFreeCell;
    }
    std::vector<qm::rows::PatternStep> steps(reader.take<uint8_t>() % 64);
    for (qm::rows::PatternStep& step : steps) step = reader.take<qm::rows::PatternStep>();
    std::vector<qm::rows::ZoneOffset> zone(reader.take<uint8_t>() % 160);
    for (qm::rows::ZoneOffset& offset : zone) offset = reader.take<qm::rows::ZoneOffset>();
    qm::rows::PatternRow row;
    row.rays = steps;
    row.wide = flags & 1;
    row.effects[flags >> 6] = zone;

    const GridView grid(columns, rows, blocks, occupancy);
    (void)footprintFits(grid, start, footprint, mover);

    const ZoneTiles tiles = zoneTiles(grid, row, flags >> 6, target);
    if (tiles.count > kZoneTileCapacity) std::abort();
    for (uint32_t i = 0; i < tiles.count; ++i)
        if (!grid.onGrid(tiles.tiles[i]) || grid.blocked(grid.cell(tiles.tiles[i]))) std::abort();

    // Budgets beyond the grid's span change nothing but the time taken.
    const float walkBudget = std::isfinite(budget) ? std::fmod(budget, 200.0f) : budget;
    std::vector<float> field(cells);
    walkField(grid, field, start, footprint, mover, walkBudget, diagonal);
    for (const float value : field)
        if (!(value == kUnreachable || (value >= 0.0f && value <= walkBudget))) std::abort();

    std::vector<AimTile> aimed(kAimTileCapacity);
    const AimQuery query{start, mover, weaponKind, (flags & 2) != 0, (flags & 4) != 0};
    const uint32_t count = aimTiles(grid, row, query, aimed);
    if (count > aimed.size()) std::abort();
    for (uint32_t i = 0; i < count; ++i)
        if (!grid.onGrid(aimed[i].x, aimed[i].y)) std::abort();

    auto scratch = ReachScratch::make(grid, *std::pmr::get_default_resource());
    if (!scratch) std::abort();
    std::vector<float> memo(cells, std::numeric_limits<float>::quiet_NaN());
    const float distance = reachDistance(grid, footprint, *scratch, memo, target, start);
    if (!(distance == -1.0f || distance >= 0.0f)) std::abort();
    if (reachDistance(grid, footprint, *scratch, memo, target, start) != distance) std::abort();

    const std::vector<uint16_t> before = occupancy;
    CountingScorer scorer;
    SearchPlan plan;
    plan.columns = columns;
    plan.rows = rows;
    plan.walkBlocks = blocks;
    plan.occupancy = occupancy;
    plan.footprint = footprint;
    plan.mover = mover;
    plan.mayMove = (flags & 8) != 0;
    plan.scorer = &scorer;
    const float searchBudget = std::isfinite(budget) ? std::fmod(std::fabs(budget), 3.0f) : budget;
    if (!searchPaths(plan, (flags >> 4) & 3, start, searchBudget)) std::abort();
    if (occupancy != before) std::abort();  // the search gives the map back as it found it
    fillFootprint(occupancy, columns, rows, start, footprint, mover);
    return 0;
}
