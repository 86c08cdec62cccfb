// The classic paths file ("paths.ap"): named paths with their points and a
// link of four values, which the walk planner reads as integers.
#pragma once

#include "loaders/texts/level_files_text.h"
#include "platform/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct LevelPath {
    std::string name;                     // may be empty
    std::vector<levelText::Vec4> points;  // file order, may be empty
    levelText::Vec4 link{};
};

namespace levelFiles {

// BadSyntax for any rule broken (counts larger than the file, a missing
// "pathName:" or "link:" line, a bad number).
Result<std::vector<LevelPath>> parsePaths(std::string_view text);

} // namespace levelFiles
} // namespace qm
