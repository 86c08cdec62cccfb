// The presentation of the level view: margins, background scale and render
// scale for each scaling mode and window, the target kept at the matching
// size and bound for the frame, and the upscale factor it publishes.
#include "level/view/presentation.h"

#include "level/view/upscale.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace qm::present {
namespace {

using platform::ScalingMode;
using platform::Size;

// Tests the layout arithmetic first, without a window, then the real target against a hidden one.
// layoutFor takes settings and an optional output size and returns the margins, background scale
// and render scale. prepare puts the same quantities to work on a renderer: it makes or keeps the
// target, binds it and sets the viewport and logical presentation. Its results come back through
// the fixture's target, follower and renderScale, while the margins and the upscale factor are
// read from free functions whose state outlasts a test. The fixture therefore ends a test with a
// prepare on default settings and unbinds the target before destroying it.
constexpr Size kFullHd{1920, 1080};

// Starts from being in play, since the margins are dropped outside it. The view stays at the
// default 640 × 480 unless a test sets another, and Integer adds no margin of its own, so a margin
// seen with it comes from the rules view.
PresentSettings inPlay(ScalingMode mode = ScalingMode::Integer)
{
    PresentSettings settings;
    settings.scaling = mode;
    settings.inPlay = true;
    return settings;
}

TEST(PresentLayout, MarginsFollowTheRulesViewAndOnlyAdaptiveWidens)
{
    struct Case {
        const char* name;
        PresentSettings settings;
        // Empty stands for an output size that is not known, which is a different case from a
        // known size with a zero side.
        std::optional<Size> output;
        float marginX;
        float marginY;
    };
    const auto view = [](int32_t width, int32_t height, ScalingMode mode = ScalingMode::Integer) {
        PresentSettings settings = inPlay(mode);
        settings.viewWidth = width;
        settings.viewHeight = height;
        return settings;
    };
    // A margin is half of what the view has beyond 640 × 480, in whole pixels: 801 gives 161 / 2 =
    // 80, 481 gives 0, and 320 gives 0 rather than a negative margin. Adaptive widens the 480
    // lines to the shape of the output: 480 × 1920 / 1080 = 853, and (853 − 640) / 2 = 106. A
    // rules view of 1,000 is wider than that already, so its own 180 stands. With no output, or
    // one of zero height, there is no shape to widen to.
    const Case cases[] = {
        {"640 wide", view(640, 480), kFullHd, 0, 0},
        {"641 wide loses its odd pixel", view(641, 480), kFullHd, 0, 0},
        {"801 wide", view(801, 480), kFullHd, 80, 0},
        {"below 640", view(320, 200), kFullHd, 0, 0},
        {"600 high", view(640, 600), kFullHd, 0, 60},
        {"481 high", view(640, 481), kFullHd, 0, 0},
        {"adaptive in full HD", view(640, 480, ScalingMode::Adaptive), kFullHd, 106, 0},
        {"adaptive keeps a wider rules view", view(1000, 480, ScalingMode::Adaptive), kFullHd, 180, 0},
        {"adaptive without an output size", view(640, 480, ScalingMode::Adaptive), std::nullopt, 0, 0},
        {"adaptive with a zero-high output", view(640, 480, ScalingMode::Adaptive), Size{1920, 0}, 0, 0},
        {"stretch does not widen", view(640, 480, ScalingMode::Stretch), kFullHd, 0, 0},
        {"stretch-blur does not widen", view(640, 480, ScalingMode::StretchBlur), kFullHd, 0, 0},
    };
    for (const Case& c : cases) {
        const FrameLayout layout = layoutFor(c.settings, c.output);
        // Margins are whole numbers, which a float holds exactly, so plain equality is enough.
        EXPECT_EQ(layout.marginX, c.marginX) << c.name;
        EXPECT_EQ(layout.marginY, c.marginY) << c.name;
    }
}

TEST(PresentLayout, FullFrameScreensAndBeingOutOfPlayDropTheMargins)
{
    // Builds one 801 × 600 adaptive view, which has margins while in play, and lets the caller
    // change a single setting. Each row below thus differs from the base in one flag only.
    const auto with = [](auto set) {
        PresentSettings settings = inPlay(ScalingMode::Adaptive);
        settings.viewWidth = 801;
        settings.viewHeight = 600;
        set(settings);
        return settings;
    };
    const std::pair<const char*, PresentSettings> cases[] = {
        {"not in play", with([](PresentSettings& s) { s.inPlay = false; })},
        {"video", with([](PresentSettings& s) { s.screens.video = true; })},
        {"keypad", with([](PresentSettings& s) { s.screens.keypad = true; })},
        {"menu", with([](PresentSettings& s) { s.screens.menu = true; })},
        {"inventory", with([](PresentSettings& s) { s.screens.inventory = true; })},
        {"full-screen picture", with([](PresentSettings& s) { s.screens.picture = true; })},
    };
    // The control for the loop below: with nothing changed the base has a margin of (600 − 480) /
    // 2 = 60, so the zeros that follow are the work of the flags.
    EXPECT_EQ(layoutFor(with([](PresentSettings&) {}), kFullHd).marginY, 60.0f);
    for (const auto& [name, settings] : cases) {
        const FrameLayout layout = layoutFor(settings, kFullHd);
        EXPECT_EQ(layout.marginX, 0.0f) << name;
        EXPECT_EQ(layout.marginY, 0.0f) << name;
        EXPECT_EQ(layout.backgroundScale, 1.0f) << name;
    }
}

// Each mode in a 1,920 × 1,080 window with a 640 × 480 rules view: the view
// it shows and the automatic render scale, uncapped and with a cap of 2.
TEST(PresentLayout, FullHdWindowInEveryScalingMode)
{
    struct Case {
        ScalingMode mode;
        float marginX;
        uint32_t scale;
    };
    // The window is 1920 / 640 = 3 times as wide as the view and 1080 / 480 = 2.25 times as high.
    // Stretch fills both sides and goes by the larger ratio; the others go by the smaller. Integer
    // adds 0.001 and rounds down, while the rest take off 0.05 and round up, so a ratio a hair
    // above a whole number does not cost a whole step more.
    const Case cases[] = {
        {ScalingMode::Integer, 0, 2},      // v 3, c 2.25: floor(2.251)
        {ScalingMode::Sharp, 0, 3},        // ceil(2.2)
        {ScalingMode::Smooth, 0, 3},       // ceil(2.2)
        {ScalingMode::Stretch, 0, 3},      // ceil(2.95)
        {ScalingMode::Adaptive, 106, 3},   // 852 × 480: v 2.25…, c 2.25, ceil(2.2)
        {ScalingMode::StretchBlur, 0, 3},  // ceil(2.2)
    };
    for (const Case& c : cases) {
        PresentSettings settings = inPlay(c.mode);
        const FrameLayout layout = layoutFor(settings, kFullHd);
        // A scoped enum has no stream output of its own; the number tells the rows apart in a
        // failure message.
        const auto mode = static_cast<int>(c.mode);
        EXPECT_EQ(layout.marginX, c.marginX) << mode;
        EXPECT_EQ(layout.marginY, 0.0f) << mode;
        EXPECT_EQ(layout.renderScale, c.scale) << mode;
        // The cap only lowers: Integer stays at its 2, the modes that chose 3 come down to 2.
        settings.scaleCap = 2;
        EXPECT_EQ(layoutFor(settings, kFullHd).renderScale, 2u) << mode;
    }
}

TEST(PresentLayout, RenderScaleIsOneToFour)
{
    struct Case {
        const char* name;
        // Zero leaves the choice to the automatic scale; any other value is used in its place,
        // limited to 4.
        uint32_t fixed;
        uint32_t cap;
        bool autoScale;
        bool hires;
        std::optional<Size> output;
        uint32_t scale;
    };
    // A fixed scale passes over the cap, the automatic and hires switches and the output size, but
    // not the limit of 4: 7 becomes 4, and 2 stays 2 with all of them against it. The automatic
    // scale is held between 1 and the cap, and the cap itself between 1 and 4. So 320 / 640 = 0.5
    // gives 1, cap 0 gives 1, and 5,120 × 2,880 with cap 9 gives 4. An exact ratio of 2 gives 2 by
    // either rounding: floor(2.001) or ceil(1.95).
    const Case cases[] = {
        {"fixed 7", 7, 4, true, true, kFullHd, 4},
        {"fixed 2 over the cap and settings", 2, 1, false, false, std::nullopt, 2},
        {"fixed 1 in a large window", 1, 4, true, true, Size{5120, 2880}, 1},
        {"cap 0", 0, 0, true, true, kFullHd, 1},
        {"cap 2", 0, 2, true, true, kFullHd, 2},
        {"cap 9 is 4", 0, 9, true, true, Size{5120, 2880}, 4},
        {"window smaller than the view", 0, 4, true, true, Size{320, 240}, 1},
        {"automatic off", 0, 4, false, true, kFullHd, 1},
        {"hires off", 0, 4, true, false, kFullHd, 1},
        {"no output size", 0, 4, true, true, std::nullopt, 1},
        {"exactly twice", 0, 4, true, true, Size{1280, 960}, 2},
    };
    for (const Case& c : cases) {
        PresentSettings settings;
        settings.fixedScale = c.fixed;
        settings.scaleCap = c.cap;
        settings.autoScale = c.autoScale;
        settings.hires = c.hires;
        EXPECT_EQ(layoutFor(settings, c.output).renderScale, c.scale) << c.name;
    }
}

TEST(PresentLayout, BackgroundFillsTheWiderView)
{
    struct Case {
        const char* name;
        bool inPlay;
        TextureSize background;
        float scale;
    };
    // The view is 852 × 480 here, and the background grows by the larger of the two ratios so that
    // no side is left bare. For 640 × 400 these are 852 / 640 = 1.33125 and 480 / 400 = 1.2; for
    // 1,280 × 400 only the height falls short, giving 1.2. The scale never goes below 1, and an
    // unknown height leaves the width to decide: 852 / 426 = 2.
    const Case cases[] = {
        {"640 × 400 under 852 × 480", true, {640, 400}, 1.33125f},
        {"wide enough, too low", true, {1280, 400}, 1.2f},
        {"larger than the view", true, {1280, 960}, 1.0f},
        {"no background", true, {0, 0}, 1.0f},
        {"height unknown", true, {426, 0}, 2.0f},
        {"not in play", false, {640, 400}, 1.0f},
    };
    for (const Case& c : cases) {
        PresentSettings settings = inPlay(ScalingMode::Adaptive);
        settings.inPlay = c.inPlay;
        settings.background = c.background;
        // Fractions such as 1.2 have no exact float, so the comparison allows for the last digits.
        EXPECT_FLOAT_EQ(layoutFor(settings, kFullHd).backgroundScale, c.scale) << c.name;
    }
    // Without margins the background keeps its size whatever it is.
    PresentSettings plain = inPlay();
    plain.background = {320, 200};
    EXPECT_EQ(layoutFor(plain, kFullHd).backgroundScale, 1.0f);
}

// A hidden 1,280 × 720 window: "adaptive" widens its view to 852 × 480.
class PresentTargetTest : public ::testing::Test {
protected:
    // Stops at the first step that fails and leaves the later pointers null. The renderer is made
    // on the window and the presenter on the renderer, which fixes this order.
    static void SetUpTestSuite()
    {
        if (!platform::initVideo().ok()) return;
        auto window = platform::Window::create({"presentation test", 1280, 720, false, false, true});
        if (!window) return;
        window_ = std::make_unique<platform::Window>(std::move(window).value());
        auto renderer = platform::Renderer::create(*window_);
        if (!renderer) return;
        renderer_ = std::make_unique<platform::Renderer>(std::move(renderer).value());
        presenter_ = std::make_unique<platform::Presenter>(*renderer_);
    }

