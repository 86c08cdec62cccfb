// The text layer's upload: the slot keeps its texture while the size stays
// and gets a new one for another size, the pixels arriving as drawn.
#include "ui/text/text_layer.h"

#include "text_canvas.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

using textTests::SolidFont;

class TextLayerTest : public textTests::TextCanvas {};

TEST_F(TextLayerTest, RefreshKeepsOrReplacesTheTexture)
{
    SolidFont font = SolidFont::make({{'a', {4, 3}}});
    std::vector<uint8_t> pixels(64 * 16 * 4);
    TextureSlot slot;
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
        layer.pixels.assign(size_t{c.width} * c.height * 4, 0);
        layer.width = c.width;
        layer.height = c.height;
        layer.clear();
        drawShadowed(font.font, layer.view(), 1, 1, "aa", {20, 200, 30});
        const platform::Texture* before = slot.has_value() ? &*slot : nullptr;
        const int widthBefore = slot->width();
        Result<platform::Texture*> refreshed = refreshTexture(renderer(), slot, layer.view());
        ASSERT_TRUE(refreshed.ok()) << c.what;
        EXPECT_EQ(*refreshed == before && widthBefore == static_cast<int>(c.width), c.sameTexture) << c.what;
        EXPECT_EQ((*refreshed)->width(), static_cast<int>(c.width)) << c.what;
        EXPECT_EQ(qm::testing::readBack(renderer(), **refreshed), pixels) << c.what;
        held = *refreshed;
    }
    EXPECT_EQ(held, &*slot);
    const size_t live = renderer().liveTextures();
    slot.reset();
    EXPECT_EQ(renderer().liveTextures(), live - 1);
}

} // namespace
} // namespace qm::ui
