/*
 * Draws with the real renderer and reads pixels back to check presentation, blending, textures,
 * text and pointer coordinates. The suite shares one window and one renderer, and the renderer's
 * state carries over from call to call, so the fixture resets the main parts before each test. A
 * typical test draws into a target texture, presents or copies it, and compares chosen pixels with
 * a small tolerance. The expected positions follow from the 1000 × 700 window, so changing its
 * size means working them out again.
 */
#include "platform/sdl/debug_font.h"
#include "platform/sdl/events.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qm::platform {
namespace {

// One hidden 1000 × 700 window with its renderer for the whole suite.
class SdlRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(initVideo().ok()) << lastError();
        auto window = Window::create({"render test", 1000, 700, true, false, true});
        ASSERT_TRUE(window.ok()) << lastError();
        // Moved to its final place on the heap before the renderer is created from it, so the
        // renderer is never given a window object that moves afterwards.
        window_ = std::make_unique<Window>(std::move(window).value());
        auto renderer = Renderer::create(*window_);
        ASSERT_TRUE(renderer.ok()) << lastError();
        renderer_ = std::make_unique<Renderer>(std::move(renderer).value());
    }

    static void TearDownTestSuite()
    {
        // The reverse of the order of creation: the renderer was made from the window, and both
        // need video to be initialised.
        renderer_.reset();
        window_.reset();
        quitVideo();
    }

    void SetUp() override
    {
        // If the suite's setup failed, the pointer is null; this stops the test before its body
        // dereferences it.
        ASSERT_TRUE(renderer_);
        // A test may have ended early with a target, a presentation or a blend mode still set.
        // Scale and viewport are not reset here, so a test that changes them for the window itself
        // has to put them back.
        ASSERT_TRUE(renderer_->setTarget(nullptr).ok());
        ASSERT_TRUE(renderer_->setLogicalPresentation(0, 0, LogicalPresentation::Disabled).ok());
        ASSERT_TRUE(renderer_->setDrawBlendMode(BlendMode::None).ok());
    }

    static Texture makeTarget(int width, int height)
    {
        auto texture = Texture::create(*renderer_, TextureFormat::Rgba, TextureAccess::Target, width, height);
        // EXPECT and not ASSERT, because ASSERT returns without a value and works only in
        // functions returning void.
        EXPECT_TRUE(texture.ok()) << lastError();
        return std::move(texture).value();
    }

    // Without a rectangle this clears the whole target, and with one it draws under the current
    // blend mode, scale and viewport. A failed ASSERT leaves this function but not the test that
    // called it.
    static void fill(Colour colour, const FRect* rect = nullptr)
    {
        ASSERT_TRUE(renderer_->setDrawColour(colour).ok());
        if (rect)
            ASSERT_TRUE(renderer_->fillRect(*rect).ok());
        else
            ASSERT_TRUE(renderer_->clear().ok());
    }

    // The pixel at (x, y) of the current target.
    static Colour pixel(int x, int y)
    {
        const Rect one{x, y, 1, 1};
        auto read = renderer_->readPixels(&one);
        EXPECT_TRUE(read.ok()) << lastError();
        // A failed read gives transparent black, whose alpha of 0 keeps it from passing for the
        // opaque kBlack.
        if (!read.ok() || read->rgba.size() != 4) return {0, 0, 0, 0};
        return {read->rgba[0], read->rgba[1], read->rgba[2], read->rgba[3]};
    }

    static std::unique_ptr<Window> window_;
    static std::unique_ptr<Renderer> renderer_;
};

std::unique_ptr<Window> SdlRender::window_;
std::unique_ptr<Renderer> SdlRender::renderer_;

::testing::AssertionResult near(Colour actual, Colour expected, int tolerance = 1)
{
    // Compares channel by channel, alpha included. The default tolerance of 1 absorbs rounding in
    // the graphics driver: 127 passes for 128, but 126 does not.
    const auto close = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                         << "," << int(actual.a) << ") want (" << int(expected.r) << ","
                                         << int(expected.g) << "," << int(expected.b) << "," << int(expected.a)
                                         << ")";
}

