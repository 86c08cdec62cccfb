// Whole runs over the sample game whose pictures show the main menu's model
// and the screens that end a battle or a level: the report of B3's won
// battle, the game-over prompt of G01's opening scene, and the transition
// T01's opening scene starts.
#include "sample_runs.h"

#include "fixtures/battle_samples.h"
#include "fixtures/battle_script.h"
#include "fixtures/drawing.h"
#include "fixtures/font_baker.h"
#include "fixtures/interface_pictures.h"
#include "fixtures/solid_sprites.h"
#include "platform/log.h"

#include <array>
#include <cstdio>
#include <cstdlib>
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

// The box around the pixels within [left, right) × [top, bottom).
struct Ink {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// The box of the pixels within `tolerance` of the colour in every channel.
std::optional<Ink> inkNear(const qm::testing::Png& png, Colour colour, int tolerance, int left, int top, int right,
                           int bottom)
{
    std::optional<Ink> ink;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = png.at(x, y);
            bool near = true;
            for (size_t c = 0; c < 3; ++c) near = near && std::abs(int{p[c]} - int{colour[c]}) <= tolerance;
            if (!near) continue;
            if (!ink) ink = Ink{x, y, x, y};
            ink->left = std::min(ink->left, x);
            ink->top = std::min(ink->top, y);
            ink->right = std::max(ink->right, x);
            ink->bottom = std::max(ink->bottom, y);
        }
    return ink;
}

// Grows the box to hold (x, y).
void widen(std::optional<Ink>& ink, int x, int y)
{
    if (!ink) ink = Ink{x, y, x, y};
    ink->left = std::min(ink->left, x);
    ink->top = std::min(ink->top, y);
    ink->right = std::max(ink->right, x);
    ink->bottom = std::max(ink->bottom, y);
}

// The box of the pixels of exactly the colour.
std::optional<Ink> inkOf(const qm::testing::Png& png, Colour colour, int left, int top, int right, int bottom)
{
    return inkNear(png, colour, 0, left, top, right, bottom);
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the menu font draws a line centred on x 320 at a reference y: each
// glyph's cell one pixel wider and taller than its box, three quarters of
// it above the reference, the pen advancing by the box's width less 6.
Ink menuLineBox(const fixtures::BakedTextureFont& font, std::string_view text, int referenceY)
{
    int width = 0;
    int height = 0;
    for (const char c : text) {
        const std::array<int32_t, 4>& box = font.boxes.at(static_cast<uint8_t>(c));
        width += box[2] - 6;
        height = std::max(height, box[3] + 1);
    }
    const int top = referenceY - height * 3 / 4;
    return {320 - width / 2, top, 320 + width / 2 + 7, top + height};
}

// The main menu as it opens, the pointer resting at the frame's centre over
// the second item: the grey field in the corner, and the sample's menu model,
// whose squares multiply the field by their colours: the channels a square's
// colour lacks are black. Of its nine materials the first eight are drawn;
// the ninth square's place keeps the field. The four items of the first page
// lie in their glyph cells 47 rows apart, the first white, the others grey:
// added to the lit field, white saturates every channel; grey lifts the blue,
// the channel the yellow light leaves lowest, by 128 where it covers, and
// fills the channels only where the light is brightest.
TEST_F(SampleRuns, TheMenuShowsEightOfItsModelsNineSquaresAndItsFirstItemSelected)
{
    const std::string shot = out.file("menu.png");
    log::Capture capture;
    ASSERT_TRUE(runViewer(game.path(), {"--play", "--shot", shot}).ok()) << capture.text();
    const qm::testing::Png png = qm::testing::readPng(shot);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    EXPECT_TRUE(showsColour(png, 630, 470, {60, 60, 60}));
    // Per square, which channels its colour has: red, green, blue, yellow,
    // cyan, magenta, dark red, dark green; the ninth is not drawn.
    const std::array<std::array<bool, 3>, 9> lit{{{true, false, false},
                                                  {false, true, false},
                                                  {false, false, true},
                                                  {true, true, false},
                                                  {false, true, true},
                                                  {true, false, true},
                                                  {true, false, false},
                                                  {false, true, false},
                                                  {true, true, true}}};
    for (int k = 0; k < 9; ++k) {
        const uint8_t* p = png.at(489 + 31 * (k % 3), 269 + 31 * (k / 3));
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(p[c] > 0, lit[k][c]) << "square " << k << " channel " << c;
    }

    // The items' cells: the first white in its cells, centred on them, its
    // "g" reaching down to their bottom; none of the others white; where the
    // light leaves room, the last two lift the blue well above the field
    // beside them, centred in their cells.
    const fixtures::BakedTextureFont font =
        fixtures::bakeTextureFont(fixtures::asciiCodes(), fixtures::kSampleFonts.menuItems, 512);
    const std::array<std::string_view, 4> items{"new game", "load", "options", "exit game"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(items[static_cast<size_t>(k)]);
        const Ink cells = menuLineBox(font, items[static_cast<size_t>(k)], 220 + 47 * k);
        int whites = 0;
        std::optional<Ink> white;
        std::optional<Ink> lifted;
        for (int y = cells.top; y < cells.bottom; ++y) {
            const int beside = std::max(png.at(cells.left - 4, y)[2], png.at(cells.right + 4, y)[2]);
            for (int x = cells.left; x < cells.right; ++x) {
                const uint8_t* p = png.at(x, y);
                if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
                    ++whites;
                    widen(white, x, y);
                }
                if (p[2] - beside >= 100) widen(lifted, x, y);
            }
        }
        const double centre = (cells.left + cells.right) / 2.0;
        if (k == 0) {
            EXPECT_GE(whites, 300);
            ASSERT_TRUE(white.has_value());
            EXPECT_NEAR((white->left + white->right) / 2.0, centre, 2.0);
            EXPECT_LE(white->left - cells.left, 6);
            EXPECT_LE(cells.right - white->right, 8);
            EXPECT_GE(white->bottom, cells.bottom - 3);
            continue;
        }
        EXPECT_LE(whites, 2) << "a grey item lies white only where the light fills the channels";
        if (k == 1) continue; // at the light's centre the grey fills the channels too
        ASSERT_TRUE(lifted.has_value());
        EXPECT_NEAR((lifted->left + lifted->right) / 2.0, centre, 2.0);
        EXPECT_LE(lifted->left - cells.left, 8);
        EXPECT_LE(cells.right - lifted->right, 10);
    }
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

// G01's opening scene ends the game: 89 ticks later the frame is frozen and
// the prompt drawn over it, the sample's title (text 500) large in the
// game-over colour centred on (320, 220), its "yes" (text 532) highlighted
// centred on (320, 330).
TEST_F(SampleRuns, AGameOverSceneFreezesTheFrameUnderThePrompt)
{
    const std::string shot = out.file("over.png");
    log::Capture capture;
    ASSERT_TRUE(runViewer(game.path(), {"--start", "location:G01", "--input", "w 120; s " + shot + "; q"}).ok())
        << capture.text();
    const qm::testing::Png png = qm::testing::readPng(shot);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);

    // The frozen picture covers the whole frame: the bare level's HUD bar
    // reaches both bottom corners.
    for (const auto& [x, y] : {std::pair{2, 477}, std::pair{637, 477}}) {
        const uint8_t* p = png.at(x, y);
        EXPECT_GT(int{p[0]} + p[1] + p[2], 30) << x << ", " << y;
    }
    const std::optional<Ink> title = inkNear(png, {240, 64, 64}, 6, 100, 160, 540, 280);
    ASSERT_TRUE(title.has_value()) << "the title";
    EXPECT_NEAR((title->left + title->right) / 2.0, 320.0, 3.0);
    EXPECT_NEAR((title->top + title->bottom) / 2.0, 220.0, 6.0);
    // At scale 2.25 "All is lost" is far wider than the answers.
    EXPECT_GT(title->right - title->left, 80);
    const std::optional<Ink> yes = inkNear(png, {255, 140, 40}, 6, 200, 310, 440, 345);
    ASSERT_TRUE(yes.has_value()) << "the highlighted answer";
    EXPECT_NEAR((yes->left + yes->right) / 2.0, 320.0, 3.0);
    EXPECT_NEAR((yes->top + yes->bottom) / 2.0, 330.0, 4.0);
}

