// The level transition: the old level's picture shut 60 rows a frame about
// its middle, then the loading animation centred from frame 8 on.
#include "ui/screens/transition_screen.h"

#include "fixtures/solid_sprites.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui {
namespace {

// Two pure functions turn a frame number into a picture rectangle and into an animation index, and
// both are compared with tables of worked values. The drawing itself then runs into an offscreen
// texture, from which single pixels are read back, so the rectangles are also proved on real
// output. The frame number is the one thing that moves the transition on; no state is kept between
// calls.
TEST(TransitionScreen, ThePictureShutsSixtyRowsAFrame)
{
    // The rectangle is y = 30 × frame and height = 480 − 60 × frame. Frame 7 leaves 60 rows at y
    // 210; at frame 8 the height reaches 0 and the answer is no rectangle, not an empty one.
    const struct {
        uint32_t frame;
        std::optional<platform::FRect> rect;
    } cases[] = {{0, platform::FRect{0, 0, 640, 480}},
                 {1, platform::FRect{0, 30, 640, 420}},
                 {7, platform::FRect{0, 210, 640, 60}},
                 {8, std::nullopt},
                 {100, std::nullopt}};
    for (const auto& row : cases) EXPECT_EQ(transitionPictureRect(row.frame, 640, 480), row.rect) << row.frame;
    // Margins widen the target: 680 × 520 stays open one frame longer.
    EXPECT_EQ(transitionPictureRect(8, 680, 520), (platform::FRect{0, 240, 680, 40}));
}

TEST(TransitionScreen, TheLoadingAnimationStartsAtItsFirstFrameFromFrameEight)
{
    // The index is (frame − 8) modulo the count: 12 gives 4 mod 4 = 0, 15 gives 7 mod 4 = 3. A
    // count of 0 has to give 0 instead of dividing by it.
    const struct {
        uint32_t frame;
        size_t count;
        size_t shown;
    } cases[] = {{0, 4, 0}, {8, 4, 0}, {9, 4, 1}, {12, 4, 0}, {15, 4, 3}, {15, 0, 0}};
    for (const auto& row : cases) EXPECT_EQ(loadingFrame(row.frame, row.count), row.shown) << row.frame;
}

class TransitionDraw : public qm::testing::RendererTest {};

TEST_F(TransitionDraw, ThePictureSqueezedThenTheAnimationCentred)
{
    std::vector<uint8_t> red(640 * 480 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 220;
        red[i + 3] = 255;
    }
    Result<platform::Texture> picture = platform::Texture::fromRgba(renderer(), 640, 480, red);
    ASSERT_TRUE(picture.ok());
    // Frame 0 is green and frame 1 blue in 5-6-5 colour, so the blue channel tells which of the
    // two was drawn.
    const fixtures::SolidFrame frames[] = {{16, 16, 0x07E0}, {16, 16, 0x001F}};
    Result<TextureSet> spinner = TextureSet::load(renderer(), "pila.spr", fixtures::solidSpriteFile(frames), false);
    ASSERT_TRUE(spinner.ok());
    Result<platform::Texture> target = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                                 platform::TextureAccess::Target, 640, 480);
    ASSERT_TRUE(target.ok());
    // Clearing to black keeps pixels of an earlier call out of the result. The read has to come
    // before the target is reset, and a failed read gives an empty vector, which the size checks
    // catch before a pixel is indexed.
    const auto drawAt = [&](uint32_t frame) {
        EXPECT_TRUE(renderer().setTarget(&*target).ok());
        EXPECT_TRUE(renderer().setDrawColour({0, 0, 0, 255}).ok());
        EXPECT_TRUE(renderer().clear().ok());
        EXPECT_TRUE(drawTransitionScreen(renderer(), {&*picture, frame, {}, &*spinner}).ok());
        Result<platform::PixelRead> read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        return read.ok() ? read->rgba : std::vector<uint8_t>{};
    };
    const auto pixel = [](const std::vector<uint8_t>& rgba, int x, int y) {
        const size_t i = (size_t(y) * 640 + size_t(x)) * 4;
        return std::array<uint8_t, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    const std::vector<uint8_t> two = drawAt(2);
    ASSERT_EQ(two.size(), 640u * 480u * 4u);
    // At frame 2 the picture covers rows 60 to 419, so rows 59 and 420 are the first black ones
    // outside it.
    EXPECT_EQ(pixel(two, 5, 59), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_GT(pixel(two, 5, 60)[0], 200);
    EXPECT_GT(pixel(two, 5, 419)[0], 200);
    EXPECT_EQ(pixel(two, 5, 420), (std::array<uint8_t, 3>{0, 0, 0}));
    const std::vector<uint8_t> nine = drawAt(9);
    ASSERT_EQ(nine.size(), 640u * 480u * 4u);
    // The picture is gone by frame 9. The 16 × 16 animation starts at (640 − 16) / 2 = 312 and
    // ends at column 327, which leaves 311 and 328 black.
    EXPECT_EQ(pixel(nine, 5, 240), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_GT(pixel(nine, 312, 232)[2], 200); // frame 1, blue, at (312, 232)
    EXPECT_EQ(pixel(nine, 311, 240), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(nine, 328, 240), (std::array<uint8_t, 3>{0, 0, 0}));
}

} // namespace
} // namespace qm::ui
