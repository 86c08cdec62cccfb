// The scene level entered as the game enters it and drawn by the level view
// into a PNG: the background at the start scroll, the anims' sprites, the
// hint arrow over the area a party member stands near, and the walk overlays.
#include "level/play/level_enter.h"
#include "level/view/view_draw.h"
#include "level/level_rig.h"
#include "view_scene.h"

#include "core/objects/object_vars.h"
#include "loaders/graphics/rgba_image_decode.h"
#include "platform/png.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qm {
namespace {

using testing::pixelAt;

// The scene's torch frames and crate.
constexpr std::array<uint8_t, 3> kTorchSecondFrame{0, 0, 255};
constexpr std::array<uint8_t, 3> kCrate{0, 255, 0};
// The area "hint" around (700, 500).
constexpr float kHintX = 700.0f;
constexpr float kHintY = 500.0f;

class ViewSceneLevel : public testing::LevelRig {
protected:
    testing::SceneObjects objects{harness};
    TextureCache arrows{TextureAssetSource{nullptr, nullptr, &testing::hintArrowPicture}};
    level::PlaySlot slot;
    platform::FPoint scroll{};
    float zoom = 1.0f;
    level::ViewCamera camera;
    uint64_t viewerIndex = 0;
    uint64_t lastSeenTick = 0;
    uint64_t idleChatter = 0;

    Status enter()
    {
        level::EnterContext context;
        context.world = &world;
        context.slot = &slot;
        context.viewerIndex = &viewerIndex;
        context.scroll = &scroll;
        context.zoom = &zoom;
        context.camera = &camera;
        context.lastSeenTick = &lastSeenTick;
        context.idleChatter = &idleChatter;
        context.playMode = true;
        context.sources = sources();
        context.sources.textures = &arrows;
        return level::enter(context, true);
    }
};

TEST_F(ViewSceneLevel, TheEnteredLevelDrawsItsSpritesAndHintArrowIntoAPicture)
{
    objects.addAnim("torch", "TORCH", 9, 800, 400);
    objects.addAnim("crate", "crate", 0, 900, 600);
    objects.addAreaObject("Hint");
    Object* hero = objects.addHero("kate", kHintX + 249.0f, kHintY);
    world.selectedHero = "kate";
    ASSERT_TRUE(enter().ok());
    ASSERT_NE(slot.state, nullptr);
    // The hero stands 320 pixels from the left of the view, its raised point 230 from the top.
    EXPECT_FLOAT_EQ(scroll.x, kHintX + 249.0f - 320.0f);
    const int sx = static_cast<int>(scroll.x);
    const int sy = static_cast<int>(scroll.y);

    testing::ViewFrame frame(renderer());
    Result<platform::PixelRead> read = frame.draw(*slot.state, scroll);
    ASSERT_TRUE(frame.status.ok()) << errorName(frame.status.error());
    ASSERT_TRUE(read.ok());
    testing::TempDir output;
    ASSERT_TRUE(png::writeFile(output.file("scene.png"), {read->rgba, static_cast<uint32_t>(read->width),
                                                          static_cast<uint32_t>(read->height)})
                    .ok());

    // The background as the written picture decodes, at a point of the view.
    const std::vector<uint8_t>* bytes = nullptr;
    for (const fixtures::ArchiveFile& file : archives["L01/sprite.dat"])
        if (file.name == "background\\L01.bkg") bytes = &file.bytes;
    ASSERT_NE(bytes, nullptr);
    const Result<std::vector<RgbaImage>> pictures = picture::decodeFrames("background\\L01.bkg", *bytes);
    ASSERT_TRUE(pictures.ok() && pictures->size() == 1);
    const RgbaImage& background = pictures->front();
    const auto backgroundAt = [&](int x, int y) {
        const uint8_t* p = background.pixels.data() +
                           (static_cast<size_t>(y + sy) * background.width + static_cast<size_t>(x + sx)) * 4;
        return std::array<uint8_t, 3>{p[0], p[1], p[2]};
    };
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 100}})
        EXPECT_EQ(pixelAt(*read, x, y), backgroundAt(x, y)) << x << "," << y;
    // Frame 9 of the torch's two is its second, 8 × 12 at pos_x, pos_y.
    EXPECT_EQ(pixelAt(*read, 800 - sx, 400 - sy), kTorchSecondFrame);
    EXPECT_EQ(pixelAt(*read, 807 - sx, 411 - sy), kTorchSecondFrame);
    EXPECT_EQ(pixelAt(*read, 808 - sx, 411 - sy), backgroundAt(808 - sx, 411 - sy));
    EXPECT_EQ(pixelAt(*read, 807 - sx, 412 - sy), backgroundAt(807 - sx, 412 - sy));
    EXPECT_EQ(pixelAt(*read, 915 - sx, 615 - sy), kCrate);
    // The arrow adds its blue at the area's centre while the hero is 249 pixels away.
    const int cx = static_cast<int>(kHintX) - sx;
    const int cy = static_cast<int>(kHintY) - sy;
    EXPECT_EQ(pixelAt(*read, cx, cy)[0], backgroundAt(cx, cy)[0]);
    EXPECT_GT(pixelAt(*read, cx, cy)[2], backgroundAt(cx, cy)[2] + 100);

    objects.moveHero(*hero, kHintX + 251.0f, kHintY);
    read = frame.draw(*slot.state, scroll);
    ASSERT_TRUE(frame.status.ok());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(pixelAt(*read, cx, cy), backgroundAt(cx, cy));

    // Cells (1, 1), (2, 1) and (3, 1) of both walk maps hold the flags 6, 1 and 0.
    const std::array<uint8_t, 4> expected[] = {{255, 60, 220, 200}, {40, 255, 80, 70}, {0, 0, 0, 0}};
    for (auto* overlay : {&slot.state->walkOverlay, &slot.state->walk2Overlay}) {
        ASSERT_TRUE(overlay->has_value());
        const std::vector<uint8_t> pixels = testing::readBack(renderer(), **overlay);
        for (uint32_t i = 0; i < 3; ++i) {
            const size_t at = (size_t{fixtures::kSceneWalkColumns} + 1 + i) * 4;
            EXPECT_EQ((std::array<uint8_t, 4>{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]}),
                      expected[i])
                << "cell " << 1 + i;
        }
    }
}

} // namespace
} // namespace qm
