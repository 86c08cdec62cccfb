/*
 * Parses the paths text in one forward pass: a path count, then for each path its name, link,
 * point count and points. One line reader is shared by all the steps, so the order of the calls is
 * the order the file must have. The first error ends the parse and no partial list is returned.
 */
#include "loaders/paths_file.h"

#include "platform/text.h"

#include <algorithm>
#include <new>
#include <optional>

namespace qm::levelFiles {
namespace {

using levelText::LineReader;

// Caps only the memory reserved up front: a declared count of 100,000 reserves 4,096 elements, and
// the vector grows as lines really parse.
constexpr size_t kReserveLimit = 4096;

Result<std::string_view> expectKeyLine(LineReader& reader, std::string_view key)
{
    const std::optional<std::string_view> line = reader.nextNonEmpty();
    // The key must open the line; running out of lines is the same error as a wrong key.
    if (!line || !line->starts_with(key)) return Error::BadSyntax;
    return text::trimBlanks(line->substr(key.size()));
}

Result<LevelPath> parsePath(LineReader& reader, size_t fileSize)
{
    LevelPath path;
    QM_TRY_ASSIGN(const std::string_view name, expectKeyLine(reader, "pathName:"));
    path.name = name;
    QM_TRY_ASSIGN(const std::string_view link, expectKeyLine(reader, "link:"));
    // The letters s, x, d and y separate the link's numbers as blanks and commas do.
    QM_TRY_ASSIGN(path.link, levelText::parseVec4(link, " ,sxdy"));
    QM_TRY_ASSIGN(const uint32_t count, levelText::expectUint(reader, "pointCnt="));
    // Each point needs a non-empty line of its own, so a count above the text's size in bytes
    // cannot be met.
    if (count > fileSize) return Error::BadSyntax;
    path.points.reserve(std::min<size_t>(count, kReserveLimit));
    for (uint32_t i = 0; i < count; ++i) {
        const std::optional<std::string_view> line = reader.nextNonEmpty();
        if (!line) return Error::BadSyntax;
        QM_TRY_ASSIGN(const levelText::Vec4 point, levelText::parseVec4(*line, ","));
        path.points.push_back(point);
    }
    return path;
}

Result<std::vector<LevelPath>> parse(std::string_view text)
{
    LineReader reader(text);
    QM_TRY_ASSIGN(const uint32_t count, levelText::expectUint(reader, "pathCnt="));
    if (count > text.size()) return Error::BadSyntax;
    std::vector<LevelPath> paths;
    paths.reserve(std::min<size_t>(count, kReserveLimit));
    for (uint32_t i = 0; i < count; ++i) {
        QM_TRY_ASSIGN(LevelPath path, parsePath(reader, text.size()));
        paths.push_back(std::move(path));
    }
    return paths;
}

} // namespace

Result<std::vector<LevelPath>> parsePaths(std::string_view text)
{
    try {
        return parse(text);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

} // namespace qm::levelFiles
