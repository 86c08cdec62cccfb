#include "app/mix_dump_file.h"
#include "platform/png.h"
#include "platform/window_icon.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qm::icon {
namespace {

TEST(WindowIcon, RoundBadgeWithTransparentCorners)
{
    const std::vector<uint8_t> pixels = windowPixels();
    ASSERT_EQ(pixels.size(), size_t{kWindowSide} * kWindowSide * 4);
    const auto alpha = [&](int x, int y) { return pixels[(size_t(y) * kWindowSide + size_t(x)) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(255, 255), 0);
    EXPECT_EQ(alpha(128, 128), 255);
    // It encodes as a picture of its size.
    EXPECT_TRUE(png::encode(png::Image{pixels, kWindowSide, kWindowSide}).ok());
}

TEST(MixDumpFile, LittleEndianFloatsWithoutHeader)
{
    const MixDump dump = {1.0f, -2.0f};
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
} // namespace qm::icon