    static void TearDownTestSuite()
    {
        // The reverse of the order of creation: each object goes before the one it was made on,
        // and the video system goes last.
        presenter_.reset();
        renderer_.reset();
        window_.reset();
        platform::quitVideo();
    }

    void SetUp() override { ASSERT_NE(renderer_, nullptr) << "no renderer"; }

    void TearDown() override
    {
        // Back to no margins and no target for the next test.
        if (target) (void)renderer_->setTarget(nullptr);
        // The margins are not part of the fixture, so a new fixture object would not clear them;
        // this prepare does. It can bind a target again, hence the second unbinding before the
        // texture is destroyed.
        prepare(PresentSettings{}, app());
        (void)renderer_->setTarget(nullptr);
        target.reset();
    }

    PresentTarget app()
    {
        // Gives prepare access to the fixture's own members, so the target and scale it leaves
        // behind are still there for the next call in the same test.
        return {*renderer_, *presenter_, target, followerSlots, renderScale};
    }

    std::optional<platform::Texture> target;
    std::optional<platform::Texture> follower;
    // The slots hold the addresses of optional textures that depend on the target; prepare empties
    // them when it makes the target anew.
    std::array<std::optional<platform::Texture>*, 1> followerSlots{&follower};
    uint32_t renderScale = 1;

