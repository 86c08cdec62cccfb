/*
 * Checks the window icon's pixels: four bytes each, row by row, alpha last, and accepted by the
 * PNG encoder.
 */
#include "platform/png.h"
#include "platform/window_icon.h"

#include <gtest/gtest.h>

namespace qm::icon {
namespace {

TEST(WindowIcon, RoundBadgeWithTransparentCorners)
{
    const std::vector<uint8_t> pixels = windowPixels();
    // ASSERT, because the lambda below indexes the buffer without a bounds check.
    ASSERT_EQ(pixels.size(), size_t{kWindowSide} * kWindowSide * 4);
    const auto alpha = [&](int x, int y) { return pixels[(size_t(y) * kWindowSide + size_t(x)) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(255, 255), 0);
    EXPECT_EQ(alpha(128, 128), 255);
    // It encodes as a picture of its size.
    EXPECT_TRUE(png::encode(png::Image{pixels, kWindowSide, kWindowSide}).ok());
}

} // namespace
} // namespace qm::icon
