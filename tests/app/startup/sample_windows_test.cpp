// One run of the program over V01 opens its three windows in turn: the
// safe's keypad through its action "Open" with "123" typed (then the rest of
// "12345678", which the safe's CheckCode prints), the chest's loot
// window through "Explore" with its three rows, and the lever's action
// dialog with its two actions and the closing button.
#include "sample_runs.h"

#include "fixtures/interface_pictures.h"
#include "fixtures/safe_level.h"

namespace qm::app {
namespace {

// The frames of a picture of the common sprite archive.
std::vector<RgbaImage> commonPicture(const std::string& game, std::string_view entryName)
{
    auto dat = files::Dir::open(nullptr, game + "/dat");
    if (!dat) return {};
    const Result<Archive> archive = Archive::open(systemIo(), dirHandleOf(*dat), "common/sprite.dat");
    const ArchiveEntry* entry = archive ? archive->find(entryName) : nullptr;
    if (entry == nullptr) return {};
    const Result<std::vector<uint8_t>> bytes = archive->readEntry(*entry);
    if (!bytes) return {};
    Result<std::vector<RgbaImage>> frames = picture::decodeFrames(entryName, *bytes);
    return frames ? std::move(*frames) : std::vector<RgbaImage>{};
}

bool samePixel(const qm::testing::Png& png, int x, int y, const RgbaImage& picture, uint32_t px, uint32_t py)
{
    if (x < 0 || y < 0 || x >= png.width || y >= png.height || px >= picture.width || py >= picture.height)
        return false;
    const uint8_t* got = png.at(x, y);
    const uint8_t* want = picture.pixels.data() + (size_t{py} * picture.width + px) * 4;
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(got[c]) - int(want[c])) > 2) return false;
    return true;
}

// Whether the picture's column `column` stands at x in the shot from row y
// on: every fourth of its rows matches.
bool columnAt(const qm::testing::Png& png, int x, int y, const RgbaImage& picture, uint32_t column)
{
    for (uint32_t row = 0; row < picture.height; row += 4)
        if (!samePixel(png, x, y + static_cast<int>(row), picture, column, row)) return false;
    return true;
}

// The x from `from` to `to` where the picture's column 5 stands at row y; -1 when none.
int pictureLeft(const qm::testing::Png& png, int y, const RgbaImage& picture, int from, int to)
{
    for (int x = from; x <= to; ++x)
        if (columnAt(png, x + 5, y, picture, 5)) return x;
    return -1;
}

// A centre of key k of the keypad: three columns of 42 pixels from (259, 124).
std::string keyCentre(int key) { return std::to_string(280 + 42 * (key % 3)) + "," + std::to_string(145 + 42 * (key / 3)); }

std::string placeOf(const float (&at)[2]) { return std::to_string(int(at[0])) + "," + std::to_string(int(at[1])); }

TEST_F(SampleRuns, TheSafesKeypadTheChestsLootAndTheLeversActions)
{
    log::Capture capture;
    const std::string keypad = out.file("keypad.png"), loot = out.file("loot.png"), act = out.file("act.png");
    // The dialogs stand beside the hero: 60 right of it left of the middle.
    const std::string script = text::cat(
        "w 30; p 1; w 3; r ", placeOf(fixtures::kSafePlace), "; w 90; c 285,211; c ", keyCentre(0), "; c ",
        keyCentre(1), "; c ", keyCentre(2), "; s ", keypad, "; c ", keyCentre(3), "; c ", keyCentre(4), "; c ",
        keyCentre(5), "; c ", keyCentre(6), "; c ", keyCentre(7), "; r ", placeOf(fixtures::kChestPlace),
        "; w 110; c 397,211; w 2; s ", loot, "; c 397,352; r ", placeOf(fixtures::kLeverPlace), "; w 110; s ", act,
        "; q");
    ASSERT_TRUE(runViewer(game.path(), {"--start", "location:V01", "--heroes", "--input", script}).ok())
        << capture.text();

    // The eighth digit enters the code: the safe's CheckCode prints it.
    int printed = 0;
    for (const std::string& line : capture.lines()) printed += line == "info: safe: print 12345678" ? 1 : 0;
    EXPECT_EQ(printed, 1) << capture.text();

    const std::vector<RgbaImage> safe = commonPicture(game.path(), "sejf.spr");
    ASSERT_EQ(safe.size(), 13u);
    const qm::testing::Png keypadShot = qm::testing::readPng(keypad);
    ASSERT_EQ(keypadShot.width, 640);
    EXPECT_EQ(pictureLeft(keypadShot, 100, safe[0], 200, 220), 210);
    // "123" in the display's green, its last column at 409.
    int lastGreen = -1, firstGreen = 640;
    for (int y = 320; y < 370; ++y)
        for (int x = 240; x < 420; ++x)
            if (keypadShot.at(x, y)[1] > 200 && keypadShot.at(x, y)[0] < 180) {
                lastGreen = std::max(lastGreen, x);
                firstGreen = std::min(firstGreen, x);
            }
    EXPECT_LE(lastGreen, 409);
    EXPECT_GE(lastGreen, 400);
    EXPECT_GE(firstGreen, 410 - 3 * fixtures::interface_pictures::kSafeDigitPitch);

    const std::vector<RgbaImage> lootSet = commonPicture(game.path(), "examine_box.spr");
    ASSERT_EQ(lootSet.size(), 4u);
    const qm::testing::Png lootShot = qm::testing::readPng(loot);
    const int left = pictureLeft(lootShot, 73, lootSet[0], 100, 482);
    ASSERT_GE(left, 0);
    for (const int top : {141, 209}) EXPECT_TRUE(columnAt(lootShot, left + 5, top, lootSet[0], 5)) << top;
    EXPECT_FALSE(columnAt(lootShot, left + 5, 72, lootSet[0], 5));

    const std::vector<RgbaImage> actionSet = commonPicture(game.path(), "ebox.spr");
    ASSERT_GE(actionSet.size(), 7u);
    const qm::testing::Png actShot = qm::testing::readPng(act);
    // Three rows and a description of 52: the box at y (400 - 90 - 52) / 2.
    const int box = pictureLeft(actShot, 129, actionSet[0], 0, 482);
    ASSERT_GE(box, 0);
    for (const int row : {0, 1, 2}) EXPECT_TRUE(columnAt(actShot, box + 5, 181 + 30 * row, actionSet[6], 5)) << row;
    EXPECT_FALSE(columnAt(actShot, box + 5, 271, actionSet[6], 5));
}

} // namespace
} // namespace qm::app
