// Walk maps are exactly their head and three bytes per cell, or refused.
#include "loaders/levels/walk_map.h"

#include "fixtures/bytes.h"
#include "fixtures/level_writer.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(WalkMap, CellsReadRowByRow)
{
    // Six cells for a map 3 wide and 2 high, stored row by row: index 4 is column 1 of row 1. The
    // heights include both ends of the signed 16-bit range.
    const fixtures::WalkCellRow cells[] = {{0x01, -1}, {0x00, 300}, {0xFE, -32768}, {0x81, 32767}, {0, 0}, {3, 7}};
    const Result<WalkMap> map = levelFiles::readWalkMap(fixtures::walkMapFile(3, 2, cells));
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(map->width, 3u);
    EXPECT_EQ(map->height, 2u);
    ASSERT_EQ(map->cells.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(map->cells[k].flags, cells[k].flags) << k;
        EXPECT_EQ(map->cells[k].height, cells[k].height) << k;
    }
}

TEST(WalkMap, ABytePatternOfWalkableAndMinusOne)
{
    // A head of two 32-bit sides and one three-byte cell, 11 bytes in all. The height bytes FF FF
    // must read as signed -1, not 65535.
    const std::vector<uint8_t> bytes = fixtures::Bytes().u32(1).u32(1).u8(0x01).u8(0xFF).u8(0xFF).take();
    const Result<WalkMap> map = levelFiles::readWalkMap(bytes);
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(map->cells[0].flags & 1, 1);
    EXPECT_EQ(map->cells[0].height, -1);
}

TEST(WalkMap, EmptySides)
{
    // Zero width leaves no cells, yet the height of 7 is kept and the map is not refused.
    const Result<WalkMap> map = levelFiles::readWalkMap(fixtures::walkMapFile(0, 7, {}));
    ASSERT_TRUE(map.ok());
    EXPECT_TRUE(map->cells.empty());
    EXPECT_EQ(map->width, 0u);
    EXPECT_EQ(map->height, 7u);
}

TEST(WalkMap, AnyOtherLengthIsTruncated)
{
    std::vector<uint8_t> exact = fixtures::sampleWalkMap(4, 3, 0);
    std::vector<uint8_t> longer = exact;
    longer.push_back(0);
    std::vector<uint8_t> shorter(exact.begin(), exact.end() - 1);
    // The last two cases guard the size arithmetic. 65536 x 65536 is 2^32, which wraps to 0 in 32
    // bits. The square of 0xFFFFFFFF still fits 64 bits, but three times that does not. Both must
    // end as Truncated.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"seven bytes", std::vector<uint8_t>(7, 0)},
        {"one extra zero byte", longer},
        {"one byte short", shorter},
        {"65536 x 65536 with a short file", fixtures::Bytes().u32(65536).u32(65536).zeros(30).take()},
        {"sides whose cell bytes overflow 64 bits", fixtures::Bytes().u32(0xFFFFFFFF).u32(0xFFFFFFFF).take()},
    };
    for (const auto& c : cases) EXPECT_EQ(levelFiles::readWalkMap(c.bytes).error(), Error::Truncated) << c.what;
    // The unaltered map still reads, so the longer and shorter copies were refused for their
    // length alone.
    EXPECT_TRUE(levelFiles::readWalkMap(exact).ok());
}

} // namespace
} // namespace qm
