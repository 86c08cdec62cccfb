// The slot list the load and save pages show: names of the slot files,
// labels from the first bytes of each save, the newest slot, and thumbnails
// that are only ever the game's own shape.
#include "fixtures/save_slots.h"
#include "fixtures/whole_files.h"
#include "platform/files.h"
#include "saves/slots.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qm {
namespace {

constexpr int64_t kSecond = 1000000000;
constexpr int64_t kBaseTime = 1700000000 * kSecond;

// What the scan asked of the screens, by slot: true a texture, false none.
class RecordedThumbnails final : public saves::SlotThumbnails {
public:
    void set(uint32_t slot, std::span<const uint8_t> pixels) override
    {
        shown[slot] = true;
        EXPECT_EQ(pixels.size(), size_t{213} * 160 * 4);
    }
    void clear(uint32_t slot) override { shown[slot] = false; }
    std::map<uint32_t, bool> shown;
};

TEST(SaveSlots, SlotFilesAreNumberedFromOneAndPathsMustFit)
{
    EXPECT_EQ(saves::slotPath(std::string("s"), 0), "s/slot1.qmsave");
    EXPECT_EQ(saves::slotPath(std::string("s"), 29), "s/slot30.qmsave");
    EXPECT_EQ(saves::slotPath(std::string("s"), 30), std::nullopt);
    EXPECT_EQ(saves::slotPath(std::nullopt, 0), std::nullopt);
    // "/slot1.qmsave" is 13 bytes: a folder of 498 bytes leaves 511 with the NUL in 512.
    EXPECT_TRUE(saves::slotPath(std::string(498, 'a'), 0).has_value());
    EXPECT_FALSE(saves::slotPath(std::string(499, 'a'), 0).has_value());
    // Every slot path that fits has a thumbnail path that fits the 520-byte buffer.
    const std::optional<std::string> longest = saves::slotPath(std::string(497, 'a'), 29);
    ASSERT_TRUE(longest.has_value());
    EXPECT_EQ(longest->size(), 511u);
    EXPECT_TRUE(saves::fmtThumbnailPath(*longest).ok());
    EXPECT_EQ(saves::fmtThumbnailPath(*longest, 512).error(), Error::NoSpaceLeft);
    EXPECT_EQ(*saves::fmtThumbnailPath("s/slot1.qmsave"), "s/slot1.qmsave.png");
}

TEST(SaveSlots, LabelsComeFromTheCurrentAndNameLinesBeforeTheFirstWorld)
{
    const struct {
        std::string head;
        std::string label;
    } cases[] = {
        {"QMSAVE 1\ncurrent L01\nhero Anna\nname by the gate\nworld L01\n", "by the gate"},
        {"QMSAVE 1\ncurrent L01\nname \nworld L01\n", "L01"},
        {"QMSAVE 1\ncurrent L01\r\nname \r\nworld L01\r\n", "L01"},
        {"QMSAVE 1\nname first\ncurrent L02\n", "first"},
        {"QMSAVE 1\ncurrent L01\nworld L01\nname late\n", "L01"},
        {"QMSAVE 1\ncurrent L01\ncurrent L02\n", "L01"},
        {"QMSAVE 1\nname a\nname b\n", "b"},
        {"", ""},
        {"QMSAVE 1\ncurrent L0", "L0"},
    };
    for (const auto& c : cases) EXPECT_EQ(saves::slotLabel(c.head), c.label) << c.head;
}

TEST(SaveSlots, ScanGivesLabelsNewestSlotAndOnlyGoodThumbnails)
{
    testing::TempDir folder;
    const std::string root = folder.path();
    // Slots 1..30 from oldest to newest, except slots 8 and 12 tied newest.
    for (uint32_t i = 0; i < 30; ++i)
        ASSERT_TRUE(fixtures::writeSlot(root, i, fixtures::slotSaveText("L01", i % 2 ? "named" + std::to_string(i) : ""),
                                        kBaseTime + i * kSecond).ok());
    ASSERT_TRUE(fixtures::writeSlot(root, 11, fixtures::slotSaveText("L03", ""), kBaseTime + 100 * kSecond).ok());
    ASSERT_TRUE(fixtures::writeSlot(root, 7, fixtures::slotSaveText("L01", "tied"), kBaseTime + 100 * kSecond).ok());
    // A 3 MB save is labelled from its first bytes.
    ASSERT_TRUE(fixtures::writeSlot(root, 2, fixtures::slotSaveText("L03", "large", 3 << 20), kBaseTime).ok());
    ASSERT_TRUE(files::remove(root + "/slot5.qmsave").ok());

    ASSERT_TRUE(fixtures::writeFileMakingFolders(root + "/slot1.qmsave.png",
                                                 fixtures::thumbnailFile(fixtures::ThumbnailKind::Good)).ok());
    uint32_t slot = 20;
    std::map<uint32_t, std::string> badSlots;
    for (const auto& [name, kind] : fixtures::badThumbnails()) {
        ASSERT_TRUE(fixtures::writeFileMakingFolders(root + "/slot" + std::to_string(slot + 1) + ".qmsave.png",
                                                     fixtures::thumbnailFile(kind)).ok());
        badSlots[slot++] = name;
    }
    // A thumbnail beside a missing save is not read.
    ASSERT_TRUE(fixtures::writeFileMakingFolders(root + "/slot5.qmsave.png",
                                                 fixtures::thumbnailFile(fixtures::ThumbnailKind::Good)).ok());

    ui::MenuState menu;
    menu.slotNames[4] = "stale";
    RecordedThumbnails thumbnails;
    thumbnails.shown[4] = true;
    saves::scanSlots(root, menu, thumbnails);

    EXPECT_TRUE(menu.hasNewest);
    EXPECT_EQ(menu.newestSlot, 7);
    EXPECT_EQ(menu.slotNames[0], "L01");
    EXPECT_EQ(menu.slotNames[1], "named1");
    EXPECT_EQ(menu.slotNames[2], "large");
    EXPECT_EQ(menu.slotNames[4], "");
    EXPECT_EQ(menu.slotNames[11], "L03");
    EXPECT_TRUE(thumbnails.shown[0]);
    EXPECT_FALSE(thumbnails.shown[4]);
    EXPECT_FALSE(thumbnails.shown[1]); // no file
    for (const auto& [index, name] : badSlots) {
        EXPECT_FALSE(thumbnails.shown[index]) << name;
        EXPECT_FALSE(menu.slotNames[index].empty()) << name;
    }
}

TEST(SaveSlots, AFolderTooLongForTheSlotPathsLeavesTheListAsItWas)
{
    ui::MenuState menu;
    menu.slotNames[3] = "kept";
    menu.hasNewest = true;
    menu.newestSlot = 3;
    RecordedThumbnails thumbnails;
    saves::scanSlots(std::string(600, 'a'), menu, thumbnails);
    EXPECT_EQ(menu.slotNames[3], "kept");
    EXPECT_TRUE(thumbnails.shown.empty());
    EXPECT_FALSE(menu.hasNewest);

    // No folder at all: nothing is read either.
    saves::scanSlots(std::nullopt, menu, thumbnails);
    EXPECT_EQ(menu.slotNames[3], "kept");
}

} // namespace
} // namespace qm