constexpr Colour kRed{255, 0, 0, 255};
constexpr Colour kGreen{0, 255, 0, 255};
constexpr Colour kBlue{0, 0, 255, 255};
constexpr Colour kBlack{0, 0, 0, 255};
// Painted over the window before presenting. It differs from kBlack by at least 10 in each colour
// channel, so bars can be told from black picture content.
constexpr Colour kBar{10, 20, 30, 255};

TEST_F(SdlRender, RendererIsOpenGlSized)
{
    EXPECT_EQ(renderer_->outputSize(), (Size{1000, 700}));
    EXPECT_EQ(window_->size(), (Size{1000, 700}));
    // With a density of 1, window coordinates and pixels are the same, which lets other tests use
    // positions from the presenter directly as pixel positions.
    EXPECT_FLOAT_EQ(window_->pixelDensity(), 1.0f);
}

TEST_F(SdlRender, WindowStateFlags)
{
    EXPECT_NE(window_->id(), 0u);
    EXPECT_TRUE(window_->flags() & window_flag::kHidden);
    EXPECT_TRUE(window_->flags() & window_flag::kResizable);
    window_->show();
    EXPECT_FALSE(window_->flags() & window_flag::kHidden);
    // Hidden again so that the following tests find the window as the suite created it.
    window_->hide();
    EXPECT_TRUE(window_->flags() & window_flag::kHidden);
    const std::vector<uint8_t> icon(4 * 4 * 4, 200);
    window_->setIcon(4, 4, icon);
    // The icon holds 64 bytes, and 5 × 4 pixels of four bytes would need 80.
    window_->setIcon(5, 4, icon); // too few pixels: ignored
    // The minimum is below the present size, so the size must stay as it is.
    window_->setMinimumSize(760, 540);
    EXPECT_EQ(window_->size(), (Size{1000, 700}));
}

TEST_F(SdlRender, IntegerPresentationPutsPicturePixelsWhereTheGeometrySays)
{
    Texture picture = makeTarget(640, 480);
    ASSERT_TRUE(renderer_->setTarget(&picture).ok());
    fill(kBlack);
    // Single pixels at the first, middle and last position; a shift or a wrong scale of even one
    // pixel moves at least one of them.
    const FRect origin{0, 0, 1, 1}, centre{320, 240, 1, 1}, corner{639, 479, 1, 1};
    fill(kGreen, &origin);
    fill(kRed, &centre);
    fill(kBlue, &corner);

    Presenter presenter(*renderer_);
    // Also sets the filter of the picture it is given, as the next line checks.
    presenter.applyScaling(ScalingMode::Integer, 0, 0, &picture);
    EXPECT_EQ(picture.scaleMode(), ScaleMode::Nearest);
    ASSERT_TRUE(renderer_->setTarget(nullptr).ok());
    fill(kBar);
    ASSERT_TRUE(presenter.present(picture).ok()) << lastError();

    // The largest whole scale that fits is 1, since 700 / 480 is about 1.46. The margins are (1000
    // − 640) / 2 = 180 and (700 − 480) / 2 = 110, so the picture's last pixel lands on 180 + 639 =
    // 819 and 110 + 479 = 589, and column 820 is bar again.
    EXPECT_EQ(presenter.geometry().destination, (FRect{180, 110, 640, 480}));
    const FPoint c = presenter.renderToWindow({320, 240});
    EXPECT_TRUE(near(pixel(int(c.x), int(c.y)), kRed));
    EXPECT_TRUE(near(pixel(180, 110), kGreen));
    EXPECT_TRUE(near(pixel(819, 589), kBlue));
    EXPECT_TRUE(near(pixel(181, 111), kBlack));
    EXPECT_TRUE(near(pixel(179, 110), kBar));
    EXPECT_TRUE(near(pixel(820, 589), kBar));
}

