/*
 * Lists the tiles a weapon can be aimed at by one of three rules, chosen by the kind of its class.
 * Each rule walks the grid in its own fixed order and hands tiles to one writer, which holds the
 * caller's span and the running count. When the span is full the rest is dropped without an error,
 * so the order decides which tiles survive.
 */
#include "core/grid/aim_tiles.h"

#include <array>

namespace qm::core {

namespace {

class AimWriter {
public:
    explicit AimWriter(std::span<AimTile> out) : out_(out) {}
    bool full() const { return count_ == out_.size(); }
    uint32_t count() const { return static_cast<uint32_t>(count_); }
    void write(int64_t x, int64_t y, uint8_t zone, uint8_t percentage)
    {
        if (full()) return;
        out_[count_++] = {static_cast<int32_t>(x), static_cast<int32_t>(y), zone, percentage};
    }

private:
    std::span<AimTile> out_;
    size_t count_ = 0;
};

// The mover's own cells do not count as held, so a fighter covering several cells does not stop
// its own rays.
bool heldByOther(uint16_t occupant, uint16_t mover) { return occupant != kFreeCell && occupant != mover; }

// Occupants are not looked at: a tile with a fighter on it is listed too.
void satelliteTiles(const GridView& grid, AimWriter& writer)
{
    for (uint32_t y = 0; y < grid.rows() && !writer.full(); ++y)
        for (uint32_t x = 0; x < grid.columns() && !writer.full(); ++x)
            if (!grid.blocked(grid.cell(x, y))) writer.write(x, y, 0, 100);
}

void timeBombTiles(const GridView& grid, Tile from, AimWriter& writer)
{
    static constexpr std::array<std::array<int32_t, 2>, 4> kNeighbours{{{0, 1}, {0, -1}, {1, 0}, {-1, 0}}};
    for (const auto& [dx, dy] : kNeighbours) {
        // The sum is made in 64 bits, so a tile at the edge of the 32-bit range cannot overflow
        // before the grid test.
        const int64_t x = int64_t{from[0]} + dx;
        const int64_t y = int64_t{from[1]} + dy;
        if (!grid.onGrid(x, y)) continue;
        const size_t cell = grid.cell(x, y);
        // Unlike the pattern rule, this refuses a tile held by anyone, the mover included.
        if (grid.blocked(cell) || grid.occupant(cell) != kFreeCell) continue;
        writer.write(x, y, 0, 100);
    }
}

void patternTiles(const GridView& grid, const rows::PatternRow& row, const AimQuery& query, AimWriter& writer)
{
    bool shiftX = false;
    bool shiftY = false;
    bool stopped = false;
    for (const rows::PatternStep& step : row.rays) {
        if (writer.full()) return;
        // A shift step writes no tile. It sets the direction for the steps after it, until another
        // shift step replaces it.
        if (step.op == rows::PatternStep::WideRight) {
            shiftX = true;
            shiftY = false;
            continue;
        }
        if (step.op >= rows::PatternStep::WideDown) {
            shiftY = true;
            shiftX = false;
            continue;
        }
        if (step.op == rows::PatternStep::Continue && stopped) continue;
        // Set before the tests below, so each `continue` among them leaves the ray ended. Only a
        // step that reaches the last line can reopen it, and a start step is tried whatever the
        // state.
        stopped = true;
        const int64_t x = int64_t{query.from[0]} + step.dx;
        const int64_t y = int64_t{query.from[1]} + step.dy;
        if (!grid.onGrid(x, y)) continue;
        const size_t cell = grid.cell(x, y);
        if (grid.blocked(cell)) continue;
        bool held = heldByOther(grid.occupant(cell), query.mover);
        const int64_t secondX = x + (shiftX ? 1 : 0);
        const int64_t secondY = y + (shiftY ? 1 : 0);
        if (row.wide) {
            if (!grid.onGrid(secondX, secondY)) continue;
            const size_t second = grid.cell(secondX, secondY);
            if (grid.blocked(second)) continue;
            held = held || heldByOther(grid.occupant(second), query.mover);
        }
        writer.write(x, y, step.zone, step.pct);
        if (query.secondTile && row.wide && (shiftX || shiftY)) writer.write(secondX, secondY, step.zone, step.pct);
        // The tile is written before this, so an occupied one is still a target. With a start at
        // (1, 0), continues at (2, 0) and (3, 0) and another fighter on the second, two tiles are
        // written and the third is skipped.
        stopped = held && query.stopAtOccupants;
    }
}

} // namespace

uint32_t aimTiles(const GridView& grid, const rows::PatternRow& row, const AimQuery& query, std::span<AimTile> out)
{
    AimWriter writer(out);
    if (query.weaponKind == kSatelliteKind)
        satelliteTiles(grid, writer);
    else if (query.weaponKind == kTimeBombKind)
        timeBombTiles(grid, query.from, writer);
    else
        patternTiles(grid, row, query, writer);
    return writer.count();
}

} // namespace qm::core
