#include "core/grid/walk_field.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace qm::core {

namespace {

constexpr float kImprovement = 0.0001f;

struct RelaxStep {
    int32_t dx;
    int32_t dy;
};
// The order in which a cell offers its budget to its neighbours.
constexpr std::array<RelaxStep, 8> kRelaxSteps{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

} // namespace

// The plain method repeats row-major sweeps in which every reached cell
// offers its budget to its 8 neighbours, until a sweep changes nothing.
// Values only ever rise, so a cell whose value has not changed since it last
// offered cannot change a neighbour again: only changed cells need to offer.
// Cells changed ahead of the sweep's position are taken later in the same
// sweep and those behind it in the next one, exactly as the plain sweeps do,
// so the field is the same bit for bit. Whether the mover fits at a cell
// does not depend on where it comes from and is worked out once per cell.
void walkField(const GridView& grid, std::span<float> field, Tile start, uint32_t footprint, uint16_t mover,
               float budget, float diagonalCost)
{
    const size_t cells = grid.cellCount();
    if (field.size() != cells) return;
    std::fill(field.begin(), field.end(), kUnreachable);
    if (!grid.onGrid(start) || !(budget >= 0.0f)) return;

    const uint32_t columns = grid.columns();
    // Per cell: 0 not worked out yet, 1 the square fits, 2 it does not.
    std::vector<uint8_t> fits(cells);
    const auto fitsAt = [&](size_t cell, int64_t x, int64_t y) {
        if (fits[cell] == 0)
            fits[cell] = footprintFits(grid, {static_cast<int32_t>(x), static_cast<int32_t>(y)}, footprint, mover) ? 1 : 2;
        return fits[cell] == 1;
    };

    // One bit per cell: changed since it last offered its budget.
    std::vector<uint64_t> changed((cells + 63) / 64);
    const size_t first = grid.cell(start);
    field[first] = budget;
    changed[first / 64] |= uint64_t{1} << (first % 64);
    bool pending = true;
    while (pending) {
        pending = false;
        for (size_t word = 0; word < changed.size(); ++word) {
            // Within the word only bits ahead of the cell just taken belong to this sweep.
            uint64_t ahead = ~uint64_t{0};
            while ((changed[word] & ahead) != 0) {
                const unsigned bit = static_cast<unsigned>(std::countr_zero(changed[word] & ahead));
                changed[word] &= ~(uint64_t{1} << bit);
                ahead = bit == 63 ? 0 : ~uint64_t{0} << (bit + 1);
                const size_t cell = word * 64 + bit;
                const float value = field[cell];
                const int64_t x = static_cast<int64_t>(cell % columns);
                const int64_t y = static_cast<int64_t>(cell / columns);
                for (const RelaxStep& step : kRelaxSteps) {
                    const bool diagonal = step.dx != 0 && step.dy != 0;
                    if (diagonal && !(diagonalCost > 0.0f)) continue;
                    const float left = value - (diagonal ? diagonalCost : 1.0f);
                    if (!(left >= 0.0f)) continue;
                    if (!grid.onGrid(x + step.dx, y + step.dy)) continue;
                    const size_t to = grid.cell(x + step.dx, y + step.dy);
                    if (!(left - field[to] > kImprovement) || !fitsAt(to, x + step.dx, y + step.dy)) continue;
                    field[to] = left;
                    changed[to / 64] |= uint64_t{1} << (to % 64);
                    if (to < cell) pending = true;  // behind this sweep: the next one takes it
                }
            }
            if (changed[word] != 0) pending = true;
        }
    }
}

} // namespace qm::core