// The height sets the scale: 700 / 480 is about 1.458, which makes the width 933 after rounding
// down. The bars share the other 67 columns, 33 on the left and 34 on the right, so the picture
// covers columns 33 to 965.
TEST_F(SdlRender, LetterboxFillsTheHeightBetweenBars)
{
    Texture picture = makeTarget(640, 480);
    ASSERT_TRUE(renderer_->setTarget(&picture).ok());
    fill(kRed);
    Presenter presenter(*renderer_);
    presenter.applyScaling(ScalingMode::Smooth, 0, 0, &picture);
    ASSERT_TRUE(renderer_->setTarget(nullptr).ok());
    fill(kBar);
    ASSERT_TRUE(presenter.present(picture).ok());
    // (33, 0, 933, 700)
    EXPECT_TRUE(near(pixel(32, 350), kBar));
    EXPECT_TRUE(near(pixel(33, 0), kRed));
    EXPECT_TRUE(near(pixel(965, 699), kRed));
    EXPECT_TRUE(near(pixel(966, 350), kBar));
}

// A 64 × 48 picture, red left of column 32 and blue from it, shown 14.58
// times enlarged: sharp keeps whole texels and smooths only at their seams.
TEST_F(SdlRender, SharpKeepsTexelsWholeWhereSmoothBlurs)
{
    Texture picture = makeTarget(64, 48);
    ASSERT_TRUE(renderer_->setTarget(&picture).ok());
    fill(kRed);
    const FRect right{32, 0, 32, 48};
    fill(kBlue, &right);

    Presenter presenter(*renderer_);
    ASSERT_TRUE(presenter.setLogicalPresentation(64, 48, LogicalPresentation::Letterbox).ok());
    // The same rectangle as for 640 × 480, because the two sizes have the same proportions.
    EXPECT_EQ(presenter.geometry().destination, (FRect{33, 0, 933, 700}));

    ASSERT_TRUE(picture.setScaleMode(ScaleMode::PixelArt).ok());
    ASSERT_TRUE(renderer_->setTarget(nullptr).ok());
    fill(kBar);
    ASSERT_TRUE(presenter.present(picture).ok()) << lastError();
    // The seam lies near 33 + 32 × 14.58 = 499.5. Columns 496 and 503 are only a few pixels to
    // either side of it, yet must still show pure colours.
    EXPECT_TRUE(near(pixel(496, 350), kRed));
    EXPECT_TRUE(near(pixel(503, 350), kBlue));
    EXPECT_TRUE(near(pixel(32, 350), kBar));

    ASSERT_TRUE(picture.setScaleMode(ScaleMode::Linear).ok());
    fill(kBar);
    ASSERT_TRUE(presenter.present(picture).ok());
    // Linear filtering blends across a whole texel, about 7 pixels to each side of the seam.
    // Column 496 is 3 pixels away and so gets roughly 30 % blue, far beyond the tolerance of 8.
    EXPECT_FALSE(near(pixel(496, 350), kRed, 8));
}

TEST_F(SdlRender, WindowDrawingUnderThePresentationUsesLogicalCoordinates)
{
    ASSERT_TRUE(renderer_->setLogicalPresentation(640, 480, LogicalPresentation::IntegerScale).ok());
    fill(kBlack);
    const FRect dot{0, 0, 1, 1};
    fill(kRed, &dot);
    // Logical (0, 0) is window pixel (180, 110) at scale 1. Reading back takes window pixels, not
    // logical ones, and the clear has reached the bars as well.
    EXPECT_TRUE(near(pixel(180, 110), kRed));
    EXPECT_TRUE(near(pixel(0, 0), kBlack));
    {
        Presenter presenter(*renderer_);
        // While this object lives, drawing goes straight to window pixels, so the same dot lands
        // at (0, 0). Its end brings the presentation back, as the check after the block shows.
        // Declared after the presenter it refers to, it is destroyed first.
        Presenter::WindowPixels direct(presenter);
        fill(kGreen, &dot);
        EXPECT_TRUE(near(pixel(0, 0), kGreen));
    }
    EXPECT_EQ(renderer_->logicalPresentation(), LogicalPresentation::IntegerScale);
}

