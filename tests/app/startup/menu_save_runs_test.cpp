// Saving and loading through the menu in whole runs of the program: the
// Escape key captures the thumbnail and opens the in-game menu, the keys
// name and save a slot, `--load-slot` restarts the game from it, and the
// loaded world saves back identical. A thumbnail the save cannot write is
// reported once and costs neither the new text nor a temporary file; a
// damaged slot ends the start-up before the first frame and stays as it was.
#include "fixtures/save_slots.h"
#include "platform/log.h"
#include "support/save_stacks.h"
#include "sample_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::app {
namespace {

// Escape opens the in-game menu; the fourth item opens the save page, on
// whose slot row Return starts the name and Return again saves. The menu
// selects the item under a pointer it has not seen there before, so the
// pointer first goes beside the items: left where it starts, it rests on
// the second item and the keys would walk from there.
constexpr std::string_view kSaveToSlot1 = "p Escape; p Down; p Down; p Down; p Return; p Return; p Return; w 2; q";
constexpr std::string_view kSaveToSlot2 =
    "m 600,240; p Escape; p Down; p Down; p Down; p Return; p Down; p Return; p Return; w 2; q";

// The first frame of L03's background, as the loaders decode it.
RgbaImage l03Background(const std::string& game)
{
    auto dat = files::Dir::open(nullptr, game + "/dat");
    if (!dat) return {};
    const Result<Archive> archive = Archive::open(systemIo(), dirHandleOf(*dat), "L03/sprite.dat");
    const ArchiveEntry* entry = archive ? archive->find("background\\L03.bkg") : nullptr;
    if (entry == nullptr) return {};
    const Result<std::vector<uint8_t>> bytes = archive->readEntry(*entry);
    if (!bytes) return {};
    Result<std::vector<RgbaImage>> frames = picture::decodeFrames(entry->name, *bytes);
    if (!frames || frames->empty()) return {};
    return std::move(frames->front());
}

bool noTemporaryFile(const std::string& folder)
{
    const Result<files::Dir> dir = files::Dir::open(nullptr, folder);
    if (!dir) return false;
    for (const files::DirEntry& entry : dir->list().valueOr({}))
        if (entry.name.ends_with(".tmp")) return false;
    return true;
}

size_t count(std::string_view text, std::string_view part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

TEST_F(SampleRuns, ASaveMadeFromTheMenuInAnotherLevelLoadsThere)
{
    if (!files::exists(nullptr, game.file("dat/L03/sprite.dat"))) GTEST_SKIP() << "the sample game has no L03";
    qm::testing::TempDir saves;
    qm::testing::ScopedEnv savesEnv("QUILLMOOR_SAVES", saves.path().c_str());
    const std::string slot1 = saves.file("slot1.qmsave");
    const std::string slot2 = saves.file("slot2.qmsave");

    // Through L01's exit into L03, then saved from the menu.
    {
        log::Capture capture;
        const Status run = runViewer(game.path(), {"--start", "location:L01", "--input",
                                                   "W; p 1; c 600,240; w 90; " + std::string(kSaveToSlot1)});
        ASSERT_TRUE(run.ok()) << errorName(run.error()) << "\n" << capture.text();
    }
    const std::string saved = qm::testing::readFileText(slot1);
    EXPECT_TRUE(saved.starts_with("QMSAVE ")) << saved.substr(0, 80);
    EXPECT_NE(saved.find("\ncurrent L03\n"), std::string::npos);
    EXPECT_NE(saved.find("\nworld L03\n"), std::string::npos);
    EXPECT_NE(saved.find("\nworld L01\n"), std::string::npos);
    const std::vector<uint8_t> thumbnail = qm::testing::readBytes(slot1 + ".png");
    ASSERT_GT(thumbnail.size(), 26u);
    const qm::testing::Png png = qm::testing::readPng(slot1 + ".png");
    EXPECT_EQ(png.width, 213);
    EXPECT_EQ(png.height, 160);
    EXPECT_EQ(thumbnail[24], 8) << "8 bits a channel";
    EXPECT_EQ(thumbnail[25], 6) << "RGBA";

    // Loaded at start-up, shown in the level the save was made in, and saved
    // to slot 2, whose thumbnail path is taken by a folder: the text is
    // written, the thumbnail's failure said once.
    ASSERT_TRUE(files::makePath(slot2 + ".png").ok());
    const std::string shot = out.file("after.png");
    {
        log::Capture capture;
        const Status run = runViewer(game.path(), {"--play", "--load-slot", "1", "--input",
                                                   "s " + shot + "; " + std::string(kSaveToSlot2)});
        ASSERT_TRUE(run.ok()) << errorName(run.error()) << "\n" << capture.text();
        EXPECT_EQ(count(capture.text(), "save: "), 1u) << capture.text();
    }
    // The same, save for the empty stacks of the traveller's rounds that the
    // restore hands the other party members.
    const qm::testing::SaveWithoutStacks resaved = qm::testing::withoutEmptyStacks(qm::testing::readFileText(slot2));
    EXPECT_EQ(resaved.text, saved);
    EXPECT_EQ(resaved.stacks, (std::vector<std::string>{"scout_am_3011", "hunter_am_3011"}));
    EXPECT_TRUE(noTemporaryFile(saves.path()));
    // The frame shows L03: its top rows are free of objects and interface.
    const RgbaImage background = l03Background(game.path());
    const qm::testing::Png after = qm::testing::readPng(shot);
    ASSERT_EQ(background.width, 640u);
    ASSERT_EQ(after.width, 640);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* want = background.pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
            const uint8_t* got = after.at(x, y);
            ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) << x << "," << y;
        }
}

// The damaged save is refused before the first frame: no capture, the
// start-up's error, one log line that says where, the file as it was.
TEST_F(SampleRuns, ADamagedSlotEndsTheStartUpAndStaysAsItWas)
{
    qm::testing::TempDir saves;
    qm::testing::ScopedEnv savesEnv("QUILLMOOR_SAVES", saves.path().c_str());
    std::string damaged;
    for (const auto& [name, text] : fixtures::damagedSlotSaves())
        if (name == "name_only_obj") damaged = text;
    ASSERT_FALSE(damaged.empty());
    const std::string slot4 = saves.file("slot4.qmsave");
    qm::testing::writeFileText(slot4, damaged);
    const std::string shot = out.file("x.png");

    log::Capture capture;
    const Status run = runViewer(game.path(), {"--play", "--load-slot", "4", "--shot", shot});
    EXPECT_EQ(run.error(), Error::BadSave);
    EXPECT_EQ(count(capture.text(), "load: slot 4: line 4: BadSave"), 1u) << capture.text();
    EXPECT_FALSE(files::exists(nullptr, shot));
    EXPECT_EQ(qm::testing::readFileText(slot4), damaged);
}

} // namespace
} // namespace qm::app
