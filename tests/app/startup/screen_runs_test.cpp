// Whole runs over the sample game whose pictures show the screens that end a
// battle or a level: the report of B3's won battle.
#include "sample_runs.h"

#include "fixtures/battle_samples.h"
#include "fixtures/battle_script.h"
#include "fixtures/drawing.h"
#include "fixtures/interface_pictures.h"
#include "fixtures/solid_sprites.h"
#include "platform/log.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace qm::app {
namespace {

using Colour = std::array<uint8_t, 3>;

bool showsColour(const qm::testing::Png& png, int x, int y, Colour colour)
{
    const uint8_t* pixel = png.at(x, y);
    return pixel[0] == colour[0] && pixel[1] == colour[1] && pixel[2] == colour[2];
}

// The box around the pixels of the colour within [left, right) × [top, bottom).
struct Ink {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};
std::optional<Ink> inkOf(const qm::testing::Png& png, Colour colour, int left, int top, int right, int bottom)
{
    std::optional<Ink> ink;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!showsColour(png, x, y, colour)) continue;
            if (!ink) ink = Ink{x, y, x, y};
            ink->left = std::min(ink->left, x);
            ink->top = std::min(ink->top, y);
            ink->right = std::max(ink->right, x);
            ink->bottom = std::max(ink->bottom, y);
        }
    return ink;
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// B3's one rifle shot wins the battle; 300 passes later the report is open:
// its window at (10, 50), "Close" centred on x 313 from y 409, the
// traveller's experience line in white from (77, 152), and no victory title.
TEST_F(SampleRuns, TheReportOfAWonBattleShowsItsHeroes)
{
    std::string script = readText(std::filesystem::path(QM_TEST_SOURCE_DIR) / "scripts" / "report.txt");
    const std::array<int32_t, 2> target = fixtures::battleTileFramePoint(fixtures::kWeakEnemyTileB3);
    const std::string point = std::to_string(target[0]) + "," + std::to_string(target[1]);
    ASSERT_NE(script.find("c " + point), std::string::npos) << "the script aims at the weak enemy's tile";
    const std::string shot = out.file("report.png");
    const size_t at = script.find("s report.png");
    ASSERT_NE(at, std::string::npos);
    script.replace(at, 12, "s " + shot);

    log::Capture capture;
    ASSERT_TRUE(runViewer(game.path(), {"--start", "battle:B3", "--heroes", "--input", script}).ok())
        << capture.text();
    const qm::testing::Png png = qm::testing::readPng(shot);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);

    const fixtures::SolidRgb corner = fixtures::solidRgbOf(fixtures::drawing::rgb565(fixtures::interface_pictures::kReportCorner));
    EXPECT_TRUE(showsColour(png, 10, 50, {corner.red, corner.green, corner.blue})) << "the window's corner";

    const std::optional<Ink> close = inkOf(png, {210, 210, 192}, 20, 395, 620, 430);
    ASSERT_TRUE(close.has_value()) << "the close label";
    EXPECT_NEAR((close->left + close->right) / 2.0, 313.0, 2.0);
    EXPECT_GE(close->top, 409);
    EXPECT_LE(close->top, 413);

    const std::optional<Ink> experience = inkOf(png, {255, 255, 255}, 60, 140, 300, 175);
    ASSERT_TRUE(experience.has_value()) << "the first hero's experience line";
    EXPECT_GE(experience->left, 77);
    EXPECT_LE(experience->left, 79);
    EXPECT_GE(experience->top, 152);
    EXPECT_LE(experience->top, 156);

    // The victory title would show in the message font's light blue over the frame's middle.
    size_t titlePixels = 0;
    for (int y = 220; y < 265; ++y)
        for (int x = 200; x < 440; ++x) {
            const uint8_t* p = png.at(x, y);
            titlePixels += p[1] > p[0] + 40 && p[2] > p[0] + 40;
        }
    EXPECT_EQ(titlePixels, 0u);
}

} // namespace
} // namespace qm::app