TEST_F(SdlRender, CustomBlendModesGiveTheirColoursAndKeepDestinationAlpha)
{
    struct Case {
        BlendMode mode;
        Colour expected; // (128, 128, 128) drawn on (255, 64, 0, 200)
    };
    // With s for the source and d for the destination as fractions of 255, the results are s + d
    // capped at 1, d × (1 − s), s + d × (1 − s) and d × s. For the green channel, 64 and 128 give
    // 192, 32, 160 and 32. Alpha stays at 200 although the source is opaque.
    const Case cases[] = {
        {BlendMode::Additive, {255, 192, 128, 200}},
        {BlendMode::Darken, {127, 32, 0, 200}},
        {BlendMode::Screen, {255, 160, 128, 200}},
        {BlendMode::Multiply, {128, 32, 0, 200}},
    };
    const std::vector<uint8_t> grey = {128, 128, 128, 255};
    auto source = Texture::fromRgba(*renderer_, 1, 1, grey);
    ASSERT_TRUE(source.ok()) << lastError();
    Texture target = makeTarget(2, 1);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Each mode starts again from the same base colour; otherwise the result of the previous
        // case would be blended in.
        ASSERT_TRUE(renderer_->setDrawBlendMode(BlendMode::None).ok());
        fill({255, 64, 0, 200});
        // Column 0 by the draw colour, column 1 by a texture.
        ASSERT_TRUE(renderer_->setDrawBlendMode(c.mode).ok()) << lastError();
        const FRect left{0, 0, 1, 1}, right{1, 0, 1, 1};
        fill({128, 128, 128, 255}, &left);
        // A texture carries its own blend mode, separate from the one used for filled rectangles,
        // so both paths have to be set and checked.
        ASSERT_TRUE(source->setBlendMode(c.mode).ok()) << lastError();
        ASSERT_TRUE(renderer_->copy(*source, nullptr, &right).ok());
        EXPECT_TRUE(near(pixel(0, 0), c.expected));
        EXPECT_TRUE(near(pixel(1, 0), c.expected));
    }
}

TEST_F(SdlRender, EachTargetKeepsItsScaleAndViewport)
{
    Texture first = makeTarget(64, 64);
    Texture second = makeTarget(8, 8);
    ASSERT_TRUE(renderer_->setTarget(&first).ok());
    fill(kBlack);
    ASSERT_TRUE(renderer_->setScale(2, 2).ok());
    const Rect inner{10, 10, 20, 20};
    ASSERT_TRUE(renderer_->setViewport(&inner).ok());

    ASSERT_TRUE(renderer_->setTarget(&second).ok());
    // A target that has not been used before starts at scale 1 with a viewport over its full size,
    // whatever the previous target had.
    EXPECT_EQ(renderer_->scale(), (FPoint{1, 1}));
    EXPECT_EQ(renderer_->viewport(), (Rect{0, 0, 8, 8}));
    fill(kBlue);

    ASSERT_TRUE(renderer_->setTarget(&first).ok());
    // Both values come back with the target. The dot drawn next depends on them, so the pixels
    // below show that they are really applied and not just reported.
    EXPECT_EQ(renderer_->scale(), (FPoint{2, 2}));
    EXPECT_EQ(renderer_->viewport(), inner);
    const FRect dot{0, 0, 1, 1};
    fill(kRed, &dot);
    EXPECT_EQ(renderer_->target(), &first);
    // The viewport starts at 10 × 2 pixels and the dot is 2 pixels wide.
    ASSERT_TRUE(renderer_->setViewport(nullptr).ok());
    ASSERT_TRUE(renderer_->setScale(1, 1).ok());
    EXPECT_TRUE(near(pixel(20, 20), kRed));
    EXPECT_TRUE(near(pixel(21, 21), kRed));
    EXPECT_TRUE(near(pixel(22, 20), kBlack));
    EXPECT_TRUE(near(pixel(19, 20), kBlack));
}

