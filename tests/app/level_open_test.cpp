// Levels opened from the viewer over the sample game: the level key toggles
// the level of a level's archive and does nothing on a common archive, a
// switch to another archive closes the open level, a level that cannot be
// made or named leaves its error line and no level, and neither the toggles
// nor the game's unload keep files open.
#include "app/archive_list.h"
#include "app/run_levels.h"
#include "ui/viewer/entries.h"
#include "loaders/archive.h"
#include "loaders/rgba_image_decode.h"
#include "hidden_renderer.h"
#include "png_file.h"

#include "fixtures/archive_writer.h"
#include "fixtures/sample_game.h"
#include "fixtures/sprite_writer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qm::app {
namespace {

// Counts the process's open descriptors through Linux's /proc/self/fd. The iterator holds a
// descriptor on that folder while it counts, so the number is one too high each time; only
// differences between two calls mean something.
size_t openFiles()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Runs of the whole viewer over the sample game with L02 beside it.
class SampleRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from this function only, so a fixture built on this one has to look
        // at IsSkipped() before it goes on.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
        ASSERT_TRUE(fixtures::writeSampleGame(game.path()).ok());
        ASSERT_TRUE(fixtures::writeUnmadeLevel(game.path(), "L02").ok());
    }

    // The environment is set while the fixture is constructed, before SetUp runs, and stays until
    // the fixture is destroyed after TearDown.
    qm::testing::ScopedEnv gameEnv{"QUILLMOOR_GAME", nullptr};
    qm::testing::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    qm::testing::ScopedEnv mute{"QUILLMOOR_MUTE", "1"};
    qm::testing::TempDir game;
    qm::testing::TempDir out;
};

// Puts together by hand what the viewer needs for its level key: the game's content, the levels of
// the run and the archive entries. The tests can then press keys by calling entries_ directly and
// look at app_ and levels_ between the calls, without a frame loop.
class LevelOpen : public SampleRuns {
protected:
    void SetUp() override
    {
        SampleRuns::SetUp();
        // A skip or a failed ASSERT in the base ends only the base's SetUp. Without this check the
        // lines below would run with no game folder or no display.
        if (IsSkipped() || HasFatalFailure()) return;
        // The archive has to be on disk before buildArchiveList reads the dat folder, as the tests
        // look it up in that list. Its path makes a/b pass for a level, though nothing else of
        // such a level is written.
        const std::vector<fixtures::ArchiveFile> nested = {{"nested.spr", fixtures::sampleSquareSprite(24, 3)}};
        ASSERT_TRUE(fixtures::writeArchive(game.file("dat/a/b/sprite.dat"), nested).ok());

        ASSERT_TRUE(drawing_.open("levels test").ok());

        // The loader works on content_.env and content_.rules, and the hooks below take the same
        // env's modules, so openGameFolder has to come before makeGameDataHooks.
        core::ProjectGameEnvLoader loader(content_.env, content_.rules);
        auto folders = openGameFolder({systemIo(), content_.rules, game.path(), "", std::nullopt, false, &loader});
        ASSERT_TRUE(folders.ok());
        content_.folders = std::move(folders).value();
        auto archives = buildArchiveList(systemIo(), content_.folders.dat.handle());
        ASSERT_TRUE(archives.ok());
        content_.archives = std::move(archives).value();
        auto hooks = makeGameDataHooks(systemIo(), content_.folders, content_.env.modules, content_.rules);
        ASSERT_TRUE(hooks.ok());
        content_.gameData = std::move(hooks).value();

        // The order matters: openRunLevels gets app_ first, because setLevels below takes the
        // value app_.play.level has at that moment.
        openRunLevels(app_, systemIo(), content_, *drawing_.renderer, levels_);
        entries_.emplace(systemIo(), content_.folders.dat.handle(), *drawing_.renderer, content_.archives, app_.view,
                         app_.viewer);
        entries_->setLevels(app_.play.level);
    }

    // googletest calls TearDown even when SetUp was skipped or failed half way, hence the two
    // checks for members not set yet. Textures and the level go first, while the renderer they
    // were made with still exists; drawing_ closes last.
    void TearDown() override
    {
        if (entries_) entries_->releaseTextures();
        if (app_.play.level != nullptr) app_.play.level->unloadGame();
        drawing_.close();
    }

    size_t indexOf(std::string_view archive) const
    {
        const auto found = std::find(content_.archives.begin(), content_.archives.end(), archive);
        // A missing name is reported but does not end the test here; the index returned is then
        // the length of the list, one past its last archive.
        EXPECT_NE(found, content_.archives.end()) << archive;
        return static_cast<size_t>(found - content_.archives.begin());
    }

    bool inPlay() const { return app_.play.inPlay(); }

