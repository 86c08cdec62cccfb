// The text layer's upload: the slot keeps its texture while the size stays
// and gets a new one for another size, the pixels arriving as drawn.
#include "ui/text/text_layer.h"
#include "ui/text/interface_layers.h"

#include "loaders/store/io.h"

#include "text_canvas.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

using textTests::SolidFont;

// Draws shadowed text into a byte buffer, uploads it through refreshTexture into a slot and
// compares what the renderer gives back with what was drawn. A TextLayer ties the buffer, its size
// and the slot together and refers to the caller's own pixels and slot, so the tests can check
// both from outside. The order matters: text goes into the buffer first, a refresh or a drawing of
// parts carries it to the texture, and then the texture or the base class's target is read back.
class TextLayerTest : public textTests::TextCanvas {};

TEST_F(TextLayerTest, RefreshKeepsOrReplacesTheTexture)
{
    SolidFont font = SolidFont::make({{'a', {4, 3}}});
    std::vector<uint8_t> pixels(64 * 16 * 4);
    TextureSlot slot;
    // The layer writes through to this vector, which is why the read-back below can be compared
    // with pixels itself.
    TextLayer layer{pixels, 64, 16, slot};
    drawShadowed(font.font, layer.view(), 2, 2, "a", {250, 40, 30});
    Result<platform::Texture*> first = refreshTexture(renderer(), slot, layer.view());
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(qm::testing::readBack(renderer(), **first), pixels);
    EXPECT_EQ((*first)->blendMode(), platform::BlendMode::Blend);

    const struct {
        const char* what;
        uint32_t width, height;
        bool sameTexture;
    } cases[] = {
        {"the same size uploads into the texture it has", 64, 16, true},
        {"another size replaces it", 32, 16, false},
        {"and back again replaces it once more", 64, 16, false},
    };
    platform::Texture* held = *first;
    for (const auto& c : cases) {
        // The buffer is resized together with the layer's width and height before view() is taken
        // again: 64 × 16 needs 4,096 bytes, 32 × 16 needs 2,048.
        layer.pixels.assign(size_t{c.width} * c.height * 4, 0);
        layer.width = c.width;
        layer.height = c.height;
        layer.clear();
        drawShadowed(font.font, layer.view(), 1, 1, "aa", {20, 200, 30});
        const platform::Texture* before = slot.has_value() ? &*slot : nullptr;
        // Read before the refresh, because a new texture in the same slot can have the old one's
        // address. The pointer alone would then report "same" for a replacement; the old width
        // settles it, as 64 against 32 in the second case.
        const int widthBefore = slot->width();
        Result<platform::Texture*> refreshed = refreshTexture(renderer(), slot, layer.view());
        ASSERT_TRUE(refreshed.ok()) << c.what;
        EXPECT_EQ(*refreshed == before && widthBefore == static_cast<int>(c.width), c.sameTexture) << c.what;
        EXPECT_EQ((*refreshed)->width(), static_cast<int>(c.width)) << c.what;
        EXPECT_EQ(qm::testing::readBack(renderer(), **refreshed), pixels) << c.what;
        held = *refreshed;
    }
    EXPECT_EQ(held, &*slot);
    // Counted while the slot still holds its texture, so that the reset must lower the count by
    // exactly one.
    const size_t live = renderer().liveTextures();
    slot.reset();
    EXPECT_EQ(renderer().liveTextures(), live - 1);
}