TEST_F(SdlRender, ViewsSurviveAWindowSizeChange)
{
    Texture target = makeTarget(8, 8);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    fill(kBlack);
    ASSERT_TRUE(renderer_->setScale(2, 2).ok());
    Event resized;
    // Reports the size the window already has, so nothing needs to change; the event must not
    // disturb the scale set on the current target.
    resized.type = EventType::WindowResized;
    resized.windowId = window_->id();
    resized.data1 = 1000;
    resized.data2 = 700;
    ASSERT_TRUE(pushEvent(resized).ok());
    const FRect dot{1, 1, 1, 1};
    fill(kRed, &dot);
    ASSERT_TRUE(renderer_->setScale(1, 1).ok());
    // At scale 2 the dot at (1, 1) covers pixels 2 and 3 in both directions. If the scale had been
    // lost it would be at pixel (1, 1), which is checked to be black.
    EXPECT_TRUE(near(pixel(2, 2), kRed));
    EXPECT_TRUE(near(pixel(3, 3), kRed));
    EXPECT_TRUE(near(pixel(1, 1), kBlack));
    Event drained;
    // Empties the queue, because this fixture's SetUp does not do so and the pushed event would
    // otherwise reach later tests.
    while (pollEvent(drained)) {
    }
}

TEST_F(SdlRender, FractionalSourceRectanglesAndFlips)
{
    // Four texels in a row: red, green, blue, white.
    const std::vector<uint8_t> strip = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto texture = Texture::fromRgba(*renderer_, 4, 1, strip);
    ASSERT_TRUE(texture.ok());
    ASSERT_TRUE(texture->setScaleMode(ScaleMode::Nearest).ok());
    ASSERT_TRUE(texture->setBlendMode(BlendMode::None).ok());
    Texture target = makeTarget(4, 2);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    fill(kBlack);
    // Takes the two middle texels, green and blue, and only the upper half of the single row. With
    // nearest filtering the half row still gives full colours, and the flipped copy below shows
    // them in the opposite order.
    const FRect src{1, 0, 2, 0.5f};
    const FRect top{0, 0, 2, 1}, bottom{0, 1, 2, 1};
    ASSERT_TRUE(renderer_->copy(*texture, &src, &top).ok()) << lastError();
    ASSERT_TRUE(renderer_->copyEx(*texture, &src, &bottom, 0, nullptr, Flip::Horizontal).ok());
    EXPECT_TRUE(near(pixel(0, 0), kGreen));
    EXPECT_TRUE(near(pixel(1, 0), kBlue));
    EXPECT_TRUE(near(pixel(0, 1), kBlue));
    EXPECT_TRUE(near(pixel(1, 1), kGreen));
    EXPECT_TRUE(near(pixel(2, 0), kBlack));
}

