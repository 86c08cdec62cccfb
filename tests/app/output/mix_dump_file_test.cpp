/*
 * Checks that a mix dump is stored as bare 32-bit floats, both in memory and in the written file.
 */
#include "app/output/mix_dump_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qm::app {
namespace {

TEST(MixDumpFile, LittleEndianFloatsWithoutHeader)
{
    const MixDump dump = {1.0f, -2.0f};
    // 1.0f is 0x3F800000 and -2.0f is 0xC0000000, each stored lowest byte first.
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    EXPECT_EQ(mixDumpBytes(dump), expected);

    qm::testing::TempDir dir;
    writeMixDump(dir.file("mix.raw"), dump);
    std::ifstream in(dir.file("mix.raw"), std::ios::binary);
    const std::vector<uint8_t> written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, expected);

    writeMixDump(dir.file("empty.raw"), MixDump{});
    EXPECT_EQ(qm::testing::readFileText(dir.file("empty.raw")), "");
}

} // namespace
} // namespace qm::app