    static std::unique_ptr<platform::Window> window_;
    static std::unique_ptr<platform::Renderer> renderer_;
    static std::unique_ptr<platform::Presenter> presenter_;
};

std::unique_ptr<platform::Window> PresentTargetTest::window_;
std::unique_ptr<platform::Renderer> PresentTargetTest::renderer_;
std::unique_ptr<platform::Presenter> PresentTargetTest::presenter_;

TEST_F(PresentTargetTest, TargetMatchesTheViewAtTheRenderScaleAndIsBound)
{
    struct Case {
        const char* name;
        ScalingMode mode;
        uint32_t fixed;
        int width;
        int height;
        platform::Rect viewport;
        platform::LogicalPresentation presentation;
    };
    // Target sizes are the view times the scale: in this window adaptive shows 640 + 2 × 106 = 852
    // columns, so ×2 makes 1704 × 960. The viewport stays in view units, which is why its x is 106
    // and not 212: the renderer's scale does the multiplying.
    const Case cases[] = {
        {"integer ×1", ScalingMode::Integer, 1, 640, 480, {0, 0, 640, 480}, platform::LogicalPresentation::IntegerScale},
        {"smooth ×3", ScalingMode::Smooth, 3, 1920, 1440, {0, 0, 640, 480}, platform::LogicalPresentation::Letterbox},
        {"stretch ×2", ScalingMode::Stretch, 2, 1280, 960, {0, 0, 640, 480}, platform::LogicalPresentation::Stretch},
        {"adaptive ×2", ScalingMode::Adaptive, 2, 1704, 960, {106, 0, 640, 480},
         platform::LogicalPresentation::Letterbox},
    };
    for (const Case& c : cases) {
        PresentSettings settings = inPlay(c.mode);
        settings.fixedScale = c.fixed;
        prepare(settings, app());
        ASSERT_TRUE(target.has_value()) << c.name;
        EXPECT_EQ(target->width(), c.width) << c.name;
        EXPECT_EQ(target->height(), c.height) << c.name;
        EXPECT_EQ(target->blendMode(), platform::BlendMode::None) << c.name;
        EXPECT_EQ(renderScale, c.fixed) << c.name;
        // Compares addresses: the texture bound must be the one held in the fixture, not merely
        // one of the same size.
        EXPECT_EQ(renderer_->target(), &*target) << c.name;
        EXPECT_EQ(renderer_->scale().x, static_cast<float>(c.fixed)) << c.name;
        const platform::Rect viewport = renderer_->viewport();
        EXPECT_EQ(viewport.x, c.viewport.x) << c.name;
        EXPECT_EQ(viewport.w, c.viewport.w) << c.name;
        EXPECT_EQ(viewport.h, c.viewport.h) << c.name;
        EXPECT_EQ(presenter_->logicalPresentation(), c.presentation) << c.name;
        EXPECT_EQ(presenter_->logicalSize(), platform::logicalSizeForMargins(marginX(), marginY())) << c.name;
        EXPECT_EQ(marginX(), static_cast<float>(c.viewport.x)) << c.name;
    }
}

TEST_F(PresentTargetTest, TargetIsRemadeOnlyWhenScaleOrMarginsChange)
{
    PresentSettings settings = inPlay(ScalingMode::Integer);
    settings.fixedScale = 2;
    prepare(settings, app());
    ASSERT_TRUE(target.has_value());
    // A small stand-alone texture is enough here, since only its presence in the slot is tested.
    // It is put there after the first prepare, because making a target empties the slots.
    auto made = platform::Texture::create(*renderer_, platform::TextureFormat::Rgba,
                                          platform::TextureAccess::Target, 4, 4);
    ASSERT_TRUE(made.ok());
    follower.emplace(std::move(made).value());
    // The address of the texture's state serves as its identity. It is only compared, never read
    // through, after the next prepare.
    const platform::Texture::State* first = &target->state();

    prepare(settings, app());
    EXPECT_EQ(&target->state(), first);
    EXPECT_TRUE(follower.has_value());

    settings.screens.menu = false;
    settings.scaling = ScalingMode::Adaptive;  // the margins change
    prepare(settings, app());
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->width(), 1704);
    EXPECT_FALSE(follower.has_value());

