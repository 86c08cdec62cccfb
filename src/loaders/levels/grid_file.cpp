/*
 * Reads the battle grid text strictly in order through one LineReader: six floats, the two sides,
 * the cell rows, then the optional heights. The sides decide how many rows are read and how long
 * each must be, so they are checked before readRows sizes the cell buffer from them.
 */
#include "loaders/levels/grid_file.h"

#include "loaders/texts/level_files_text.h"

#include <cmath>
#include <optional>

namespace qm::levelFiles {
namespace {

using levelText::LineReader;

Status readRows(LineReader& reader, LevelGrid& grid)
{
    grid.cells.resize(size_t{grid.width} * grid.height);
    for (uint32_t row = 0; row < grid.height; ++row) {
        const std::optional<std::string_view> line = reader.nextNonEmpty();
        // Running out of lines fails like a wrong length does. With width 4 the row ".O.." passes
        // and becomes 0, 1, 0, 0.
        if (!line || line->size() != grid.width) return Error::BadSyntax;
        uint8_t* cell = grid.cells.data() + size_t{row} * grid.width;
        for (const char c : *line) {
            if (c != '.' && c != 'O') return Error::BadSyntax;
            *cell++ = c == 'O' ? 1 : 0;
        }
    }
    return success();
}

Result<int32_t> heightValue(float value)
{
    // 2^31 is exact as a float, while the largest int32_t is not and would round up to it.
    constexpr float kLimit = 2147483648.0f;
    // Written as a negated "less than" so that NaN, which fails every comparison, is refused too.
    // The cast below would be undefined for NaN or for values out of range.
    if (!(std::fabs(value) < kLimit)) return Error::BadSyntax;
    return static_cast<int32_t>(std::trunc(value));
}

using HeightRow = std::array<int32_t, 3>;

Result<HeightRow> parseHeightLine(std::string_view line)
{
    QM_TRY_ASSIGN(const levelText::Vec3 values, levelText::parseVec3(line, " \t"));
    HeightRow entry{};
    for (size_t k = 0; k < 3; ++k) {
        // Fractions are cut toward zero: "1.5 -7.9 3" gives {1, -7, 3}. One bad value fails the
        // whole grid.
        QM_TRY_ASSIGN(entry[k], heightValue(values[k]));
    }
    return entry;
}

Status readHeights(LineReader& reader, LevelGrid& grid)
{
    constexpr std::string_view kHeightCount = "heightCnt=";
    // Without a count line the heights stay empty and the grid is still good.
    if (!levelText::nextLineStartsWith(reader, kHeightCount)) return success();
    QM_TRY_ASSIGN(grid.heights, levelText::readCountedLines<HeightRow>(reader, kHeightCount, parseHeightLine));
    return success();
}

Result<LevelGrid> parseGridText(std::string_view text)
{
    LineReader reader(text);
    LevelGrid grid;
    QM_TRY_ASSIGN(grid.centerX, levelText::expectFloat(reader, "centerX="));
    QM_TRY_ASSIGN(grid.centerY, levelText::expectFloat(reader, "centerY="));
    QM_TRY_ASSIGN(grid.centerZ, levelText::expectFloat(reader, "centerZ="));
    QM_TRY_ASSIGN(grid.rotation, levelText::expectFloat(reader, "rotation="));
    QM_TRY_ASSIGN(grid.xSize, levelText::expectFloat(reader, "xSize="));
    QM_TRY_ASSIGN(grid.ySize, levelText::expectFloat(reader, "ySize="));
    QM_TRY_ASSIGN(grid.width, levelText::expectUint(reader, "width="));
    QM_TRY_ASSIGN(grid.height, levelText::expectUint(reader, "height="));
    // Keeps the buffer that readRows allocates to at most 255 × 255 = 65025 cells, whatever the
    // file claims.
    if (grid.width > kMaxGridSide || grid.height > kMaxGridSide) return Error::BadSyntax;
    QM_TRY(readRows(reader, grid));
    QM_TRY(readHeights(reader, grid));
    return grid;
}

} // namespace

Result<LevelGrid> parseGrid(std::string_view text)
{
    return catchOutOfMemory([&] { return parseGridText(text); });
}

} // namespace qm::levelFiles
