/*
 * Reads the areas text in one forward pass over a shared line reader: a count, then that many
 * areas, each taking its own lines and leaving the reader at the next. The order of the calls is
 * therefore the file's grammar. The first broken rule ends the whole parse, so no partial list
 * comes back.
 */
#include "loaders/areas_file.h"

#include "platform/text.h"

#include <algorithm>
#include <new>
#include <optional>

namespace qm::levelFiles {
namespace {

using levelText::LineReader;

// Caps what a count in the text can reserve up front; longer lists still grow as items are read.
constexpr size_t kReserveLimit = 4096;

Result<std::array<float, 2>> parseControlPoint(std::string_view value)
{
    std::array<float, 2> point{};
    size_t fields = 0;
    bool bad = false;
    levelText::forEachField(value, ",", [&](std::string_view field) {
        const std::optional<float> number = levelText::parseDecimalFloat(text::trimBlanks(field));
        // Counting comes before the test, so a fourth field fails: "5,6,7" gives {5, 6}, while "5"
        // and "5,6,7,8" are BadSyntax.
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

Result<LevelArea> parseArea(LineReader& reader, size_t fileSize)
{
    constexpr std::string_view kName = "areaName:";
    constexpr std::string_view kControl = "controlPoint:";
    const std::optional<std::string_view> nameLine = reader.nextNonEmpty();
    if (!nameLine || !nameLine->starts_with(kName)) return Error::BadSyntax;
    LevelArea area;
    area.name = text::trimBlanks(nameLine->substr(kName.size()));

    QM_TRY_ASSIGN(const uint32_t count, levelText::expectUint(reader, "pointCnt="));
    // A point takes at least one byte of text, so a larger count cannot be true. Refusing zero is
    // what lets points[0] be read below.
    if (count > fileSize || count == 0) return Error::BadSyntax;
    area.points.reserve(std::min<size_t>(count, kReserveLimit));
    for (uint32_t i = 0; i < count; ++i) {
        const std::optional<std::string_view> line = reader.nextNonEmpty();
        if (!line) return Error::BadSyntax;
        QM_TRY_ASSIGN(const levelText::Vec3 point, levelText::parseVec3(*line, ","));
        area.points.push_back(point);
    }

    // The control point line is optional, so the next line is tested first; another line, such as
    // the next area's name, stays for the next call.
    if (levelText::nextLineStartsWith(reader, kControl)) {
        const std::string_view line = *reader.nextNonEmpty();
        QM_TRY_ASSIGN(area.controlPoint, parseControlPoint(text::trimBlanks(line.substr(kControl.size()))));
    } else {
        area.controlPoint = {area.points[0][0], area.points[0][1]};
    }
    return area;
}

Result<std::vector<LevelArea>> parse(std::string_view text)
{
    LineReader reader(text);
    QM_TRY_ASSIGN(const uint32_t count, levelText::expectUint(reader, "areaCnt="));
    if (count > text.size()) return Error::BadSyntax;
    std::vector<LevelArea> areas;
    areas.reserve(std::min<size_t>(count, kReserveLimit));
    for (uint32_t i = 0; i < count; ++i) {
        QM_TRY_ASSIGN(LevelArea area, parseArea(reader, text.size()));
        areas.push_back(std::move(area));
    }
    return areas;
}

} // namespace

Result<std::vector<LevelArea>> parseAreas(std::string_view text)
{
    // Strings and vectors report lack of memory by throwing; here that becomes an error value.
    try {
        return parse(text);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

} // namespace qm::levelFiles
