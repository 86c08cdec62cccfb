// The frame's presentation step on the game renderer: the target made by the
// level presentation at the App's render scale, and a read-back drawn over
// the target pixel for pixel whatever the scale and viewport.
#include "app/output/game_output.h"

#include "app/loop_fakes.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <string>

namespace qm::app {
namespace {

// One hidden game window for the suite; each test has its own App and frame.
class SdlFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") == nullptr) return;
        OutputPlan plan;
        plan.hidden = true;
        auto opened = GameOutput::open(plan);
        if (opened) output = std::move(opened).value();
    }

    static void TearDownTestSuite() { output.reset(); }

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
        ASSERT_NE(output, nullptr);
        rig.app.play.level = &rig.level;
        frame = &output->makeFrame(rig.app);
    }

    void TearDown() override
    {
        if (frame != nullptr) frame->releaseTextures();
    }

    loop_testing::LoopRig rig;
    SdlFrame* frame = nullptr;
    static std::unique_ptr<GameOutput> output;
};

std::unique_ptr<GameOutput> SdlFrameTest::output;

TEST_F(SdlFrameTest, TargetFollowsTheRenderScale)
{
    struct Case {
        uint32_t fixed;
        bool capture;  // the automatic scale is off for captures
        int width;
    };
    const Case cases[] = {{0, true, 640}, {2, true, 1280}, {4, false, 2560}, {1, false, 640}};
    for (const Case& c : cases) {
        rig.app.presentation.detail.fixedDetail = c.fixed;
        rig.app.presentation.detail.autoDetail = !c.capture;
        frame->prepare();
        ASSERT_NE(frame->target(), nullptr);
        EXPECT_EQ(frame->target()->width(), c.width) << c.fixed;
        EXPECT_EQ(output->renderer().target(), frame->target());
        EXPECT_EQ(rig.app.presentation.detail.level * 640, static_cast<uint32_t>(c.width));
    }
}

TEST_F(SdlFrameTest, ReadBackGoesOverTheTargetPixelForPixel)
{
    rig.app.presentation.detail.fixedDetail = 2;
    frame->prepare();
    platform::Renderer& renderer = output->renderer();
    ASSERT_TRUE(renderer.setDrawColour({200, 0, 0, 255}).ok());
    ASSERT_TRUE(renderer.fillRect({0, 0, 10, 10}).ok());
    // The interface's 640 × 480 viewport inside a wider view.
    const platform::Rect viewport{53, 0, 587, 480};
    ASSERT_TRUE(renderer.setViewport(&viewport).ok());

    Result<TargetPixels> read = frame->readTarget();
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->width, 1280);
    EXPECT_EQ(read->rgba[(19 * 1280 + 19) * 4], 200);
    EXPECT_EQ(read->rgba[(20 * 1280 + 20) * 4], 0);
    // Every pixel becomes its column's low byte in green.
    for (size_t i = 0; i < read->rgba.size(); i += 4) read->rgba[i + 1] = static_cast<uint8_t>(i / 4 % 1280);
    ASSERT_TRUE(frame->drawOverTarget(*read).ok());

    EXPECT_EQ(renderer.viewport(), viewport);
    EXPECT_EQ(renderer.scale().x, 2.0f);
    Result<TargetPixels> again = frame->readTarget();
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->rgba == read->rgba);
}

TEST_F(SdlFrameTest, ACaptureHoldsTheWholeTargetAndLeavesTheViewport)
{
    rig.app.presentation.detail.fixedDetail = 1;
    frame->prepare();
    platform::Renderer& renderer = output->renderer();
    ASSERT_TRUE(renderer.setDrawColour({0, 0, 200, 255}).ok());
    ASSERT_TRUE(renderer.fillRect({0, 0, 4, 4}).ok());
    const platform::Rect viewport{40, 20, 600, 460};
    ASSERT_TRUE(renderer.setViewport(&viewport).ok());
    ASSERT_TRUE(renderer.setDrawColour({200, 0, 0, 255}).ok());
    ASSERT_TRUE(renderer.fillRect({0, 0, 4, 4}).ok());

    qm::testing::TempDir out;
    const std::string path = out.file("whole.png");
    ASSERT_TRUE(frame->captureFrame(path).ok());
    EXPECT_EQ(renderer.viewport(), viewport);
    int width = 0, height = 0, channels = 0;
    uint8_t* png = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(png, nullptr);
    const auto at = [&](int x, int y) { return std::array{png[(y * width + x) * 4], png[(y * width + x) * 4 + 2]}; };
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(at(1, 1), (std::array<uint8_t, 2>{0, 200}));   // drawn before the viewport
    EXPECT_EQ(at(41, 21), (std::array<uint8_t, 2>{200, 0})); // drawn inside it
    stbi_image_free(png);
}

} // namespace
} // namespace qm::app
