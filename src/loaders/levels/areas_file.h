// The classic areas file ("areas.ar"): named floor polygons, which also serve
// as named lists of points where objects are placed, each with a control point.
#pragma once

#include "loaders/texts/level_files_text.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct WholePoint {
    int64_t x = 0;
    int64_t y = 0;
};

// An area's x and y in whole numbers, as the point-in-area test reads them
// (each truncated toward zero, 0 from a magnitude of 2^63 on), with their
// bounding box: worked out once when the area is read, not on every test.
struct AreaOutline {
    std::vector<WholePoint> points;
    WholePoint low;   // the smallest x and y; both 0 without points
    WholePoint high;  // the largest
};

struct LevelArea {
    std::string name;                      // may be empty; users compare it ignoring ASCII case
    std::vector<levelText::Vec3> points;   // x, y and a third value (an "angle" for placed objects); at least one
    std::array<float, 2> controlPoint{};   // the first point's x, y when the file gives none
    AreaOutline outline;                   // of `points`
};

namespace levelFiles {

// BadSyntax for any rule broken (counts larger than the file, an area without
// points, a bad point or control point line).
Result<std::vector<LevelArea>> parseAreas(std::string_view text);

// The outline of a point list. Throws std::bad_alloc.
AreaOutline areaOutline(std::span<const levelText::Vec3> points);

} // namespace levelFiles
} // namespace qm
