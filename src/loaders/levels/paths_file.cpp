#include "loaders/levels/paths_file.h"

namespace qm::levelFiles {
namespace {

using levelText::LineReader;

Result<LevelPath> parsePath(LineReader& reader)
{
    LevelPath path;
    QM_TRY_ASSIGN(const std::string_view name, levelText::expectKey(reader, "pathName:"));
    path.name = name;
    QM_TRY_ASSIGN(const std::string_view link, levelText::expectKey(reader, "link:"));
    // The letters s, x, d and y separate the link's numbers as blanks and commas do.
    QM_TRY_ASSIGN(path.link, levelText::parseVec4(link, " ,sxdy"));
    QM_TRY_ASSIGN(path.points, levelText::readCountedLines<levelText::Vec4>(
                                   reader, "pointCnt=", [](std::string_view line) { return levelText::parseVec4(line, ","); }));
    return path;
}

} // namespace

Result<std::vector<LevelPath>> parsePaths(std::string_view text)
{
    return catchOutOfMemory([&] {
        LineReader reader(text);
        return levelText::readCounted<LevelPath>(reader, "pathCnt=", parsePath);
    });
}

} // namespace qm::levelFiles
