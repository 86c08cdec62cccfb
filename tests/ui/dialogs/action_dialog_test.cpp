// The action dialog drawn for an open examine menu: the box's top, its
// three middle strips and its bottom at y + 39 for a description of height
// 52, then the closing button with its pressed picture only while the press
// and the pointer are on it.
#include "ui/dialogs/action_dialog.h"

#include "core/creation/item_world.h"
#include "fixtures/solid_sprites.h"
#include "loaders/textures/texture_set.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qm::ui {
namespace {

class ActionDialogDraw : public qm::testing::RendererTest {};

TEST_F(ActionDialogDraw, TheBoxStripsAndTheClosingButton)
{
    qm::testing::ItemWorld items;
    ASSERT_NE(items.world, nullptr);
    World& world = *items.world;
    world.examineMenu = {1, &items.object("well"), &items.object("hero"), 0};
    // Top red, strips green, bottom blue, button yellow, pressed white.
    const std::vector<fixtures::SolidFrame> frames = {{160, 9, 0xF800},  {160, 10, 0x07E0}, {160, 10, 0x07E0},
                                                      {160, 10, 0x07E0}, {4, 4, 0},         {160, 13, 0x001F},
                                                      {160, 30, 0xFFE0}, {20, 10, 0xFFFF}};
    Result<TextureSet> set = TextureSet::load(renderer(), "ebox.spr", fixtures::solidSpriteFile(frames), false);
    ASSERT_TRUE(set.ok());
    InventoryUi inventory;
    inventory.pictures.actions = &*set;
    ActionDialogView view;
    ASSERT_TRUE(actionDialogView(inventory, world, {}, 0.0f, view));
    ASSERT_EQ(view.rows.count, 1u);
    // No hero on screen: beside the frame's middle; one row and a height of 52.
    EXPECT_EQ(view.layout.x, 102);
    EXPECT_EQ(view.layout.y, 159);
    EXPECT_EQ(view.buttonsTop, 211.0f);
    Result<platform::Texture> target = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                                 platform::TextureAccess::Target, 640, 480);
    ASSERT_TRUE(target.ok());
    const auto draw = [&](platform::FPoint pointer) {
        EXPECT_TRUE(renderer().setTarget(&*target).ok());
        EXPECT_TRUE(renderer().setDrawColour({0, 0, 0, 255}).ok());
        EXPECT_TRUE(renderer().clear().ok());
        EXPECT_TRUE(drawActionDialog(inventory, renderer(), world, {}, pointer, 0.0f).ok());
        Result<platform::PixelRead> read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        return read.ok() ? read->rgba : std::vector<uint8_t>(640 * 480 * 4, 0);
    };
    const auto pixel = [](const std::vector<uint8_t>& rgba, int x, int y) {
        const size_t i = (size_t(y) * 640 + size_t(x)) * 4;
        return std::array<uint8_t, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    inventory.pressed = true;
    inventory.pressPosition = {180.0f, 225.0f};
    const std::vector<uint8_t> held = draw({180.0f, 225.0f});
    EXPECT_EQ(pixel(held, 105, 161), (std::array<uint8_t, 3>{255, 0, 0}));
    for (const int y : {170, 180, 190}) EXPECT_EQ(pixel(held, 105, y), (std::array<uint8_t, 3>{0, 255, 0})) << y;
    EXPECT_EQ(pixel(held, 105, 199), (std::array<uint8_t, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(held, 105, 214), (std::array<uint8_t, 3>{255, 255, 0}));
    EXPECT_EQ(pixel(held, 110, 221), (std::array<uint8_t, 3>{255, 255, 255}));
    // The pointer moved off the button: no pressed picture.
    const std::vector<uint8_t> moved = draw({180.0f, 250.0f});
    EXPECT_EQ(pixel(moved, 110, 221), (std::array<uint8_t, 3>{255, 255, 0}));
}

} // namespace
} // namespace qm::ui