// Black rows above and below the picture in column 100: (top, bottom).
std::pair<int, int> blackBands(const qm::testing::Png& png)
{
    const auto black = [&](int y) { return showsColour(png, 100, y, {0, 0, 0}); };
    int top = 0;
    while (top < png.height && black(top)) ++top;
    int bottom = 0;
    while (bottom < png.height && black(png.height - 1 - bottom)) ++bottom;
    return {top, bottom};
}

// T01's opening scene switches to T01__next, whose name asks for the battle
// transition: the recorded frames show T01's last picture squeezed 60 rows a
// frame about the middle, then only the loading animation, centred.
TEST_F(SampleRuns, ALevelSwitchSqueezesTheLastPictureShut)
{
    const std::string folder = out.file("rec");
    log::Capture capture;
    ASSERT_TRUE(runViewer(game.path(), {"--start", "location:T01", "--input", "o " + folder + "; w 40; O; q"}).ok())
        << capture.text();
    std::vector<qm::testing::Png> frames;
    for (int i = 0; i <= 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/%05d.png", i);
        qm::testing::Png png = qm::testing::readPng(folder + name);
        if (png.width == 0) break;
        frames.push_back(std::move(png));
    }
    ASSERT_GT(frames.size(), 20u);
    size_t first = 0;
    while (first < frames.size() && blackBands(frames[first]).first == 0) ++first;
    ASSERT_LT(first + 8, frames.size()) << "the squeeze starts";
    for (size_t n = 1; n < 8; ++n) {
        const std::pair<int, int> bands = blackBands(frames[first + n - 1]);
        EXPECT_EQ(bands.first, static_cast<int>(30 * n)) << n;
        EXPECT_EQ(bands.second, static_cast<int>(30 * n)) << n;
    }
    // From n 8 on only the animation shows: a 16 x 16 picture in the middle.
    const qm::testing::Png& shut = frames[first + 7];
    int left = 640, top = 480, right = -1, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (showsColour(shut, x, y, {0, 0, 0})) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left) << "the loading animation";
    EXPECT_GE(left, 312);
    EXPECT_LE(right, 327);
    EXPECT_GE(top, 232);
    EXPECT_LE(bottom, 247);
}

} // namespace
} // namespace qm::app
