// The console's input side: whether it is open, the line being typed, the
// scroll of its output and the place in its history.
#pragma once

#include <cstdint>
#include <string>

namespace qm::ui {

struct ConsoleInput {
    static constexpr size_t kLineCapacity = 160;
    bool open = false;
    std::string line;      // at most kLineCapacity bytes
    uint32_t scroll = 0;   // lines back from the newest
    uint32_t browse = 0;   // history position; the history's size is past the newest
};

} // namespace qm::ui