// Blending only the inked parts of a layer leaves the same picture as
// blending the whole layer, at the layer's top and lower down.
TEST_F(TextLayerTest, InkedPartsDrawAsTheWholeLayer)
{
    SolidFont font = SolidFont::make({{'a', {4, 3}}, {'b', {6, 7}}});
    std::vector<uint8_t> pixels(640 * 68 * 4);
    TextureSlot slot;
    TextLayer layer{pixels, 640, 68, slot};
    for (const float top : {0.0f, 412.0f}) {
        layer.clear();
        LayerInk ink(layer.width, layer.height);
        for (int64_t n = 0; n < 11; ++n) {
            // The first text starts at (-2, -3), over the layer's left and top edges, and the last
            // at (608, 67), on the bottom row of 68, so clipped boxes are covered too.
            const int64_t x = -2 + n * 61;
            const int64_t y = n * 7 - 3;
            const std::string_view text = n % 2 == 0 ? "ab" : "bab";
            drawShadowed(font.font, layer.view(), x, y, text, {250, 40, uint8_t(20 * n)});
            // The ink is measured with the same font, place and text as the drawing; a difference
            // would leave drawn pixels outside the boxes.
            ink.add(textInk(font.font, x, y, text), true);
        }
        const auto whole = [&] {
            Result<platform::Texture*> texture = refreshTexture(renderer(), slot, layer.view());
            ASSERT_TRUE(texture.ok());
            const platform::FRect to{0.0f, top, 640.0f, 68.0f};
            EXPECT_TRUE(renderer().copy(**texture, nullptr, &to).ok());
        };
        // The coloured background makes wrongly blended pixels stand out, which black could hide.
        const Picture expected = draw(whole, {30, 60, 90});
        // The texture holds other pixels outside the parts, which stay unseen.
        std::fill(pixels.begin(), pixels.end(), uint8_t{255});
        // Uploads the white buffer. The texts are then redrawn in the buffer alone, so
        // drawLayerParts starts from an all-white texture and has to bring the inked parts over
        // itself; a part left out would show white.
        ASSERT_TRUE(refreshTexture(renderer(), slot, layer.view()).ok());
        layer.clear();
        for (int64_t n = 0; n < 11; ++n)
            drawShadowed(font.font, layer.view(), -2 + n * 61, n * 7 - 3, n % 2 == 0 ? "ab" : "bab",
                         {250, 40, uint8_t(20 * n)});
        const Picture parts =
            draw([&] { EXPECT_TRUE(drawLayerParts(renderer(), layer, ink.boxes(), top).ok()); }, {30, 60, 90});
        EXPECT_EQ(parts.read.rgba, expected.read.rgba) << top;
        // Blue 0 belongs to n = 0 alone, so this pixel proves that the text cut by the corner was
        // drawn and that the two pictures are not merely equal because both are empty.
        EXPECT_EQ(expected.at(1, static_cast<int>(top) + 1), (Rgb{250, 40, 0})) << top;
    }
}

TEST_F(TextLayerTest, TheInterfacesLayersAndLabelFonts)
{
    SolidFont font = SolidFont::make({{'a', {4, 3}}});
    UiTextures textures(systemIo());
    // Both buffers get their full size before text is drawn through the layers: width × height × 4
    // bytes.
    textures.strip.assign(size_t{kLayerWidth} * kHudLayerHeight * 4, 0);
    textures.screen.assign(size_t{kLayerWidth} * kListLayerHeight * 4, 0);
    textures.systemFont = font.font;
    const struct {
        const char* what;
        TextLayer layer;
        uint32_t height;
        const TextureSlot* slot;
    } cases[] = {
        {"the HUD layer over the bar", hudLayer(textures), kHudLayerHeight, &textures.stripTexture},
        {"the list layer over the frame", listLayer(textures), kListLayerHeight, &textures.screenTexture},
    };
    for (const auto& c : cases) {
        // The row is const, so a copy is drawn on. The copy still refers to the slot inside
        // textures, where the refreshed texture must turn up.
        TextLayer layer = c.layer;
        EXPECT_EQ(layer.height, c.height) << c.what;
        drawShadowed(font.font, layer.view(), 0, 0, "a", {1, 2, 3});
        Result<platform::Texture*> shown = refreshTexture(renderer(), layer.slot, layer.view());
        ASSERT_TRUE(shown.ok()) << c.what;
        EXPECT_EQ(*shown, &**c.slot) << c.what;
        EXPECT_EQ((*shown)->width(), 640) << c.what;
        EXPECT_EQ((*shown)->height(), static_cast<int>(c.height)) << c.what;
    }
    // The label font points at the font held in textures rather than at a copy, so textures has to
    // outlive it.
    EXPECT_EQ(labelFont(textures).font, &*textures.systemFont);
    EXPECT_EQ(labelFont(textures).role, FontRole::Label);
    EXPECT_EQ(alternativeLabelFont(textures).font, nullptr) << "not loaded";
    textures.smallFont = font.font;
    EXPECT_EQ(alternativeLabelFont(textures).role, FontRole::AlternativeLabel);
    EXPECT_NE(alternativeLabelFont(textures).font, nullptr);
}

} // namespace
} // namespace qm::ui
