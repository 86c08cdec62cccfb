// The classic areas file ("areas.ar"): named floor polygons, which also serve
// as named lists of points where objects are placed, each with a control point.
#pragma once

#include "loaders/level_files_text.h"
#include "platform/result.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct LevelArea {
    std::string name;                      // may be empty; users compare it ignoring ASCII case
    std::vector<levelText::Vec3> points;   // x, y and a third value (an "angle" for placed objects); at least one
    std::array<float, 2> controlPoint{};   // the first point's x, y when the file gives none
};

namespace levelFiles {

// BadSyntax for any rule broken (counts larger than the file, an area without
// points, a bad point or control point line).
Result<std::vector<LevelArea>> parseAreas(std::string_view text);

} // namespace levelFiles
} // namespace qm
