// The safe's keypad screen: the typed digits end at x 410, and a key shows
// pressed only while the pointer stays on the key that went down.
#include "ui/screens/keypad_screen.h"

#include "fixtures/solid_sprites.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qm::ui {
namespace {

// Checks the keypad in two ways: the left edge of the typed digits is computed from glyph metrics
// alone, and the pressed key is drawn into a 640 by 480 target and read back. The metrics give all
// ten digits one advance, so the expected edge is a plain multiple of it. In the drawing, solid
// frames of different colours tell which picture lies on the key.
GlyphMetrics digitsOfAdvance(int32_t advance)
{
    GlyphMetrics metrics{};
    for (int32_t digit = 0; digit < 10; ++digit)
        metrics[static_cast<size_t>('0' + digit)] = {digit * 4, 0, 4, 8, advance, 0, true};
    return metrics;
}

TEST(KeypadScreen, TypedDigitsEndAtTheDisplaysRightEdge)
{
    const GlyphMetrics twenty = digitsOfAdvance(20);
    KeypadState keypad;
    keypad.digits = {1, 2, 3, 4, 5, 6, 7, 8};
    keypad.typedCount = 8;
    // 410 - 8 * 20 = 250.
    EXPECT_EQ(keypadDigitsLeft(keypad, twenty), 250.0f);
    keypad.typedCount = 3;
    // Only the first typedCount digits count: 410 - 3 * 20 = 350, although the array still holds
    // eight.
    EXPECT_EQ(keypadDigitsLeft(keypad, twenty), 350.0f);
    // A digit without a glyph takes no room.
    GlyphMetrics missing = twenty;
    // Of the digits 1, 2 and 3 two still have a glyph, so the edge moves to 410 - 2 * 20 = 370.
    missing['2'] = {};
    EXPECT_EQ(keypadDigitsLeft(keypad, missing), 370.0f);
}

class KeypadDraw : public qm::testing::RendererTest {};

TEST_F(KeypadDraw, AKeyShowsPressedOnlyUnderThePointer)
{
    // The keypad grey, key 4's pressed picture red.
    std::vector<fixtures::SolidFrame> frames(13, fixtures::SolidFrame{8, 8, 0x001F});
    frames[0] = {200, 300, 0x8410};
    // Frame 0 is the keypad, so a key's pressed picture is the frame after its number. The other
    // keys are blue and would fail the colour check.
    frames[5] = {8, 8, 0xF800};
    Result<TextureSet> set = TextureSet::load(renderer(), "sejf.spr", fixtures::solidSpriteFile(frames), false);
    ASSERT_TRUE(set.ok());
    Result<platform::Texture> target = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                                 platform::TextureAccess::Target, 640, 480);
    ASSERT_TRUE(target.ok());
    const platform::FPoint key4 = kKeypadKeyOffsets[4];
    // Expectations are used here instead of assertions, because a failed ASSERT can't leave a
    // lambda that returns a value.
    const auto pressedShown = [&](std::optional<uint8_t> under) {
        KeypadState keypad;
        keypad.pressedKey = 4;
        EXPECT_TRUE(renderer().setTarget(&*target).ok());
        EXPECT_TRUE(renderer().setDrawColour({0, 0, 0, 255}).ok());
        EXPECT_TRUE(renderer().clear().ok());
        EXPECT_TRUE(drawKeypad(renderer(), {&*set, nullptr}, keypad, under).ok());
        Result<platform::PixelRead> read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        if (!read.ok()) return false;
        const size_t at = (size_t(kKeypadOrigin.y + key4.y + 2) * 640 + size_t(kKeypadOrigin.x + key4.x + 2)) * 4;
        // Grey has as much blue as red, so high red with low blue means key 4's picture and not
        // the bare keypad.
        return read->rgba[at] > 200 && read->rgba[at + 2] < 50;
    };
    EXPECT_TRUE(pressedShown(4));
    EXPECT_FALSE(pressedShown(5));
    EXPECT_FALSE(pressedShown(std::nullopt));
}

} // namespace
} // namespace qm::ui
