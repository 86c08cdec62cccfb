/*
 * Builds the area list in one forward pass: parseAreas reads the area count and hands its
 * LineReader to parseArea for each area, so the calls there must follow the file's line order. The
 * first broken rule ends the whole parse, with no partial list. Each area's outline is derived
 * once its points are known.
 */
#include "loaders/levels/areas_file.h"

#include "platform/checked.h"
#include "platform/text.h"

#include <algorithm>
#include <optional>

namespace qm::levelFiles {
namespace {

using levelText::LineReader;

Result<std::array<float, 2>> parseControlPoint(std::string_view value)
{
    std::array<float, 2> point{};
    size_t fields = 0;
    bool bad = false;
    levelText::forEachField(value, ",", [&](std::string_view field) {
        const std::optional<float> number = levelText::parseDecimalFloat(text::trimBlanks(field));
        // The counter rises before the test, so "1,2,3" gives {1, 2} while "1,2,3,4" and "1,x" are
        // both refused.
        if (++fields > 3 || !number) {
            bad = true;
            return false;
        }
        // A third value is checked, then dropped.
        if (fields <= 2) point[fields - 1] = *number;
        return true;
    });
    if (bad || fields < 2) return Error::BadSyntax;
    return point;
}

Result<LevelArea> parseArea(LineReader& reader)
{
    constexpr std::string_view kControl = "controlPoint:";
    LevelArea area;
    QM_TRY_ASSIGN(const std::string_view name, levelText::expectKey(reader, "areaName:"));
    area.name = name;
    QM_TRY_ASSIGN(area.points, levelText::readCountedLines<levelText::Vec3>(
                                   reader, "pointCnt=", [](std::string_view line) { return levelText::parseVec3(line, ","); }));
    // Must stay ahead of the fallback below, which reads points[0].
    if (area.points.empty()) return Error::BadSyntax;

    // The control point line is optional. This test only looks ahead, so expectKey can still read
    // the same line.
    if (levelText::nextLineStartsWith(reader, kControl)) {
        QM_TRY_ASSIGN(const std::string_view control, levelText::expectKey(reader, kControl));
        QM_TRY_ASSIGN(area.controlPoint, parseControlPoint(control));
    } else {
        area.controlPoint = {area.points[0][0], area.points[0][1]};
    }
    area.outline = areaOutline(area.points);
    return area;
}

} // namespace

Result<std::vector<LevelArea>> parseAreas(std::string_view text)
{
    return catchOutOfMemory([&] {
        LineReader reader(text);
        return levelText::readCounted<LevelArea>(reader, "areaCnt=", parseArea);
    });
}

AreaOutline areaOutline(std::span<const levelText::Vec3> points)
{
    AreaOutline outline;
    outline.points.reserve(points.size());
    for (const levelText::Vec3& point : points)
        outline.points.push_back({checked::truncate64(point[0]), checked::truncate64(point[1])});
    if (outline.points.empty()) return outline;
    // Starting from the first point, not from 0, keeps the box tight: x values 5 to 9 give low.x
    // 5. The return above guards this index.
    outline.low = outline.high = outline.points[0];
    for (const WholePoint& point : outline.points) {
        outline.low = {std::min(outline.low.x, point.x), std::min(outline.low.y, point.y)};
        outline.high = {std::max(outline.high.x, point.x), std::max(outline.high.y, point.y)};
    }
    return outline;
}

} // namespace qm::levelFiles
