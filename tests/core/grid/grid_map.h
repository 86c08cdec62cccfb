// A battle grid drawn in text for the grid query tests: one string a row,
// '.' an open cell, '#' a walk-blocked one, a digit the fighter of that index
// standing there.
#pragma once

#include "core/grid/grid_view.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace qm::testing {

struct GridMap {
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::vector<uint8_t> walkBlocks;
    std::vector<uint16_t> occupancy;

    GridMap() = default;
    GridMap(std::initializer_list<std::string_view> lines)
    {
        rows = static_cast<uint32_t>(lines.size());
        columns = rows == 0 ? 0 : static_cast<uint32_t>(lines.begin()->size());
        for (const std::string_view line : lines) {
            for (const char c : line) {
                walkBlocks.push_back(c == '#' ? 1 : 0);
                occupancy.push_back(c >= '0' && c <= '9' ? static_cast<uint16_t>(c - '0') : core::kFreeCell);
            }
        }
    }

    core::GridView view() const { return {columns, rows, walkBlocks, occupancy}; }
};

} // namespace qm::testing