TEST_F(SdlRender, CoverageTexturesAreWhiteWithTheCoverageAsAlphaInEveryBand)
{
    // Tall enough for several upload bands.
    constexpr int kWidth = 300, kHeight = 600;
    std::vector<uint8_t> coverage(size_t{kWidth} * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) coverage[size_t(y) * kWidth + x] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
    auto texture = Texture::fromCoverage(*renderer_, kWidth, kHeight, coverage);
    ASSERT_TRUE(texture.ok()) << lastError();
    // Without blending the copy writes alpha as it is, so the coverage can be read back from the
    // target.
    ASSERT_TRUE(texture->setBlendMode(BlendMode::None).ok());
    Texture target = makeTarget(kWidth, kHeight);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    fill(kBlack);
    ASSERT_TRUE(renderer_->copy(*texture, nullptr, nullptr).ok()) << lastError();
    // The points are spread from the first row to the last, so a misplaced or missing band would
    // show. Their alphas are 0, 65, 8 and 50: for (150, 250), 1050 + 750 = 1800, and 1800 % 256 =
    // 8.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 10}, std::pair{150, 250}, std::pair{299, 599}}) {
        const auto alpha = static_cast<uint8_t>((x * 7 + y * 3) % 256);
        EXPECT_TRUE(near(pixel(x, y), Colour{255, 255, 255, alpha})) << x << "," << y;
    }
    // One more row would need 300 bytes beyond those in the buffer, so the call must fail instead
    // of reading past the end.
    EXPECT_FALSE(Texture::fromCoverage(*renderer_, kWidth, kHeight + 1, coverage).ok());
}

TEST_F(SdlRender, TexturesPastTheLargestSideFail)
{
    const int largest = renderer_->maxTextureSide();
    EXPECT_GE(largest, 1024);
    // Only the width is past the limit, so the failure can't come from the amount of memory asked
    // for.
    EXPECT_FALSE(Texture::create(*renderer_, TextureFormat::Rgba, TextureAccess::Static, largest + 1, 1).ok());
}

TEST_F(SdlRender, ReadPixelsOfARectangleAndGeometry)
{
    Texture target = makeTarget(8, 8);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    fill(kBlack);
    const Vertex triangle[] = {
        {{0, 0}, {0, 1, 0, 1}, {}},
        {{8, 0}, {0, 1, 0, 1}, {}},
        {{0, 8}, {0, 1, 0, 1}, {}},
    };
    // No texture is given, so the vertex colours alone count. The long edge runs along x + y = 8,
    // which leaves the 2 × 2 area at (1, 1) inside the triangle and pixel (7, 7) outside.
    ASSERT_TRUE(renderer_->geometry(nullptr, triangle).ok()) << lastError();
    const Rect area{1, 1, 2, 2};
    auto read = renderer_->readPixels(&area);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->width, 2);
    EXPECT_EQ(read->height, 2);
    ASSERT_EQ(read->rgba.size(), 16u);
    EXPECT_EQ(read->rgba[1], 255); // green inside the triangle
    EXPECT_TRUE(near(pixel(7, 7), kBlack));
    auto whole = renderer_->readPixels();
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole->rgba.size(), 8u * 8u * 4u);
}

// Vertex colours past the channel's ends saturate; one that is not a number
// counts as 0.
TEST_F(SdlRender, GeometryColoursSaturateAndNotANumberIsZero)
{
    Texture target = makeTarget(8, 8);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    fill(kBlack);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FColour colour{2.5f, nan, -3.0f, 1.0f};
    // All three corners have the same colour, so interpolation can't hide how a single channel was
    // treated: 2.5 becomes 255, and the other two colour channels 0.
    const Vertex triangle[] = {{{0, 0}, colour, {}}, {{8, 0}, colour, {}}, {{0, 8}, colour, {}}};
    ASSERT_TRUE(renderer_->geometry(nullptr, triangle).ok()) << lastError();
    EXPECT_TRUE(near(pixel(1, 1), Colour{255, 0, 0, 255}));
}