    // The scale stays at 2 but the menu drops the margins, so the width falls from 852 × 2 = 1704
    // to 640 × 2 = 1280.
    settings.screens.menu = true;  // the menu takes the plain frame
    prepare(settings, app());
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->width(), 1280);
    EXPECT_EQ(marginX(), 0.0f);
}

TEST_F(PresentTargetTest, FailedTargetLeavesNoneAtScaleOneAndIsTriedAgain)
{
    // A rules view wider than any texture the renderer can make at ×4.
    PresentSettings settings = inPlay();
    // The view alone is as wide as a texture can be, so four times that width must be refused.
    settings.viewWidth = renderer_->maxTextureSide();
    settings.fixedScale = 4;
    // Starts at a value other than the expected one, so that the 1 below can only have been
    // written by prepare.
    renderScale = 4;
    {
        // The scope limits the capture to this one prepare, which has to report the failure in
        // exactly one line.
        log::Capture capture;
        prepare(settings, app());
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.lines()[0].starts_with("error: SDL: ")) << capture.lines()[0];
    }
    EXPECT_FALSE(target.has_value());
    EXPECT_EQ(renderScale, 1u);
    EXPECT_EQ(renderer_->target(), nullptr);
    // The upscale factor must fall back together with the scale, or pictures would be enlarged for
    // a target that does not exist.
    EXPECT_EQ(upscale::factor(), 1u);
    // The window shows the wide view by the mode's presentation.
    EXPECT_EQ(presenter_->logicalSize(), platform::logicalSizeForMargins(marginX(), 0.0f));
    EXPECT_EQ(presenter_->logicalPresentation(), platform::LogicalPresentation::IntegerScale);

    // Only the width changes. That the target now appears, 640 × 4 = 2560 wide at scale 4, shows
    // that a failure is not remembered.
    settings.viewWidth = 640;
    prepare(settings, app());
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->width(), 2560);
    EXPECT_EQ(renderScale, 4u);
}

TEST_F(PresentTargetTest, UpscaleFactorIsTheRenderScaleUnlessOff)
{
    for (uint32_t scale = 1; scale <= 4; ++scale) {
        // On comes before off for each scale, so the factor has to fall to 1 and rise again in the
        // next round: at scale 3 it is 3, then 1, then 4.
        for (const bool off : {false, true}) {
            PresentSettings settings;
            settings.fixedScale = scale;
            settings.upscaleOff = off;
            prepare(settings, app());
            EXPECT_EQ(renderScale, scale);
            EXPECT_EQ(upscale::factor(), off ? 1u : scale) << scale << (off ? " off" : " xbr");
        }
    }
}

} // namespace
} // namespace qm::present
