// The cutscene picture: placed, doubled in height, or scaled down to fit the
// 640 × 480 frame.
#include "ui/screens/video_frame.h"

#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui {
namespace {

// Film pictures are checked in three steps: where a frame is placed, how opaque its caption is at
// a given time, and which pixels a drawn frame covers. The first two are pure functions compared
// with tables. The last draws a green film texture into an offscreen target and reads it back,
// relying on the same rectangle rule as the table.
TEST(VideoPicture, PlacedDoubledOrFittedToTheFrame)
{
    // A picture that fits 640 × 480 keeps its place, even if doubling pushes it past the bottom. A
    // larger one is scaled and centred: 400 × 960 is halved to 200 × 480 at x (640 − 200) / 2 =
    // 220. The 1280 × 720 row is halved without its doubling; 1440 rows would have needed a scale
    // of a third.
    const struct {
        VideoFrame frame;
        platform::FRect rect;
    } cases[] = {
        {{.width = 320, .height = 240, .x = 160, .y = 120, .doubleHeight = true}, {160, 120, 320, 480}},
        {{.width = 320, .height = 240, .x = 160, .y = 120}, {160, 120, 320, 240}},
        {{.width = 1280, .height = 720, .y = 60, .doubleHeight = true}, {0, 60, 640, 360}},
        {{.width = 640, .height = 480, .x = 3, .y = 4}, {3, 4, 640, 480}},
        {{.width = 400, .height = 960}, {220, 0, 200, 480}},
    };
    for (const auto& row : cases) EXPECT_EQ(videoPictureRect(row.frame), row.rect) << row.frame.width;
}

TEST(VideoPicture, TheCaptionFadesInAfterTwoSecondsAndOutByEight)
{
    // The fades last one second: 2500 gives (2500 − 2000) / 1000 = 0.5 and 7500 gives (8000 −
    // 7500) / 1000 = 0.5. At 8000 there is still a caption, with alpha 0; one millisecond later
    // there is none.
    const struct {
        uint64_t ms;
        std::optional<float> alpha;
    } cases[] = {{0, std::nullopt},  {1999, std::nullopt}, {2500, 0.5f}, {3000, 1.0f},
                 {7000, 1.0f},       {7500, 0.5f},         {8000, 0.0f}, {8001, std::nullopt}};
    for (const auto& row : cases) {
        const std::optional<float> alpha = captionAlpha(row.ms);
        // Presence is compared first, as reading an empty optional is undefined; the assertion
        // ends the test before that can happen.
        ASSERT_EQ(alpha.has_value(), row.alpha.has_value()) << row.ms;
        if (alpha) {
            EXPECT_FLOAT_EQ(*alpha, *row.alpha) << row.ms;
        }
    }
}

class VideoPictureDraw : public qm::testing::RendererTest {};

TEST_F(VideoPictureDraw, TheFrameCoversItsRectangleOnly)
{
    std::vector<uint8_t> pixels(320 * 240 * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i + 1] = 200;
        pixels[i + 3] = 255;
    }
    Result<platform::Texture> film = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                               platform::TextureAccess::Streaming, 320, 240);
    ASSERT_TRUE(film.ok());
    // The row pitch is in bytes: 320 pixels of four bytes.
    ASSERT_TRUE(film->update(nullptr, pixels.data(), 320 * 4).ok());
    Result<platform::Texture> target = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                                 platform::TextureAccess::Target, 640, 480);
    ASSERT_TRUE(target.ok());
    ASSERT_TRUE(renderer().setTarget(&*target).ok());
    ASSERT_TRUE(renderer().setDrawColour({0, 0, 0, 255}).ok());
    ASSERT_TRUE(renderer().clear().ok());
    EXPECT_TRUE(drawVideoFrame(renderer(), {}).ok()); // no frame yet: nothing
    ASSERT_TRUE(drawVideoFrame(renderer(), {&*film, 320, 240, 160, 120, true}).ok());
    Result<platform::PixelRead> read = renderer().readPixels();
    // The target is reset before the read is checked, so a failed read does not leave the renderer
    // bound to a texture about to be destroyed.
    ASSERT_TRUE(renderer().setTarget(nullptr).ok());
    ASSERT_TRUE(read.ok());
    // Offset 1 is the green channel; the film was filled with 200 and the cleared background is 0,
    // so 150 separates the two.
    const auto greenAt = [&](int x, int y) { return read->rgba[(size_t(y) * 640 + size_t(x)) * 4 + 1] > 150; };
    EXPECT_TRUE(greenAt(160, 120));
    // Column 479 is the last of 160 + 320. Row 479 is reached only because of the doubling: 240
    // rows from y 120 would end at row 359.
    EXPECT_TRUE(greenAt(479, 479));
    EXPECT_FALSE(greenAt(159, 300));
    EXPECT_FALSE(greenAt(480, 300));
    EXPECT_FALSE(greenAt(300, 119));
}

} // namespace
} // namespace qm::ui