    // Members are destroyed from the last to the first, so entries_ and levels_ go before the
    // app_, content_ and drawing_ they were made with.
    testing::HiddenRenderer drawing_;
    GameContent content_;
    App app_;
    RunLevels levels_;
    std::optional<viewer::Entries> entries_;
};

// One call both opens and closes: the first openEntryLevel on L01 puts a level in play, the second
// takes it out and leaves neither a play state nor a current level in the host.
TEST_F(LevelOpen, TheLevelKeyTogglesTheLevelOfALevelArchiveOnly)
{
    log::Capture capture;
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    entries_->openEntryLevel();
    ASSERT_TRUE(inPlay()) << capture.text();
    EXPECT_NE(app_.play.level->playState(), nullptr);
    EXPECT_EQ(app_.view.scroll.x, 0.0f);
    EXPECT_EQ(app_.view.scroll.y, 0.0f);
    entries_->openEntryLevel();
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(app_.play.level->playState(), nullptr);
    EXPECT_EQ(levels_.host.current, nullptr);

    // On the common archive the same call changes nothing, and the empty capture at the end shows
    // that it does not log an error either.
    ASSERT_TRUE(entries_->switchEntry(indexOf("common/sprite.dat")).ok());
    entries_->openEntryLevel();
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(levels_.host.current, nullptr);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(LevelOpen, SwitchingArchivesClosesTheOpenLevel)
{
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    entries_->openEntryLevel();
    ASSERT_TRUE(inPlay());
    // The step alone has to close the level; openEntryLevel is not called a second time.
    ASSERT_TRUE(entries_->stepEntry(1).ok());
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(levels_.host.current, nullptr);
}

// For both archives the switch itself succeeds and only the opening fails, which shows as one log
// line and not as a returned error.
TEST_F(LevelOpen, ALevelThatCannotBeOpenedLeavesItsErrorLineAndNoLevel)
{
    struct Case {
        std::string archive;
        std::string linePrefix;
        std::optional<std::string> errorName;  // none: any name
    };
    const Case cases[] = {
        {"L02/sprite.dat", "error: level L02: ", std::nullopt},
        {"a/b/sprite.dat", "error: level a/b: ", "NotFound"},
    };
    for (const Case& one : cases) {
        // A new capture for each case keeps the count of exactly one line from including the case
        // before.
        log::Capture capture;
        ASSERT_TRUE(entries_->switchEntry(indexOf(one.archive)).ok()) << one.archive;
        entries_->openEntryLevel();
        EXPECT_FALSE(inPlay()) << one.archive;
        EXPECT_EQ(levels_.host.current, nullptr) << one.archive;
        const std::vector<std::string> lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u) << one.archive << ": " << capture.text();
        ASSERT_TRUE(lines[0].starts_with(one.linePrefix)) << lines[0];
        // What follows the prefix is the error's name: "error: level a/b: NotFound" leaves
        // "NotFound". For L02 it is enough that some name is there.
        const std::string name = lines[0].substr(one.linePrefix.size());
        EXPECT_FALSE(name.empty()) << one.archive;
        if (one.errorName) EXPECT_EQ(name, *one.errorName);
    }
}

TEST_F(LevelOpen, TogglesAndUnloadsReleaseEveryFile)
{
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    // The first opening may keep process-wide files (caches, the renderer's) for good.
    entries_->openEntryLevel();
    entries_->openEntryLevel();
    // The baseline is taken with the level closed but L01's archive still selected, the same state
    // each round below ends in.
    const size_t before = openFiles();
    // A hundred rounds make even a small leak plain: one descriptor left behind by each opening
    // would end at before + 100.
    for (int i = 0; i < 100; ++i) {
        entries_->openEntryLevel();
        ASSERT_TRUE(inPlay()) << i;
        entries_->openEntryLevel();
    }
    EXPECT_EQ(openFiles(), before);

    entries_->openEntryLevel();
    ASSERT_TRUE(inPlay());
    app_.play.level->unloadGame();
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(levels_.host.current, nullptr);
    // A second unload with nothing left to unload must change nothing, since TearDown calls
    // unloadGame once more after this test.
    app_.play.level->unloadGame();
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(openFiles(), before);
}

