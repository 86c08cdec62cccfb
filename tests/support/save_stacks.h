// Restoring a world gives every party member a stack of each kind of
// ammunition the party owns, made empty ("<member>_am_<classic id>") where
// the member had none: a save of a world made afresh and the save of that
// save loaded differ by those records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

struct SaveWithoutStacks {
    std::string text;                 // the save less the records of the stacks
    std::vector<std::string> stacks;  // their object names, in the save's order
};

// Takes out of a save's text every object record whose name holds "_am_"
// and whose "count" is 0, from its "obj" line to the next "obj", "world" or
// "end" line.
inline SaveWithoutStacks withoutEmptyStacks(std::string_view save)
{
    SaveWithoutStacks result;
    std::vector<std::string_view> record;
    const auto flush = [&] {
        bool empty = false;
        for (const std::string_view line : record) empty = empty || line == "var count i:0";
        const std::string_view head = record.empty() ? std::string_view() : record.front();
        const std::string_view name =
            head.starts_with("obj ") ? head.substr(4, head.find(' ', 4) - 4) : std::string_view();
        if (name.find("_am_") != std::string_view::npos && empty) {
            result.stacks.emplace_back(name);
        } else {
            for (const std::string_view line : record) (result.text += line) += '\n';
        }
        record.clear();
    };
    while (!save.empty()) {
        const size_t end = save.find('\n');
        const std::string_view line = save.substr(0, end);
        save.remove_prefix(end == std::string_view::npos ? save.size() : end + 1);
        if (line.starts_with("obj ") || line.starts_with("world ") || line == "end") flush();
        record.push_back(line);
    }
    flush();
    return result;
}

} // namespace qm::testing
