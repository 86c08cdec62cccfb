// Pictures of solid frames drawn and read back: the pointer's hot spots,
// icons with their drop shadows, the scroll bar, the interface viewport and
// the capture of the whole target.
#include "ui/text/frame_viewport.h"
#include "ui/text/picture_drawing.h"
#include "ui/text/pointer.h"
#include "ui/text/shadow_mask.h"

#include "text_canvas.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

using textTests::Rgb;
using textTests::rgbOf;

// Pixels of 16 bits: five for red at the top, six for green, five for blue at the bottom. rgbOf
// turns them into what is read back, so a frame's colour tells which frame was drawn.
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kWhite = 0xFFFF;

// Adds nothing to the canvas; it gives these tests a suite name of their own.
class Pictures : public textTests::TextCanvas {};

TEST_F(Pictures, PointerHotSpots)
{
    // Frame 0 10 × 10 red, 1 8 × 6 green, 2 20 × 10 blue, 3 6 × 6 white, 4 4 × 4 red.
    TextureSet& sprite = solidSet({{10, 10, kRed}, {8, 6, kGreen}, {20, 10, kBlue}, {6, 6, kWhite}, {4, 4, kRed}});
    TextureSet& twoFrames = solidSet({{10, 10, kRed}, {8, 6, kGreen}});
    // A centred frame starts at the point less half its size, so the 8 × 6 one is at (96, 97).
    // Modes 1 and 2 move it by a share of frame 2, 20 × 10: half gives (90, 95), a fifth gives
    // (96, 98). A set too short to have frame 2 is drawn as in mode 0.
    const struct {
        const char* what;
        TextureSet* set;
        uint8_t mode;
        uint32_t frame;
        platform::FPoint margins;
        platform::Rect inked;
        uint16_t colour;
    } cases[] = {
        {"mode 0, frame 0 hangs from the point", &sprite, 0, 0, {}, {100, 100, 10, 10}, kRed},
        {"mode 0, frame 1 is centred", &sprite, 0, 1, {}, {96, 97, 8, 6}, kGreen},
        {"mode 0, frame 3 hangs", &sprite, 0, 3, {}, {100, 100, 6, 6}, kWhite},
        {"mode 0, frame 4 is centred", &sprite, 0, 4, {}, {98, 98, 4, 4}, kRed},
        {"mode 1 centres by frame 2's half", &sprite, 1, 0, {}, {90, 95, 10, 10}, kRed},
        {"mode 2 by its fifth", &sprite, 2, 0, {}, {96, 98, 10, 10}, kRed},
        {"mode 1 with two frames is plain", &twoFrames, 1, 1, {}, {96, 97, 8, 6}, kGreen},
        {"a frame past the count draws frame 0", &sprite, 0, 9, {}, {100, 100, 10, 10}, kRed},
        {"margins move it past the interface viewport", &sprite, 0, 0, {40.0f, 20.0f}, {140, 140, 10, 10}, kRed},
    };
    for (const auto& c : cases) {
        // Made anew for each case, because drawing changes the requested frame.
        PointerState pointer{c.frame, c.mode};
        platform::Rect after{};
        const textTests::Picture shown = draw([&] {
            // Set first, so that the last case can show the pointer drawn in the target's
            // coordinates, at 100 + 40 and 100 + 2 × 20, and the interface viewport put back
            // afterwards.
            setInterfaceViewport(renderer(), c.margins);
            ASSERT_TRUE(drawPointer(*c.set, pointer, renderer(), 100.0f, 100.0f, c.margins).ok());
            // Read inside the draw, while the target is still the canvas.
            after = renderer().viewport();
        });
        EXPECT_EQ(shown.inked(), c.inked) << c.what;
        EXPECT_EQ(shown.at(c.inked.x, c.inked.y), rgbOf(c.colour)) << c.what;
        // A request lasts for one draw: whoever wants another frame than 0 has to ask again before
        // the next.
        EXPECT_EQ(pointer.requestedFrame, 0u) << c.what;
        if (c.margins.x != 0.0f) {
            EXPECT_EQ(after, (platform::Rect{40, 40, 640, 480})) << c.what;
        }
    }
    TextureSet empty;
    PointerState pointer{3, 0};
    EXPECT_TRUE(drawPointer(empty, pointer, renderer(), 1.0f, 1.0f, {}).ok());
    // With no frames the call returns before the request is used up, so it still stands for a
    // later draw.
    EXPECT_EQ(pointer.requestedFrame, 3u) << "nothing happens without frames";
}