// Starts the viewer as the command line would: program name, game folder, then args. The argv
// pointers refer to the strings of game and args, which outlive the call. The last Startup value
// leaves out the program name, so four strings in args give a count of 5.
Status runViewer(const std::string& game, const std::vector<std::string>& args)
{
    std::vector<const char*> argv = {"quillmoor", game.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    const Result<Options> options = Options::parse(argv);
    if (!options) return options.error();
    const Settings settings;
    const SettingsLocation location;
    return runGame(Startup{systemIo(), *options, settings, location, game, argv.size() - 1});
}

// The first frame of a picture file of L01's archive, as the loaders decode it.
RgbaImage levelPicture(const std::string& game, std::string_view entryName)
{
    // Each failure below returns an empty image; the caller's ASSERTs on width and height turn
    // that into a failed test instead of reading pixels that are not there.
    auto dat = files::Dir::open(nullptr, game + "/dat");
    if (!dat) return {};
    const Result<Archive> archive = Archive::open(systemIo(), dirHandleOf(*dat), "L01/sprite.dat");
    const ArchiveEntry* entry = archive ? archive->find(entryName) : nullptr;
    if (entry == nullptr) return {};
    const Result<std::vector<uint8_t>> bytes = archive->readEntry(*entry);
    if (!bytes) return {};
    Result<std::vector<RgbaImage>> frames = picture::decodeFrames(entryName, *bytes);
    if (!frames || frames->empty()) return {};
    return std::move(frames->front());
}

// L01 drawn at start-up and opened from its archive: outside the torch's door
// frame (pos_x 200, pos_y 150) every pixel is the level's background; the
// frame's opaque pixels sit at that place.
TEST_F(SampleRuns, L01ShowsTheBackgroundAndTheAnimAtItsPlace)
{
    const RgbaImage background = levelPicture(game.path(), "background\\L01.bkg");
    const RgbaImage door = levelPicture(game.path(), "door.spr");
    ASSERT_EQ(background.width, 640u);
    ASSERT_EQ(background.height, 480u);
    ASSERT_GT(door.width, 0u);
    constexpr uint32_t kX = 200, kY = 150;

    const std::vector<std::string> runs[] = {{"--start", "location:L01"}, {"L01/sprite.dat", "--level"}};
    for (const std::vector<std::string>& run : runs) {
        log::Capture capture;
        // The last argument names the picture, so the two runs write different files:
        // "location:L01.png" and "--level.png".
        const std::string shot = out.file(run.back() + ".png");
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--shot", shot});
        ASSERT_TRUE(runViewer(game.path(), args).ok()) << run.front() << "\n" << capture.text();
        const qm::testing::Png png = qm::testing::readPng(shot);
        ASSERT_EQ(png.width, 640) << run.front();
        ASSERT_EQ(png.height, 480) << run.front();
        size_t differing = 0;
        size_t doorPixels = 0;
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t x = 0; x < 640; ++x) {
                const uint8_t* got = png.at(static_cast<int>(x), static_cast<int>(y));
                const bool inDoor = x >= kX && x < kX + door.width && y >= kY && y < kY + door.height;
                // Four bytes a pixel, row after row: pixel (200, 150) starts at (150 * 640 + 200)
                // * 4 = 384800. The door's own rows are door.width wide and start at (kX, kY), so
                // the same pixel is its byte 0.
                const uint8_t* want = background.pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
                if (inDoor) {
                    const uint8_t* own = door.pixels.data() + (static_cast<size_t>(y - kY) * door.width + (x - kX)) * 4;
                    // Door pixels that are not fully opaque are compared with neither picture, so
                    // the test says nothing about how they blend.
                    if (own[3] != 255) continue;
                    want = own;
                    ++doorPixels;
                }
                if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++differing;
            }
        EXPECT_EQ(differing, 0u) << run.front();
        // Without this a door frame that had no opaque pixel would pass unnoticed, as the loop
        // would have skipped its whole area.
        EXPECT_GT(doorPixels, 0u) << run.front();
    }
}

// The viewer's keys over an open level: "]" closes it and steps to the next
// archive (L02, whose World cannot be made, so that the level key then
// writes its error line); the level key on L01 twice leaves nothing open.
TEST_F(SampleRuns, TheArchiveKeysCloseTheOpenLevel)
{
    struct Case {
        std::string script;
        bool l02Error;
    };
    // An odd number of "p l" leaves L01's level open, an even number closed. The second script
    // reaches L02 but never presses the level key there, so no error line. The third goes back one
    // archive, then two forward: from L01 to its neighbour, to L01 again and on to L02.
    const Case cases[] = {
        {"p l; p ]; p l; q", true},
        {"p l; p l; p ]; q", false},
        {"p l; p l; p l; p [; p ]; p ]; p l; q", true},
    };
    for (const Case& one : cases) {
        log::Capture capture;
        // The run itself has to end well in all three cases; a level that cannot be made costs a
        // log line, not the viewer.
        EXPECT_TRUE(runViewer(game.path(), {"L01/sprite.dat", "--input", one.script}).ok())
            << one.script << "\n" << capture.text();
        const std::string text = capture.text();
        EXPECT_EQ(text.find("error: level L02: ") != std::string::npos, one.l02Error) << one.script << "\n" << text;
    }
}

} // namespace
} // namespace qm::app
