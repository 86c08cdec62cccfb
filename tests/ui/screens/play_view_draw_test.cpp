// The frame drawing over a level: the viewer while nothing is in play, the
// level through view::drawLevel at the scroll once it is, enlarged about the
// frame centre through the zoom target, and the interface viewport after it.
#include "ui/screens/frame_screens.h"
#include "level/view/view_scene.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

using qm::testing::backgroundAt;
using qm::testing::pixelAt;

// The viewer's screen: one flat colour over the whole frame.
class FlatViewer final : public FrameDrawing {
public:
    explicit FlatViewer(platform::Renderer& renderer) : renderer_(renderer) {}
    void prepare() override {}
    Status drawFrame() override
    {
        QM_TRY(renderer_.setDrawColour({10, 200, 30, 255}));
        return renderer_.clear();
    }
    void drawDebugText(std::string_view, float, float) override {}

private:
    platform::Renderer& renderer_;
};

class PlayViewDraw : public qm::testing::ViewScene {
protected:
    void SetUp() override
    {
        ViewScene::SetUp();
        if (HasFatalFailure()) return;
        addBackground();
        Result<platform::Texture> made = platform::Texture::create(
            renderer(), platform::TextureFormat::Rgba, platform::TextureAccess::Target, 640, 480);
        ASSERT_TRUE(made.ok());
        target.emplace(std::move(made).value());
    }

    // One frame into the 640 × 480 target, read back whole.
    platform::PixelRead drawFrame(ScreenFrame& screens)
    {
        EXPECT_TRUE(renderer().setTarget(&*target).ok());
        EXPECT_TRUE(screens.drawFrame().ok());
        EXPECT_EQ(renderer().viewport(), (platform::Rect{0, 0, 640, 480}));
        Result<platform::PixelRead> read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        screens.releaseTextures();
        return read.ok() ? std::move(read).value() : platform::PixelRead{};
    }

    FrameState inPlay(float zoom, platform::FPoint scroll)
    {
        FrameState frameState;
        frameState.facts.inPlay = true;
        frameState.play = &state;
        frameState.playView.settings.zoom = zoom;
        frameState.playView.scroll = scroll;
        return frameState;
    }

    std::optional<platform::Texture> target;
};

TEST_F(PlayViewDraw, TheViewerUntilALevelIsInPlay)
{
    FlatViewer viewer(renderer());
    FrameState frameState;
    ScreenFrame screens(viewer, renderer(), [&] { return frameState; });
    screens.viewer = &viewer;
    const platform::PixelRead shown = drawFrame(screens);
    ASSERT_EQ(shown.width, 640);
    EXPECT_EQ(pixelAt(shown, 5, 5), (std::array<uint8_t, 3>{10, 200, 30}));

    frameState = inPlay(1.0f, {100.0f, 50.0f});
    const platform::PixelRead level = drawFrame(screens);
    ASSERT_EQ(level.width, 640);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{320, 240}, std::pair{639, 479}})
        EXPECT_EQ(pixelAt(level, x, y), backgroundAt(static_cast<uint32_t>(x) + 100, static_cast<uint32_t>(y) + 50))
            << x << "," << y;
    EXPECT_EQ(state.view.itemTargetMode, 0);
    EXPECT_EQ(state.view.pointerCaptured, 0);
}

TEST_F(PlayViewDraw, AZoomEnlargesTheMiddleAboutTheFrameCentre)
{
    FlatViewer viewer(renderer());
    FrameState frameState = inPlay(2.0f, {100.0f, 50.0f});
    frameState.playView.pointerCaptured = true;
    ScreenFrame screens(viewer, renderer(), [&] { return frameState; });
    const platform::PixelRead shown = drawFrame(screens);
    ASSERT_EQ(shown.width, 640);
    // Frame pixel p shows the level at the scroll plus 160 + p / 2 across, 120 + p / 2 down.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{100, 100}, std::pair{320, 240}, std::pair{638, 478}})
        EXPECT_EQ(pixelAt(shown, x, y),
                  backgroundAt(static_cast<uint32_t>(100 + 160 + x / 2), static_cast<uint32_t>(50 + 120 + y / 2)))
            << x << "," << y;
    EXPECT_EQ(state.view.pointerCaptured, 1);
}

} // namespace
} // namespace qm::ui
