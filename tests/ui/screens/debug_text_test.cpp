// The debug line: a dark box with light glyphs, nothing for a text too long.
#include "ui/screens/debug_text.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::ui {
namespace {

// Draws debug texts into a small white target and reads the pixels back, once for each text
// length. The box shows as dark pixels and the glyphs as one exact light colour, so a few samples
// tell both apart from the background.
class DebugText : public qm::testing::RendererTest {};

TEST_F(DebugText, ABoxAndGlyphsUpTo159Bytes)
{
    struct Case {
        std::string text;
        bool box;
        bool glyphs;
    };
    // 159 bytes is the longest text drawn; one more drops the box as well as the glyphs.
    const Case cases[] = {
        {"", true, false},
        {"H", true, true},
        {std::string(159, 'H'), true, true},
        {std::string(160, 'H'), false, false},
    };
    Result<platform::Texture> made = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                               platform::TextureAccess::Target, 64, 32);
    ASSERT_TRUE(made.ok());
    platform::Texture target = std::move(made).value();
    for (const Case& c : cases) {
        ASSERT_TRUE(renderer().setTarget(&target).ok());
        ASSERT_TRUE(renderer().setDrawColour({255, 255, 255, 255}).ok());
        ASSERT_TRUE(renderer().clear().ok());
        drawDebugText(renderer(), c.text, 10.0f, 10.0f);
        Result<platform::PixelRead> read = renderer().readPixels();
        // The target is released before the read is checked, so a failed read does not leave the
        // renderer pointing at a texture that ends with the test.
        ASSERT_TRUE(renderer().setTarget(nullptr).ok());
        ASSERT_TRUE(read.ok());
        const auto pixel = [&](int x, int y) {
            const uint8_t* p = &read->rgba[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
            return std::array{p[0], p[1], p[2]};
        };
        // The box's left edge (x - 3, y - 2) and its right end for an empty text (6 wide).
        EXPECT_EQ(pixel(7, 8)[0] < 128, c.box) << c.text.size();
        // An empty text's box spans x 7 to 12, so 12 is its last column and 13 is dark only when a
        // text widens it.
        EXPECT_EQ(pixel(12, 19)[0] < 128, c.box) << c.text.size();
        EXPECT_EQ(pixel(13, 8)[0] < 128, c.box && !c.text.empty()) << c.text.size();
        bool glyph = false;
        // Glyph ink covers only part of its 8 by 8 cell, so the whole first cell is searched.
        for (int y = 10; y < 18; ++y)
            for (int x = 10; x < 18; ++x) glyph = glyph || pixel(x, y) == std::array<uint8_t, 3>{255, 230, 160};
        EXPECT_EQ(glyph, c.glyphs) << c.text.size();
    }
}

} // namespace
} // namespace qm::ui
