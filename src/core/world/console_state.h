// What the developer console keeps per level: the lines it echoed into the
// World and whether it paused the tick. The console fills it.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm {

struct ConsoleState {
    explicit ConsoleState(std::pmr::memory_resource& allocator) : lines(&allocator) {}

    std::pmr::vector<std::string_view> lines;  // in the World's string arena
    uint8_t paused = 0;
    uint8_t godmode = 0;  // heroes lose no health in battle
    uint32_t debugItems = 0;  // items the console made, numbering their names
};

} // namespace qm