RgbaImage clearIcon(uint32_t width, uint32_t height) { return RgbaImage::blank(width, height).value(); }

// White as well as opaque, since the colour bytes are filled along with the alpha.
RgbaImage opaqueIcon(uint32_t width, uint32_t height)
{
    RgbaImage icon = clearIcon(width, height);
    for (uint8_t& byte : icon.bytes()) byte = 255;
    return icon;
}

// An icon whose left column is opaque red and the rest clear.
RgbaImage leftColumnIcon(uint32_t width, uint32_t height)
{
    RgbaImage icon = clearIcon(width, height);
    for (uint32_t y = 0; y < height; ++y)
        rgba::store(icon.bytes().data() + size_t{y} * width * 4, rgba::pack(255, 0, 0, 255));
    return icon;
}

// Alpha is the last of a pixel's four bytes, hence the start at 3.
std::vector<uint8_t> alphas(const RgbaImage& image)
{
    std::vector<uint8_t> out;
    for (size_t k = 3; k < image.bytes().size(); k += 4) out.push_back(image.bytes()[k]);
    return out;
}

// The alpha is 128 one column from the opaque edge and falls by 32 with each further column: 128,
// 96, 64. The mask is laid three rows down, as the drawing test below shows, so of an icon 4 high
// just the mask's row 0 falls inside and the other rows stay empty.
TEST(ShadowMask, DiagonalFalloffInsideTheIcon)
{
    const struct {
        const char* what;
        RgbaImage icon;
        std::vector<uint8_t> alpha;
    } cases[] = {
        {"2 × 4: distance 1 in column 1", leftColumnIcon(2, 4), {0, 128, 0, 0, 0, 0, 0, 0}},
        {"3 × 4: distances 1 and 2", leftColumnIcon(3, 4), {0, 128, 96, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"4 × 4: and 3", leftColumnIcon(4, 4), {0, 128, 96, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an opaque icon casts none", opaqueIcon(3, 4), std::vector<uint8_t>(12, 0)},
        {"one pixel wide: empty", leftColumnIcon(1, 4), std::vector<uint8_t>(4, 0)},
    };
    for (const auto& c : cases) {
        Result<RgbaImage> mask = shadowMask(c.icon);
        ASSERT_TRUE(mask.ok()) << c.what;
        EXPECT_EQ(alphas(*mask), c.alpha) << c.what;
        // Joined with "or", the three colour bytes give 0 just when they are all 0.
        for (size_t k = 0; k < mask->bytes().size(); k += 4)
            EXPECT_EQ(mask->bytes()[k] | mask->bytes()[k + 1] | mask->bytes()[k + 2], 0) << c.what << ": black";
    }
}

TEST_F(Pictures, IconsWithTheirShadows)
{
    TextureSet icons;
    // Switched on before the images are added, because the shadow is worked out from the icon's
    // pixels.
    icons.keepPixels = true;
    ASSERT_TRUE(icons.addImage(renderer(), leftColumnIcon(3, 4)).ok());
    ASSERT_TRUE(icons.addImage(renderer(), opaqueIcon(3, 4)).ok());
    sets_.push_back(std::move(icons));
    // Taken after the move: from here on the fixture's set is the one that holds the icons.
    TextureSet& set = sets_.back();

    // Drawn on grey, since a black shadow would not show on black.
    const textTests::Picture shown = draw(
        [&] {
            ASSERT_TRUE(drawShadowed(set, renderer(), 0, 100.0f, 100.0f).ok());
            ASSERT_TRUE(drawShadowed(set, renderer(), 1, 200.0f, 100.0f).ok());
        },
        {200, 200, 200});
    EXPECT_EQ(shown.at(100, 100), (Rgb{255, 0, 0}));
    EXPECT_EQ(shown.at(101, 100), (Rgb{200, 200, 200}));
    // The mask's row 0 lands on row 3: 200 × (1 − 128/255) and × (1 − 96/255).
    EXPECT_NEAR(shown.at(101, 103)[0], 100, 1);
    // The two values come to 99.6 and 124.7 before rounding, hence the tolerance of 1.
    EXPECT_NEAR(shown.at(102, 103)[0], 125, 1);
    EXPECT_EQ(shown.at(101, 104), (Rgb{200, 200, 200})) << "cut at the icon's bottom edge";
    // One entry for each icon, in the icons' order.
    ASSERT_EQ(set.shadowTextures.size(), 2u);
    EXPECT_TRUE(set.shadowTextures[0].has_value());
    // The opaque icon: white all over, nothing darker anywhere below it.
    for (int y = 100; y < 108; ++y)
        for (int x = 199; x < 204; ++x)
            EXPECT_EQ(shown.at(x, y), (x >= 200 && x < 203 && y < 104 ? Rgb{255, 255, 255} : Rgb{200, 200, 200}))
                << x << "," << y;
}

TEST_F(Pictures, ScrollBar)
{
    // Thumb 10 × 29 red, up arrow 10 × 16 green, down arrow 10 × 16 blue.
    TextureSet& bar = solidSet({{10, 29, kRed}, {10, 16, kGreen}, {10, 16, kBlue}});
    // Lacks the down arrow. The bar then draws nothing at all, not even the thumb it does have.
    TextureSet& short_ = solidSet({{10, 29, kRed}, {10, 16, kGreen}});
    // 16 rows in view, on a track that starts at y 100 and is 200 long.
    const ScrollTrack track{16, 100.0f, 200.0f};
    const struct {
        const char* what;
        TextureSet* set;
        uint64_t first, total;
        // The three parts have different colours, so each one's rectangle can be read from the
        // same picture.
        std::optional<platform::Rect> thumb, up, down;
    } cases[] = {
        {"10 of 16 rows: thumb on top, no arrows", &bar, 0, 10, {{299, 100, 10, 29}}, std::nullopt, std::nullopt},
        {"40 rows at 24: thumb at the bottom, up arrow only", &bar, 24, 40, {{299, 271, 10, 29}}, {{300, 84, 10, 16}},
         std::nullopt},
        {"40 rows at 0: down arrow only", &bar, 0, 40, {{299, 100, 10, 29}}, std::nullopt, {{300, 304, 10, 16}}},
        {"40 rows at 12: halfway, truncated", &bar, 12, 40, {{299, 185, 10, 29}}, {{300, 84, 10, 16}},
         {{300, 304, 10, 16}}},
        {"a set of two images draws nothing", &short_, 12, 40, std::nullopt, std::nullopt, std::nullopt},
    };
    // The thumb is 29 high and so has 200 − 29 = 171 to travel. With 40 rows the last first row is
    // 40 − 16 = 24, which puts it at 271. At 12 it is 171 × 12 / 24 = 85.5, cut to 185. The up
    // arrow shows when rows lie above and the down arrow when rows lie below.
    for (const auto& c : cases) {
        const textTests::Picture shown = draw([&] {
            ASSERT_TRUE(drawScrollBar(track, renderer(), *c.set, c.first, c.total, 300.0f).ok());
        });
        EXPECT_EQ(shown.inked(rgbOf(kRed)), c.thumb) << c.what;
        EXPECT_EQ(shown.inked(rgbOf(kGreen)), c.up) << c.what;
        EXPECT_EQ(shown.inked(rgbOf(kBlue)), c.down) << c.what;
    }
}

TEST_F(Pictures, InterfaceViewport)
{
    const struct {
        const char* what;
        platform::FPoint margins;
        platform::Rect viewport;
    } cases[] = {
        {"no margins leave it as it was", {0.0f, 0.0f}, {5, 6, 100, 100}},
        {"margins place the frame at (mx, 2·my)", {40.0f, 20.0f}, {40, 40, 640, 480}},
        {"truncated", {10.7f, 5.6f}, {10, 11, 640, 480}},
        {"one margin is enough", {0.0f, 3.0f}, {0, 6, 640, 480}},
    };
    // The second margin is doubled before it is truncated: 2 × 5.6 = 11.2 gives 11, where
    // truncating first would give 10.
    for (const auto& c : cases) {
        // A rectangle that none of the other cases expects, so that leaving it alone can be told
        // from setting it.
        const platform::Rect start{5, 6, 100, 100};
        ASSERT_TRUE(renderer().setTarget(&*target_).ok());
        ASSERT_TRUE(renderer().setViewport(&start).ok());
        setInterfaceViewport(renderer(), c.margins);
        // Read before the target is put back, as the viewport was set for that target.
        EXPECT_EQ(renderer().viewport(), c.viewport) << c.what;
        ASSERT_TRUE(renderer().setViewport(nullptr).ok());
        ASSERT_TRUE(renderer().setTarget(nullptr).ok());
    }
}

TEST_F(Pictures, TheCaptureTakesTheWholeTarget)
{
    // Larger than the 640 × 480 interface on both sides, so a capture of the viewport alone would
    // have the wrong size.
    Result<platform::Texture> wide = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                               platform::TextureAccess::Target, 720, 520);
    ASSERT_TRUE(wide.ok());
    ASSERT_TRUE(renderer().setTarget(&*wide).ok());
    ASSERT_TRUE(renderer().setDrawColour({30, 60, 90, 255}).ok());
    ASSERT_TRUE(renderer().clear().ok());
    // A mark in the target's corner, outside the interface viewport set next.
    ASSERT_TRUE(renderer().setDrawColour({250, 0, 0, 255}).ok());
    ASSERT_TRUE(renderer().fillRect({0.0f, 0.0f, 10.0f, 10.0f}).ok());
    setInterfaceViewport(renderer(), {40.0f, 20.0f});
    // Taken with the interface viewport still set: the capture has to look past it and then put it
    // back.
    std::optional<platform::Texture> captured = captureFrame(renderer());
    EXPECT_EQ(renderer().viewport(), (platform::Rect{40, 40, 640, 480})) << "the viewport is restored";
    // Viewport and target are put back before the check on the capture, so that a return there
    // does not leave the local texture as the renderer's target.
    ASSERT_TRUE(renderer().setViewport(nullptr).ok());
    ASSERT_TRUE(renderer().setTarget(nullptr).ok());
    ASSERT_TRUE(captured.has_value());
    EXPECT_EQ(captured->width(), 720);
    EXPECT_EQ(captured->height(), 520);
    const std::vector<uint8_t> pixels = qm::testing::readBack(renderer(), *captured);
    EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)), (std::vector<uint8_t>{250, 0, 0, 255}));
    const size_t last = pixels.size() - 4;
    // The last pixel is at column 719, beyond the viewport's right edge at 680, so with the first
    // pixel it shows that both far corners were captured.
    EXPECT_EQ((std::vector<uint8_t>(pixels.begin() + static_cast<ptrdiff_t>(last), pixels.end())),
              (std::vector<uint8_t>{30, 60, 90, 255}));
    captured.reset();
}

} // namespace
} // namespace qm::ui
