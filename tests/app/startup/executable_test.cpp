// Runs the built program as a user would and checks what it prints and how it exits.
#include "app/config/settings_text.h"
#include "battle/rules/text_motion.h"
#include "core/camera/projection.h"
#include "core/world/effect_list.h"
#include "fixtures/battle_samples.h"
#include "fixtures/battle_script.h"
#include "fixtures/courtyard.h"
#include "fixtures/film_writer.h"
#include "fixtures/hud_pictures.h"
#include "fixtures/large_game.h"
#include "fixtures/project_writer.h"
#include "fixtures/sample_game.h"
#include "fixtures/sample_project.h"
#include "fixtures/solid_sprites.h"
#include "fx/texts/text_kinds.h"
#include "platform/files.h"
#include "rules/tunables/tunables_lookup.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "png_file.h"
#include "program_run.h"
#include "sample_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace qm {
namespace {

using testing::ProcessResult;
using testing::runProgram;

const std::string kUsageLine =
    "error: usage: quillmoor-viewer <game-dir> [archive, e.g. 01_port/sprite.dat] [--image N] [--level] "
    "[--hide-objects] [--walk 1|2] [--areas] [--heroes] [--play] "
    "[--start location:L[@area]|battle:B|test-room:C[@B]] [--load-slot N] [--console CMD] [--scroll X,Y] "
    "[--time MS] [--shot out.png] [--frames N --frames-dir DIR] [--input SCRIPT] [--mix-dump OUT]\n";

TEST(Executable, FramesWithoutAFramesFolderIsBadArgs)
{
    const testing::TempDir home;
    const ProcessResult r = runProgram(home.path(), {"--frames", "2"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.errorStream, "error: --frames N needs --frames-dir DIR\nerror: BadArgs\n");
}

TEST(Executable, APlayRunWithoutAGameFolderPrintsTheUsage)
{
    const testing::TempDir home;
    const std::string file = home.path() + "/.local/share/Quillmoor/quillmoor.cfg";
    const ProcessResult r = runProgram(home.path(), {"--play"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.errorStream, kUsageLine +
                                 "error: game directory not set: pass it as the first argument or set game_path in " +
                                 file + "\nerror: Usage\n");
    EXPECT_EQ(testing::readFileText(file), settings::formatText(kDefaultSettings).value());
}

TEST(Executable, LogNoneDropsTheExitLine)
{
    const testing::TempDir home;
    const std::string folder = home.path() + "/.local/share/Quillmoor";
    ASSERT_TRUE(files::makePath(folder).ok());
    testing::writeFileText(folder + "/quillmoor.cfg", settings::formatText(kDefaultSettings).value() + "log = none\n");
    const ProcessResult r = runProgram(home.path(), {"--play"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.errorStream.find("error: Usage"), std::string::npos);
    EXPECT_EQ(r.errorStream.rfind(kUsageLine, 0), 0u);
}

// A settings file the run cannot read is the user's: a play run that would
// remember its game folder leaves the file's bytes as they were.
TEST(Executable, APlayRunLeavesASettingsFileItCouldNotReadAsItWas)
{
    const testing::TempDir home;
    const std::string folder = home.path() + "/.local/share/Quillmoor";
    const std::string file = folder + "/quillmoor.cfg";
    ASSERT_TRUE(files::makePath(folder).ok());
    std::string text = settings::formatText(kDefaultSettings).value();
    text.replace(text.find("scaling = integer"), 17, "scaling = smooth");
    text += "# " + std::string(70000, 'x') + "\n";
    testing::writeFileText(file, text);
    const std::string game = home.path() + "/game";
    ASSERT_TRUE(files::makePath(game + "/dat").ok());

    const ProcessResult r = runProgram(home.path(), {game, "--play"});
    EXPECT_NE(r.errorStream.find("warning: " + file +
                                 ": not read: StreamTooLong; the defaults are used and the file is left as it is\n"),
              std::string::npos)
        << r.errorStream;
    EXPECT_EQ(testing::readFileText(file), text);
}

// A bare run opens the launcher; with no display to show it on, SDL's
// invisible drivers are refused rather than waiting on a window nobody sees.
TEST(Executable, ABareRunWithoutADisplayEndsWithSdlInit)
{
    const testing::TempDir home;
    const ProcessResult r = runProgram(home.path(), {}, {.withoutDisplay = true});
    EXPECT_EQ(r.exitStatus, 1);
    const std::string last = "error: SdlInit\n";
    ASSERT_GE(r.errorStream.size(), last.size());
    EXPECT_EQ(r.errorStream.substr(r.errorStream.size() - last.size()), last) << r.errorStream;
}

// The width and height of a PNG file, from its IHDR chunk.
std::pair<uint32_t, uint32_t> pngSize(const std::string& path)
{
    const std::string bytes = testing::readFileText(path);
    if (bytes.size() < 24) return {0, 0};
    const auto at = [&](size_t i) {
        return uint32_t{static_cast<uint8_t>(bytes[i])} << 24 | uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 16 |
               uint32_t{static_cast<uint8_t>(bytes[i + 2])} << 8 | uint32_t{static_cast<uint8_t>(bytes[i + 3])};
    };
    return {at(16), at(20)};
}

// The launcher's picture: written at once from a hidden window, the run
// ends with success and the complete settings file stays as it was.
TEST(Executable, TheLauncherPictureIsWrittenAndTheSettingsKept)
{
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const std::string folder = home.path() + "/.local/share/Quillmoor";
    const std::string file = folder + "/quillmoor.cfg";
    ASSERT_TRUE(files::makePath(folder).ok());
    const std::string settings = settings::formatText(kDefaultSettings).value();
    testing::writeFileText(file, settings);
    const std::string picture = home.path() + "/l.png";
    const std::vector<std::string> runs[] = {
        {"--launcher-shot", picture, "--launcher-tab", "game"},
        {game.path(), "--launcher-shot", picture},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args[0]);
        ASSERT_TRUE(files::remove(picture).ok() || !files::exists(nullptr, picture));
        const ProcessResult r = runProgram(home.path(), args);
        EXPECT_EQ(r.exitStatus, 0) << r.errorStream;
        EXPECT_EQ(r.errorStream, "");
        EXPECT_EQ(pngSize(picture), (std::pair<uint32_t, uint32_t>{900, 620}));
        EXPECT_EQ(testing::readFileText(file), settings);
    }
    const ProcessResult missing = runProgram(home.path(), {"--launcher-shot", home.path() + "/none/l.png"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.errorStream, "error: FileNotFound\n");
}

TEST(Executable, ABadNumberEndsWithItsErrorName)
{
    const testing::TempDir home;
    const ProcessResult r = runProgram(home.path(), {"g", "--fps", "-1"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.errorStream, "error: Overflow\n");
}

} // namespace
} // namespace qm

namespace qm::app {
namespace {

// A level that is no plain folder name ends the run before any window, with
// the line of the forms and Usage.
TEST(Executable, AStartLevelThatLeavesTheDataFolderIsUsage)
{
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const ProcessResult r = runProgram(home.path(), {game.path(), "--start", "location:a/b"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.errorStream, "error: --start location:a/b: location:<level>[@<area>] | battle:<battle> | "
                             "test-room:<character>[@<battle>]\nerror: Usage\n");
}

// A battle run with its battle log: `--start battle:<battle>` for `millis`
// with a shot, the log and the shot in `out`, named after the battle.
struct BattleRun {
    ProcessResult result;
    std::string log;
};

BattleRun runBattle(const testing::TempDir& home, const std::string& game, const std::string& battle,
                    const char* millis, const testing::TempDir& out)
{
    testing::ProgramOptions options;
    options.dummyAudio = true;
    options.environment.push_back("QUILLMOOR_BATTLE_LOG=" + out.file(battle + ".log"));
    BattleRun run;
    run.result = runProgram(
        home.path(), {game, "--start", "battle:" + battle, "--time", millis, "--shot", out.file(battle + ".png")},
        options);
    std::ifstream written(out.file(battle + ".log"), std::ios::binary);
    std::ostringstream text;
    text << written.rdbuf();
    run.log = text.str();
    return run;
}

// Where the centre of B1's tile falls on the frame: B1 has no camera file, so
// the level is seen in the fixed view, unscrolled and unscaled.
PicturePoint b1TileCentre(int column, int row)
{
    const WorldPoint centre{fixtures::kBattleOriginB1[0] + fixtures::kBattleCellB1 * (static_cast<float>(column) + 0.5f),
                            fixtures::kBattleOriginB1[1] + fixtures::kBattleCellB1 * (static_cast<float>(row) + 0.5f),
                            0.0f};
    const ProjectedPoint at = projection::project(Camera{}, centre);
    return {at.x, at.y};
}

// What a shot of B1's heroes' turn shows of the HUD: the bar's picture from
// y 412, each hero's fresh portrait centred in its slot of the built-in bar
// rows (left 270, 320, 370; top 5 below the bar's top, 43 × 47) with the
// current hero's frame over the first, the hp numbers in the value colour
// over their shadow from row 467, the battle's turn number on the turn
// button and the pointer's arrow at the frame's centre.
void expectB1Hud(const testing::Png& png)
{
    namespace hud = fixtures::hud_pictures;
    const auto colourOf = [](fixtures::drawing::Rgb rgb) {
        const fixtures::SolidRgb read = fixtures::solidRgbOf(fixtures::drawing::rgb565(rgb));
        return std::array<uint8_t, 3>{read.red, read.green, read.blue};
    };
    const auto pixel = [&png](int x, int y) {
        const uint8_t* p = png.at(x, y);
        return std::array<uint8_t, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(hud::kBarFacePoint.x, 412 + hud::kBarFacePoint.y), colourOf(hud::kBarFace));
    const fixtures::drawing::Rgb heroColours[] = {hud::kTravellerColour, hud::kRangerColour, hud::kSentryColour};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const int left = 270 + 50 * slot;
        const int top = 412 + 5;
        // The 40 × 45 portrait lies at (left + 1, top + 1): its centre shows the hero's colour.
        EXPECT_EQ(pixel(left + 1 + 20, top + 1 + 22), colourOf(heroColours[slot]));
        EXPECT_EQ(pixel(left + 1, top) == colourOf(hud::kCurrentFrame), slot == 0) << "the current hero's frame";
        size_t value = 0, shadow = 0;
        for (int y = 467; y < 480; ++y)
            for (int x = left - 10; x < left + 50; ++x) {
                value += pixel(x, y) == std::array<uint8_t, 3>{210, 210, 192};
                shadow += pixel(x, y) == std::array<uint8_t, 3>{10, 10, 10};
            }
        EXPECT_GT(value, 10u) << "the hp numbers";
        EXPECT_GT(shadow, 10u) << "their shadow";
    }
    size_t digit = 0;
    for (int y = 465; y < 480; ++y)
        for (int x = 540; x < 555; ++x) digit += pixel(x, y)[0] > 150;
    EXPECT_GT(digit, 5u) << "the turn number";
    const std::array<uint8_t, 3> arrow = pixel(321, 243);
    EXPECT_TRUE(arrow[0] > 200 && arrow[1] > 200 && arrow[2] > 200) << "the pointer";
}

// The sample game's battle level plays: its World holds the battle, the
// battle log holds what the battle wrote (b1.log) and the shot shows the
// selected hero's walk range, tinted green by "cftPlayerWalkRange".
TEST(Executable, TheSampleBattleLevelPlaysWithItsFightersAndLog)
{
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir out;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const BattleRun run = runBattle(home, game.path(), "B1", "2000", out);
    const ProcessResult& r = run.result;
    ASSERT_EQ(r.exitStatus, 0) << r.errorStream;
    EXPECT_EQ(r.errorStream.find("not supported yet"), std::string::npos) << r.errorStream;

    std::ifstream golden(std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden" / "b1.log", std::ios::binary);
    ASSERT_TRUE(golden);
    std::ostringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(run.log, want.str());

    const testing::Png png = testing::readPng(out.file("B1.png"));
    ASSERT_GT(png.width, 0);
    size_t tinted = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const uint8_t* p = png.at(x, y);
            if (p[1] > p[0] + 30 && p[1] > p[2] + 20) ++tinted;
        }
    EXPECT_GT(tinted, 500u) << "the walk range is drawn";
    EXPECT_LT(tinted, static_cast<size_t>(png.width) * png.height / 4) << "and it is not the whole picture";
    // Probes: tiles the traveller on (2, 2) reaches with its walk range of 5
    // are tinted; the rat's tile (6, 2) and tiles two beyond the range are not.
    const auto tintedAt = [&png](int column, int row) {
        const PicturePoint at = b1TileCentre(column, row);
        const uint8_t* p = png.at(static_cast<int>(at.x), static_cast<int>(at.y));
        return p[1] > p[0] + 30 && p[1] > p[2] + 20;
    };
    for (const auto& [column, row, inRange] : {std::tuple{6, 1, true}, {6, 3, true}, {6, 2, false}, {9, 1, false},
                                                {9, 2, false}, {9, 3, false}})
        EXPECT_EQ(tintedAt(column, row), inRange) << column << "," << row;
    expectB1Hud(png);
}

// Without the common sprites the classic interface is not loaded: the same
// B1 shot shows the level over the whole frame, the bar's rows too, with
// neither the HUD nor the pointer, and the level as the full game draws it.
TEST(Executable, WithoutTheInterfaceSpritesTheBattleShotIsTheLevelAlone)
{
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir spriteless;
    const testing::TempDir out;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    ASSERT_TRUE(fixtures::writeSampleGameWithoutSprites(spriteless.path()).ok());
    testing::ProgramOptions options;
    options.dummyAudio = true;
    for (const std::string& folder : {game.path(), spriteless.path()}) {
        const std::string shot = out.file(folder == game.path() ? "full.png" : "bare.png");
        const ProcessResult r = runProgram(
            home.path(), {folder, "--start", "battle:B1", "--heroes", "--time", "500", "--shot", shot}, options);
        ASSERT_EQ(r.exitStatus, 0) << r.errorStream;
    }
    const testing::Png full = testing::readPng(out.file("full.png"));
    const testing::Png bare = testing::readPng(out.file("bare.png"));
    ASSERT_EQ(bare.width, 640);
    ASSERT_EQ(full.width, bare.width);
    const auto same = [&](int x, int y) { return std::memcmp(full.at(x, y), bare.at(x, y), 3) == 0; };
    const fixtures::SolidRgb face =
        fixtures::solidRgbOf(fixtures::drawing::rgb565(fixtures::hud_pictures::kBarFace));
    size_t barPixels = 0, levelPixels = 0, differing = 0;
    for (int y = 0; y < bare.height; ++y)
        for (int x = 0; x < bare.width; ++x) {
            const uint8_t* p = bare.at(x, y);
            if (y >= 412) {
                barPixels += fixtures::SolidRgb{p[0], p[1], p[2]} == face;
                continue;
            }
            levelPixels += p[0] != 0 || p[1] != 0 || p[2] != 0;
            // The full shot differs above the bar only under its pointer.
            if (!same(x, y) && !(x >= 315 && x < 345 && y >= 235 && y < 275)) ++differing;
        }
    EXPECT_EQ(barPixels, 0u) << "no HUD bar";
    EXPECT_GT(levelPixels, 1000u) << "the level is drawn";
    EXPECT_EQ(differing, 0u);
    const std::array<uint8_t, 3> arrow{bare.at(321, 243)[0], bare.at(321, 243)[1], bare.at(321, 243)[2]};
    EXPECT_FALSE(arrow[0] > 200 && arrow[1] > 200 && arrow[2] > 200) << "no pointer";
    EXPECT_FALSE(same(fixtures::hud_pictures::kBarFacePoint.x, 412 + fixtures::hud_pictures::kBarFacePoint.y));
}

// The sample game's battle level B2 ends the heroes' first turn as the
// enemies appear: the log shows one enemies' turn with each enemy's plan
// and where it ended (b2.log), and a second run writes the same bytes.
TEST(Executable, TheEnemiesOfTheSampleBattlePlanTheirTurn)
{
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir out;
    const testing::TempDir again;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const BattleRun run = runBattle(home, game.path(), "B2", "10000", out);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.errorStream;

    std::ifstream golden(std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden" / "b2.log", std::ios::binary);
    ASSERT_TRUE(golden);
    std::ostringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(run.log, want.str());

    const BattleRun second = runBattle(home, game.path(), "B2", "10000", again);
    ASSERT_EQ(second.result.exitStatus, 0) << second.result.errorStream;
    EXPECT_EQ(second.log, run.log);
}

// The card beside the pointer over the rat's tile: its hp text "8/1" in the
// card's colour at (pointer x + 40 + 2, pointer y), and below it the hp bar's
// frame with its fill, full for hp above a max of 0 or 1.
void expectFighterCard(const testing::Png& png)
{
    ASSERT_GT(png.width, 0);
    const std::array<int32_t, 2> pointer = fixtures::battleTileFramePoint(fixtures::kBattleScriptTarget);
    const int left = pointer[0] + 40;
    const int top = pointer[1];
    size_t hpText = 0;
    for (int y = top; y < top + 12; ++y)
        for (int x = left; x < left + 40; ++x) {
            const uint8_t* p = png.at(x, y);
            hpText += p[0] == 188 && p[1] == 206 && p[2] == 168;
        }
    EXPECT_GT(hpText, 5u) << "the hp text";
    const fixtures::SolidRgb fill = fixtures::solidRgbOf(fixtures::drawing::rgb565({70, 190, 80}));
    const uint8_t* bar = png.at(left + 30, top + 13);
    EXPECT_EQ((fixtures::SolidRgb{bar[0], bar[1], bar[2]}), fill) << "the hp bar's fill";
    // The ranger's bomb shows its timer in small white letters centred on
    // the top-left corner of its picture, just above and left of its tile's
    // centre; the floor, its tint and the bomb's blue box have no such light
    // pixels.
    const std::array<int32_t, 2> bomb = fixtures::battleTileFramePoint(fixtures::kBattleScriptBombTile);
    size_t timer = 0;
    for (int y = bomb[1] - 20; y < bomb[1]; ++y)
        for (int x = bomb[0] - 30; x < bomb[0] + 10; ++x) {
            const uint8_t* p = png.at(x, y);
            timer += std::min({p[0], p[1], p[2]}) >= 170;
        }
    EXPECT_GE(timer, 5u) << "the bomb's timer";
}

// The enemies' turn banner: the sample game's text 518 in the interface
// font, centred on x 320 and on the row 250 less its rise, in the colour of
// its motion state, as a TextEffect of kind 12 stands after as many ticks as
// the script waits between the end of the turn and the shot.
void expectEnemyTurnBanner(const testing::Png& png, int ticks)
{
    ASSERT_GT(png.width, 0);
    tunables::EmptyLookup tunables;
    TextEffect banner = textEffect::init(tunables, {}, "Enemy turn", 12);
    const battle::TextSpeeds speeds = battle::textSpeeds(tunables);
    for (int tick = 0; tick < ticks; ++tick) ASSERT_TRUE(battle::stepText(speeds, banner));
    ASSERT_TRUE(banner.state == TextState::Hold || banner.state == TextState::Tint) << "drawn without alpha";
    const float fade = banner.state == TextState::Tint ? banner.phase : 0.0f;
    std::array<uint8_t, 3> colour{};
    for (size_t channel = 0; channel < 3; ++channel) {
        const float own = banner.color[channel] / 255.0f;
        colour[channel] = static_cast<uint8_t>(std::lround(std::clamp(own + (1.0f - own) * fade, 0.0f, 1.0f) * 255.0f));
    }
    // The glyphs' inner pixels take the colour itself, their edges a mix with
    // what lies under them: the box takes pixels near the colour, within the
    // frame's middle where the banner rises.
    int first = 640, last = -1, top = 480, bottom = -1;
    size_t exact = 0;
    for (int y = 200; y < 290; ++y)
        for (int x = 240; x < 400; ++x) {
            const uint8_t* p = png.at(x, y);
            exact += p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
            bool near = true;
            for (size_t channel = 0; channel < 3; ++channel) near = near && std::abs(p[channel] - colour[channel]) <= 24;
            if (!near) continue;
            first = std::min(first, x);
            last = std::max(last, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(last, first) << "the banner is drawn in " << int(colour[0]) << "," << int(colour[1]) << ","
                           << int(colour[2]);
    EXPECT_GT(exact, 20u) << "in its own colour";
    EXPECT_NEAR((first + last + 1) / 2.0, 320.0, 2.0) << first << " to " << last;
    EXPECT_NEAR((top + bottom + 1) / 2.0, 250.0f - banner.rise, 3.0) << top << " to " << bottom;
}

// The view's scroll as the console's "scroll" line prints it to the run's
// error stream, or none.
std::optional<PicturePoint> printedScroll(const std::string& stream)
{
    const std::string marker = "warning: console: scroll ";
    const size_t at = stream.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    PicturePoint scroll{};
    if (std::sscanf(stream.c_str() + at + marker.size(), "%f,%f", &scroll.x, &scroll.y) != 2) return std::nullopt;
    return scroll;
}

// Whether B1's tile is tinted by the walk range in a shot drawn with the
// scroll: the pixel at its centre is clearly green.
bool walkTinted(const testing::Png& png, PicturePoint scroll, int column, int row)
{
    const PicturePoint at = b1TileCentre(column, row);
    const int x = static_cast<int>(std::lround(at.x - scroll.x));
    const int y = static_cast<int>(std::lround(at.y - scroll.y));
    if (x < 0 || y < 0 || x >= png.width || y >= png.height) return false;
    const uint8_t* p = png.at(x, y);
    return p[1] > p[0] + 30 && p[1] > p[2] + 20;
}

// B1's tiles row by row, '#' where the walk range tints them.
std::string walkRangeMap(const testing::Png& png, PicturePoint scroll)
{
    std::string map;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 12; ++column) map += walkTinted(png, scroll, column, row) ? '#' : '.';
        map += '\n';
    }
    return map;
}

// The sample game's battle script plays B1 from recorded input: the
// traveller fires at the rat, the heroes' turn ends, the enemies plan and
// move; the log (battle1.log) is the same on every run, and the shot of the
// second heroes' turn shows the selected hero's walk range.
TEST(Executable, TheSampleBattleScriptPlaysARoundTheSameOnEveryRun)
{
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    std::string logs[2];
    for (std::string& log : logs) {
        const testing::TempDir out;
        // The script's shots go to this run's folder.
        std::ifstream script(game.path() + "/scripts/battle1.txt", std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(script), std::istreambuf_iterator<char>()};
        for (const std::string name : {"card.png", "banner.png", "end.png"}) {
            const size_t shot = text.find("s " + name);
            ASSERT_NE(shot, std::string::npos) << name;
            text.replace(shot, 2 + name.size(), "s " + out.file(name));
        }
        std::ofstream(out.file("battle1.txt"), std::ios::binary) << text;
        testing::ProgramOptions options;
        options.dummyAudio = true;
        options.frameWindow = true;
        options.environment.push_back("QUILLMOOR_BATTLE_LOG=" + out.file("b.log"));
        const ProcessResult r = runProgram(
            home.path(), {game.path(), "--start", "battle:B1", "--input", "@" + out.file("battle1.txt")}, options);
        ASSERT_EQ(r.exitStatus, 0) << r.errorStream;
        std::ifstream written(out.file("b.log"), std::ios::binary);
        std::ostringstream read;
        read << written.rdbuf();
        log = read.str();

        const testing::Png png = testing::readPng(out.file("end.png"));
        ASSERT_GT(png.width, 0);
        const std::optional<PicturePoint> scroll = printedScroll(r.errorStream);
        ASSERT_TRUE(scroll) << r.errorStream;
        // The traveller on (2, 2) is selected again, with its walk range of
        // 5 (diagonal steps 1.5). Probes clear of its selection ring: tiles
        // 4.5 away are tinted; tiles 5.5 away and the second rat's (6, 2) are not.
        for (const auto& [column, row, inRange] :
             {std::tuple{6, 1, true}, {6, 3, true}, {5, 5, true}, {7, 1, false}, {7, 3, false}, {5, 6, false},
              {6, 2, false}, {9, 2, false}})
            EXPECT_EQ(walkTinted(png, *scroll, column, row), inRange)
                << column << "," << row << "\n" << walkRangeMap(png, *scroll);
        if (&log == &logs[0]) {
            expectFighterCard(testing::readPng(out.file("card.png")));
            expectEnemyTurnBanner(testing::readPng(out.file("banner.png")), 25);
        }
    }
    std::ifstream golden(std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden" / "battle1.log", std::ios::binary);
    ASSERT_TRUE(golden);
    std::ostringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(logs[0], want.str());
    EXPECT_EQ(logs[1], logs[0]);
}

// The sample project's battle "pit" enlists its wolf under the engine's
// rules: the weapon its HiddenWeapons row names is made, and of the two
// components its Abilities row lists the one no module declares is logged.
TEST(Executable, TheSampleProjectsBattleArmsItsFighterByItsRows)
{
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir out;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const BattleRun run = runBattle(home, game.path() + "/project", "pit", "500", out);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.errorStream;
    EXPECT_EQ(run.log, "  wolf gets wolf_cw_fang (rules)\n  wolf: no component Silence\n");
}

// Projects play, as a folder and as the package copy in the game's mods.
TEST(Executable, TheSampleProjectPlaysAsAFolderAndAsAPackage)
{
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    for (const std::string& path : {game.path() + "/project", game.path() + "/mods/sample_project.qmp"}) {
        const ProcessResult r = runProgram(home.path(), {path, "--play", "--quit-after", "0"});
        EXPECT_EQ(r.exitStatus, 0) << path << "\n" << r.errorStream;
    }
}


// The interface groups' warning lines of a run, in order.
std::vector<std::string> interfaceWarnings(const std::string& stream)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < stream.size()) {
        const size_t end = std::min(stream.find('\n', start), stream.size());
        const std::string line = stream.substr(start, end - start);
        for (const char* group : {"warning: entities:", "warning: inventory:", "warning: safe:", "warning: menu:"})
            if (line.starts_with(group)) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST(Executable, InterfaceGroupsWarnOnlyWithoutTheirArchive)
{
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const testing::TempDir bare;
    ASSERT_TRUE(testing::copySampleGame(bare.path()).ok());
    ASSERT_EQ(std::remove((bare.path() + "/dat/common/sprite.dat").c_str()), 0);
    // Projects over the sample game whose interface reads its classic names:
    // the sprite store needs item descriptions from the project's blocks.
    for (const bool withExamine : {true, false}) {
        const std::string name = withExamine ? "examined" : "plain";
        const std::string manifest = fixtures::manifestText({"qms", "0.1", name, "", "..", ""});
        ASSERT_TRUE(
            fixtures::writeProjectFolder(game.file(name), manifest, fixtures::classicNamesProjectFiles(withExamine))
                .ok());
    }
    const std::vector<std::string> missing = {"warning: inventory: FileNotFound", "warning: safe: FileNotFound"};
    std::vector<std::string> missingInPlay = missing;
    missingInPlay.push_back("warning: menu: FileNotFound");
    const std::vector<std::string> noDescriptions = {"warning: inventory: NotFound"};
    struct Case {
        std::string folder;
        bool play;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {game.path(), true, {}},
        {game.path(), false, {}},
        {bare.path(), true, missingInPlay},
        {bare.path(), false, missing},
        {game.file("examined"), true, {}},
        {game.file("plain"), true, noDescriptions},
        {game.file("plain"), false, noDescriptions},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {c.folder, "--quit-after", "0"};
        if (c.play) args.push_back("--play");
        const ProcessResult r = runProgram(home.path(), args);
        EXPECT_EQ(r.exitStatus, 0) << c.folder << "\n" << r.errorStream;
        EXPECT_EQ(interfaceWarnings(r.errorStream), c.warnings) << c.folder << (c.play ? " --play" : "");
    }
}

// Without "common/other.dat" the entity scan ends at once with its one
// warning, the interface groups that read that archive warn as their own,
// and the picture is still written.
TEST(Executable, WithoutTheCommonArchiveTheEntitiesWarnOnceAndTheShotIsWritten)
{
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    ASSERT_EQ(std::remove((game.path() + "/dat/common/other.dat").c_str()), 0);
    const std::string picture = home.file("s.png");
    const ProcessResult r = runProgram(home.path(), {game.path(), "--shot", picture});
    EXPECT_EQ(r.exitStatus, 0) << r.errorStream;
    EXPECT_EQ(interfaceWarnings(r.errorStream),
              (std::vector<std::string>{"warning: entities: FileNotFound", "warning: inventory: FileNotFound",
                                        "warning: safe: FileNotFound"}))
        << r.errorStream;
    EXPECT_TRUE(std::filesystem::exists(picture));
}

} // namespace
} // namespace qm::app

namespace qm::app {
namespace {

// A level opened at start-up: --frames writes one picture a world tick for
// exactly the count asked; a start area that names no object is a warning
// and the run goes on; a --scroll that is no number starts at 0.
TEST(Executable, ALevelOpenedAtStartUpIsCaptured)
{
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir out;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());

    ASSERT_TRUE(files::makePath(out.file("frames")).ok());
    const ProcessResult frames = runProgram(
        home.path(), {game.path(), "L01/sprite.dat", "--level", "--frames", "3", "--frames-dir", out.file("frames")});
    EXPECT_EQ(frames.exitStatus, 0) << frames.errorStream;
    for (const char* name : {"000.png", "001.png", "002.png"}) EXPECT_TRUE(std::filesystem::exists(out.file("frames/") + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(out.file("frames/003.png")));

    const ProcessResult nowhere =
        runProgram(home.path(), {game.path(), "--start", "location:L01@nowhere", "--shot", out.file("nowhere.png")});
    EXPECT_EQ(nowhere.exitStatus, 0) << nowhere.errorStream;
    EXPECT_NE(nowhere.errorStream.find("warning: --start: no area nowhere in L01\n"), std::string::npos)
        << nowhere.errorStream;
    EXPECT_TRUE(std::filesystem::exists(out.file("nowhere.png")));

    const auto shot = [&](const std::string& scroll) {
        const std::string path = out.file("scroll " + scroll + ".png");
        const ProcessResult r = runProgram(home.path(), {game.path(), "L01/sprite.dat", "--scroll", scroll, "--shot", path});
        EXPECT_EQ(r.exitStatus, 0) << scroll << "\n" << r.errorStream;
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> origin = shot("0,0");
    ASSERT_FALSE(origin.empty());
    for (const char* scroll : {"nan,nan", "inf,inf", "-inf,-inf", "nan,0"}) EXPECT_EQ(shot(scroll), origin) << scroll;
}

// The shot the README shows: L01's courtyard as the program draws it. The
// upper third is sky (blue the strongest on average); a course of the wall
// repeats with the bricks' width; the door sprite's first frame stands at the
// torch's place.
TEST(Executable, TheCourtyardShotShowsTheSkyTheBricksAndTheDoor)
{
    namespace yard = fixtures::courtyard;
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const std::string path = home.file("l01.png");
    const ProcessResult r = runProgram(home.path(), {game.path(), "--start", "location:L01", "--shot", path});
    ASSERT_EQ(r.exitStatus, 0) << r.errorStream;
    const testing::Png png = testing::readPng(path);
    ASSERT_EQ(png.width, static_cast<int>(yard::kWidth));
    ASSERT_EQ(png.height, static_cast<int>(yard::kHeight));

    std::array<double, 3> sky{};
    for (int y = 0; y < png.height / 3; ++y)
        for (int x = 0; x < png.width; ++x)
            for (size_t c = 0; c < 3; ++c) sky[c] += png.at(x, y)[c];
    EXPECT_GT(sky[2], sky[0]);
    EXPECT_GT(sky[2], sky[1]);

    // The column profile of the unshifted courses (the top one under the
    // wall's shadow left out), left of the doorway, without the joint rows.
    constexpr int kLeftOfDoor = yard::kDoorX - 16;
    std::vector<double> profile(kLeftOfDoor, 0.0);
    for (int course = 2; yard::kWallTop + (course + 1) * yard::kCourseHeight <= yard::kFloorTop - 4; course += 2)
        for (int row = 2; row < yard::kCourseHeight; ++row)
            for (int x = 0; x < kLeftOfDoor; ++x) {
                const uint8_t* p = png.at(x, yard::kWallTop + course * yard::kCourseHeight + row);
                profile[static_cast<size_t>(x)] += p[0] + p[1] + p[2];
            }
    const auto mismatch = [&](int period) {
        double sum = 0.0;
        for (int x = 0; x + period < kLeftOfDoor; ++x)
            sum += std::abs(profile[static_cast<size_t>(x)] - profile[static_cast<size_t>(x + period)]);
        return sum / (kLeftOfDoor - period);
    };
    int best = 0;
    for (int period = 4; period <= yard::kBrickWidth * 3 / 2; ++period)
        if (best == 0 || mismatch(period) < mismatch(best)) best = period;
    EXPECT_EQ(best, yard::kBrickWidth);
    EXPECT_LT(mismatch(yard::kBrickWidth) * 4, mismatch(yard::kBrickWidth / 2));

    const RgbaImage door = levelPicture(game.path(), "door.spr");
    ASSERT_EQ(door.width, yard::kDoorWidth);
    ASSERT_EQ(door.height, yard::kDoorHeight);
    size_t doorPixels = 0, differing = 0;
    for (uint32_t y = 0; y < door.height; ++y)
        for (uint32_t x = 0; x < door.width; ++x) {
            const uint8_t* own = door.pixels.data() + (static_cast<size_t>(y) * door.width + x) * 4;
            if (own[3] != 255) continue;
            ++doorPixels;
            const uint8_t* got = png.at(yard::kDoorX + static_cast<int>(x), yard::kDoorY + static_cast<int>(y));
            differing += got[0] != own[0] || got[1] != own[1] || got[2] != own[2];
        }
    EXPECT_GT(doorPixels, size_t{door.width} * door.height / 2);
    EXPECT_EQ(differing, 0u);
}

// L01 opens with its intro scene; "W" waits for it to end and "q" quits: the
// run ends well, warns of nothing, and the scripts' print lines come in the
// scene's order: the patrol link's nodes as the traveller crosses the wall,
// the warden's greeting (the lantern in the traveller's backpack, place 1)
// and the level's "Visited" called back from it.
TEST(Executable, TheIntroSceneOfL01RunsToItsEnd)
{
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const ProcessResult r =
        runProgram(home.path(), {game.path(), "--start", "location:L01", "--input", "W;q"}, {.frameWindow = true});
    ASSERT_EQ(r.exitStatus, 0) << r.errorStream;
    EXPECT_EQ(r.errorStream.find("warning"), std::string::npos) << r.errorStream;
    std::vector<std::string> prints;
    for (size_t at = 0; at < r.errorStream.size();) {
        const size_t end = r.errorStream.find('\n', at);
        const std::string line = r.errorStream.substr(at, end - at);
        if (line.find(": print ") != std::string::npos) prints.push_back(line);
        at = end == std::string::npos ? r.errorStream.size() : end + 1;
    }
    EXPECT_EQ(prints, (std::vector<std::string>{"info: patrol: print 0", "info: patrol: print 1",
                                                "info: patrol: print 2", "info: patrol: print 3",
                                                "info: warden: print 1", "info: L01: print 1"}))
        << r.errorStream;
}

// The lamp beside the door blinks at 15 frames per second: red on its first
// frame, blue after 30 ticks (a second of --time), and a frame a tick with
// --frames, the first drawn before any tick: red, red, blue, blue. The
// door's frame stays where it was in every capture. The hero walks in
// without its model and the warden and the lantern stand still, so the rest
// of the picture stays the background.
TEST(Executable, TheLampBlinksWithTheWorldsTicks)
{
    namespace yard = fixtures::courtyard;
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir out;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    withoutHeroModel(game.path());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const RgbaImage background = levelPicture(game.path(), "background\\L01.bkg");
    const RgbaImage door = levelPicture(game.path(), "door.spr");
    const InterfaceBoxes boxes = interfaceBoxes(game.path());
    ASSERT_EQ(door.width, yard::kDoorWidth);

    struct Row {
        std::string time;
        char lamp;
    };
    const Row rows[] = {{"1000", 'b'}, {"34", 'r'}};
    for (const Row& row : rows) {
        const std::string path = out.file("t" + row.time + ".png");
        const ProcessResult r =
            runProgram(home.path(), {game.path(), "--start", "location:L01", "--time", row.time, "--shot", path});
        ASSERT_EQ(r.exitStatus, 0) << row.time << "\n" << r.errorStream;
        const testing::Png png = testing::readPng(path);
        EXPECT_EQ(lampSquare(png), row.lamp) << row.time;
        const L01Match match = matchL01(png, background, door, identityTable(), l01ModelRegions(), boxes);
        EXPECT_EQ(match.differing, 0u) << row.time;
        EXPECT_GT(match.doorPixels, size_t{door.width} * door.height / 2) << row.time;
        EXPECT_EQ(match.lampRed + match.lampBlue, size_t{yard::kLampSide} * yard::kLampSide) << row.time;
    }

    ASSERT_TRUE(files::makePath(out.file("frames")).ok());
    const ProcessResult frames = runProgram(
        home.path(), {game.path(), "--start", "location:L01", "--frames", "4", "--frames-dir", out.file("frames")});
    ASSERT_EQ(frames.exitStatus, 0) << frames.errorStream;
    std::string lamps;
    for (const char* name : {"000.png", "001.png", "002.png", "003.png"}) {
        const testing::Png png = testing::readPng(out.file("frames/") + name);
        lamps += lampSquare(png);
        EXPECT_EQ(matchL01(png, background, door, identityTable(), l01ModelRegions(), boxes).differing, 0u) << name;
    }
    EXPECT_EQ(lamps, "rrbb");
}

} // namespace
} // namespace qm::app

namespace qm::app {
namespace {

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A capture that asked for a level that cannot open ends with status 1 after
// the level's error line and writes nothing.
TEST(Executable, ACaptureOfALevelThatCannotOpenFailsAndWritesNothing)
{
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir out;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    {
        std::ofstream damaged(game.path() + "/dat/L01/other.dat", std::ios::binary | std::ios::trunc);
        damaged << "damaged";
    }
    ASSERT_TRUE(files::makePath(out.file("frames")).ok());
    const std::vector<std::string> runs[] = {
        {"--shot", out.file("level.png")},
        {"--frames", "2", "--frames-dir", out.file("frames")},
    };
    for (const std::vector<std::string>& capture : runs) {
        std::vector<std::string> args = {game.path(), "--start", "location:L01"};
        args.insert(args.end(), capture.begin(), capture.end());
        const ProcessResult r = runProgram(home.path(), args);
        EXPECT_EQ(r.exitStatus, 1) << capture[0] << "\n" << r.errorStream;
        EXPECT_NE(r.errorStream.find("error: level L01: "), std::string::npos) << r.errorStream;
    }
    EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"frames"});
    EXPECT_TRUE(filesIn(out.file("frames")).empty());
}

// Under ulimit -f the picture's write fails instead of the signal ending the
// program: the old picture stays, alone, and the error is told.
TEST(Executable, AShotPastTheFileSizeLimitLeavesTheOldPictureAndNoTemporary)
{
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir out;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const std::string picture = out.file("s.png");
    {
        std::ofstream old(picture, std::ios::binary);
        old << "old";
    }
    // L01's noisy picture: the viewer's first archive may be too plain to reach the limit.
    const ProcessResult r =
        runProgram(home.path(), {game.path(), "--start", "location:L01", "--shot", picture},
                   {.fileSizeLimit = 64 * 1024});
    EXPECT_EQ(r.exitStatus, 1) << r.errorStream;
    EXPECT_NE(r.errorStream.find("error: " + picture + ": not saved: StreamTooLong\n"), std::string::npos)
        << r.errorStream;
    std::ifstream in(picture, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"s.png"});
}

// A cutscene captured headless: the film at (0, 60) with its height doubled,
// the moment of --time; a film wider than the frame is fitted to it. Names
// that resolve to no file under avi/video end the run with NoVideo.
TEST(Executable, AFilmIsCapturedAtTheMomentOfTime)
{
    const testing::TempDir home;
    const testing::TempDir game;
    const testing::TempDir out;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const auto near = [](const uint8_t* pixel, fixtures::FilmColour colour) {
        return std::abs(pixel[0] - colour.r) <= 8 && std::abs(pixel[1] - colour.g) <= 8 &&
               std::abs(pixel[2] - colour.b) <= 8;
    };
    const auto black = [](const uint8_t* pixel) { return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0; };

    const ProcessResult intro =
        runProgram(home.path(), {game.path(), "--video", "intro.avi", "--time", "1500", "--shot", out.file("v.png")});
    ASSERT_EQ(intro.exitStatus, 0) << intro.errorStream;
    EXPECT_NE(intro.errorStream.find("video intro.avi: 320x240, frame 23, audio 264600 samples\n"), std::string::npos)
        << intro.errorStream;
    const testing::Png v = testing::readPng(out.file("v.png"));
    ASSERT_EQ(v.width, 640);
    ASSERT_EQ(v.height, 480);
    int wrong = 0;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            const bool film = x < 320 && y >= 60;
            if (film ? !near(v.at(x, y), fixtures::filmFrameColour(22)) : !black(v.at(x, y))) ++wrong;
        }
    EXPECT_EQ(wrong, 0);

    const ProcessResult wide =
        runProgram(home.path(), {game.path(), "--video", "wide.avi", "--time", "500", "--shot", out.file("w.png")});
    ASSERT_EQ(wide.exitStatus, 0) << wide.errorStream;
    const testing::Png w = testing::readPng(out.file("w.png"));
    ASSERT_EQ(w.height, 480);
    wrong = 0;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
            const bool film = y >= 60 && y < 420;
            if (film ? !near(w.at(x, y), {200, 120, 60}) : !black(w.at(x, y))) ++wrong;
        }
    EXPECT_EQ(wrong, 0);

    for (const std::string name : {"nosuch.avi", "../dat/common/sound.dat"}) {
        const ProcessResult r = runProgram(home.path(), {game.path(), "--video", name, "--shot", out.file("n.png")});
        EXPECT_EQ(r.exitStatus, 1) << name;
        EXPECT_NE(r.errorStream.find("error: NoVideo\n"), std::string::npos) << r.errorStream;
    }
    EXPECT_FALSE(files::exists(nullptr, out.file("n.png")));
}

} // namespace
} // namespace qm::app