TEST_F(SdlRender, StreamingTexturesTakeLockedAndUploadedPixels)
{
    auto texture = Texture::create(*renderer_, TextureFormat::Rgba, TextureAccess::Streaming, 2, 1);
    ASSERT_TRUE(texture.ok());
    auto locked = texture->lock(nullptr);
    ASSERT_TRUE(locked.ok());
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    // Eight bytes are the texture's only row, so the pitch of the locked memory does not matter
    // here. Unlocking has to come before the texture is drawn.
    std::copy(pixels, pixels + 8, locked->pixels);
    texture->unlock();
    ASSERT_TRUE(texture->setBlendMode(BlendMode::None).ok());
    Texture target = makeTarget(2, 1);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    ASSERT_TRUE(renderer_->copy(*texture, nullptr, nullptr).ok());
    EXPECT_TRUE(near(pixel(0, 0), kRed));
    EXPECT_TRUE(near(pixel(1, 0), kBlue));

    auto video = Texture::create(*renderer_, TextureFormat::Yuv420, TextureAccess::Streaming, 2, 2);
    ASSERT_TRUE(video.ok()) << lastError();
    // Yuv420 stores chroma at half size in both directions, so a 2 × 2 picture has four luma bytes
    // and one byte in each chroma plane. The numbers after the planes are their bytes per row.
    const uint8_t y[4] = {235, 235, 235, 235}, u[1] = {128}, v[1] = {128};
    EXPECT_TRUE(video->updateYuv(nullptr, y, 2, u, 1, v, 1).ok()) << lastError();
}

// Whether the pixels read back at (left, top) show the glyph in ink on black.
::testing::AssertionResult showsGlyph(const PixelRead& read, int left, int top, uint32_t glyph, Colour ink)
{
    // The caller must have checked that the font loaded, and the 8 × 8 cell must lie wholly inside
    // the pixels read, as nothing here checks bounds.
    const PsfFont& font = *debugFont();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            // Byte offset of the pixel at four bytes each. For the cell's first pixel at (3, 2) in
            // a read 16 wide, that is (2 × 16 + 3) × 4 = 140.
            const size_t at = (size_t(top + int(y)) * size_t(read.width) + size_t(left + int(x))) * 4;
            const Colour want = font.ink(glyph, x, y) ? Colour{ink.r, ink.g, ink.b, 255} : kBlack;
            const Colour got{read.rgba[at], read.rgba[at + 1], read.rgba[at + 2], read.rgba[at + 3]};
            if (!near(got, want))
                return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << near(got, want).message();
        }
    return ::testing::AssertionSuccess();
}

TEST_F(SdlRender, DebugTextDrawsTheEmbeddedFontsGlyphInTheDrawColour)
{
    ASSERT_TRUE(debugFont().ok()) << errorName(debugFont().error());
    const PsfFont& font = *debugFont();
    const auto h = font.glyphFor(U'H');
    ASSERT_TRUE(h);
    int inked = 0;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) inked += font.ink(*h, x, y);
    // A glyph without ink would let the comparison below pass on an empty target.
    ASSERT_GT(inked, 0);
    // Leaves a margin on each side of the cell, which covers columns 3 to 10 and rows 2 to 9.
    Texture target = makeTarget(16, 12);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    fill(kBlack);
    const Colour ink{255, 230, 160, 255};
    ASSERT_TRUE(renderer_->setDrawColour(ink).ok());
    ASSERT_TRUE(renderer_->debugText(3, 2, "H").ok()) << lastError();
    auto read = renderer_->readPixels();
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(showsGlyph(*read, 3, 2, *h, ink));
    // Nothing outside the glyph's cell.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            if (x >= 3 && x < 11 && y >= 2 && y < 10) continue;
            const size_t at = (size_t(y) * 16 + size_t(x)) * 4;
            EXPECT_EQ(read->rgba[at] + read->rgba[at + 1] + read->rgba[at + 2], 0) << x << "," << y;
        }
}

TEST_F(SdlRender, DebugTextShowsEachCharacterOrAQuestionMark)
{
    ASSERT_TRUE(debugFont().ok());
    const PsfFont& font = *debugFont();
    // é is two bytes and one glyph; a stray byte, a cut sequence, a control
    // character and a character the font lacks each draw one '?'.
    const std::string_view text = "Ag\xc3\xa9~\xff\xe2\x82\x01\xe4\xb8\x80!";
    // The cut sequence is two bytes, \xe2\x82, that lack their third. They count as one '?', and
    // the control character after them gets its own.
    const char32_t shown[] = {U'A', U'g', U'\u00e9', U'~', U'?', U'?', U'?', U'?', U'!'};
    // If the font did have this character, the '?' expected for it would be wrong.
    ASSERT_FALSE(font.glyphFor(U'\u4e00'));
    const int width = int(std::size(shown)) * 8;
    Texture target = makeTarget(width, 8);
    ASSERT_TRUE(renderer_->setTarget(&target).ok());
    fill(kBlack);
    const Colour ink{40, 200, 90, 255};
    ASSERT_TRUE(renderer_->setDrawColour(ink).ok());
    ASSERT_TRUE(renderer_->debugText(0, 0, text).ok()) << lastError();
    auto read = renderer_->readPixels();
    ASSERT_TRUE(read.ok());
    for (size_t i = 0; i < std::size(shown); ++i) {
        const auto glyph = font.glyphFor(shown[i]);
        ASSERT_TRUE(glyph) << i;
        // Glyph i must stand at column i × 8, so one '?' too many or too few would shift what
        // follows. The closing '!' catches a slip in the last sequence.
        EXPECT_TRUE(showsGlyph(*read, int(i) * 8, 0, *glyph, ink)) << "character " << i;
    }
}

TEST_F(SdlRender, PointerEventsOfTheWindowBecomeLogicalCoordinates)
{
    Presenter presenter(*renderer_);
    presenter.applyScaling(ScalingMode::Integer, 80, 0, nullptr);
    // The padding of 80 is added on both sides: 640 + 2 × 80 = 800.
    EXPECT_EQ(presenter.logicalSize(), (LogicalSize{800, 480}));
    // 800 × 480 at (100, 110), whole scale.
    const FPoint window = presenter.renderToWindow(frameToLogical({100, 200}, 80, 0));
    // Frame (100, 200) becomes logical (180, 200) with the padding, and the offset of (100, 110)
    // then gives (280, 310).
    EXPECT_EQ(window, (FPoint{280, 310}));

    Event motion;
    motion.type = EventType::MouseMotion;
    motion.windowId = window_->id();
    motion.x = window.x;
    motion.y = window.y;
    motion.xrel = 3;
    Event other = motion;
    other.windowId = window_->id() + 1;
    Event key;
    key.type = EventType::KeyDown;
    key.x = 5;
    // Events are changed in place. The motion event is converted; the one for another window and
    // the key event must keep their coordinates.
    presenter.convertEvent(motion);
    presenter.convertEvent(other);
    presenter.convertEvent(key);
    EXPECT_EQ(logicalToFrame({motion.x, motion.y}, 80, 0), (FPoint{100, 200}));
    EXPECT_EQ(motion.xrel, 3);
    EXPECT_EQ(other.x, 280);
    EXPECT_EQ(key.x, 5);

    presenter.applyScaling(ScalingMode::Stretch, 0, 0, nullptr);
    // Stretch fills the whole window, so its centre maps to the centre of the 640 × 480 picture.
    EXPECT_EQ(presenter.windowToRender({500, 350}), (FPoint{320, 240}));
}

TEST_F(SdlRender, DestroyingTheCurrentTargetFallsBackToTheWindow)
{
    {
        Texture target = makeTarget(4, 4);
        ASSERT_TRUE(renderer_->setTarget(&target).ok());
        Texture moved = std::move(target);
        // The renderer has to follow the texture to its new address, or it would be left pointing
        // at the emptied object.
        EXPECT_EQ(renderer_->target(), &moved);
    }
    // Both objects are gone by now, the moved-from one last, and the renderer must have let go of
    // the target when the live one was destroyed.
    EXPECT_EQ(renderer_->target(), nullptr);
    EXPECT_EQ(renderer_->currentOutputSize(), (Size{1000, 700}));
}

} // namespace
} // namespace qm::platform
