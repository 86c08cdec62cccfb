// A save never costs the old one: each file call of the save fails in
// turn, and the slot's text and thumbnail are then as a player would want
// them, never changed in place, with no temporary file left. And a damaged
// or foreign save is refused whole, saying where.
#include "fixtures/save_slots.h"
#include "fixtures/whole_files.h"
#include "platform/files.h"
#include "saves/load_checks.h"
#include "saves/save_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Names the call that is to fail; None lets the whole save through.
enum class Step : uint8_t { None, Folder, Text, Thumbnail };

// The system's calls, one of them failing.
class FailingFiles final : public saves::SaveFiles {
public:
    explicit FailingFiles(Step failing) : failing_(failing) {}
    // The error is returned before the system is called, so a failing step leaves the disk
    // untouched.
    Status makeFolder(const std::string& path) override
    {
        if (failing_ == Step::Folder) return Error::AccessDenied;
        return saves::systemSaveFiles().makeFolder(path);
    }
    Status writeAtomic(const std::string& path, std::span<const uint8_t> bytes) override
    {
        // Text and thumbnail are written through this same call, and the ending of the path is
        // what tells them apart.
        const bool thumbnail = path.ends_with(".png");
        if ((failing_ == Step::Text && !thumbnail) || (failing_ == Step::Thumbnail && thumbnail))
            return Error::NoSpaceLeft;
        return saves::systemSaveFiles().writeAtomic(path, bytes);
    }
    // No Step stands for removal, so it goes straight to the system.
    Status remove(const std::string& path) override { return saves::systemSaveFiles().remove(path); }

private:
    Step failing_;
};

// A folder that cannot be opened or listed gives no names, so a loop over the result then has
// nothing to check.
std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    const Result<files::Dir> dir = files::Dir::open(nullptr, folder);
    if (!dir) return names;
    for (const files::DirEntry& entry : dir->list().valueOr({})) names.push_back(entry.name);
    return names;
}

// Gives 0 for a path that cannot be looked up, so two missing paths would compare as equal.
ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(SaveFiles, EachFailingStepLeavesTheSlotAsDecided)
{
    const std::vector<uint8_t> pixels = fixtures::thumbnailPixels();
    const png::Image picture{pixels, 213, 160};
    // The text is written before the thumbnail, so a failing text leaves both old, while a failing
    // thumbnail leaves the new text beside the old picture.
    const struct {
        Step failing;
        bool newText;
        bool newThumbnail;
    } cases[] = {
        {Step::None, true, true},
        {Step::Folder, false, false},
        {Step::Text, false, false},
        {Step::Thumbnail, true, false},
    };
    for (const auto& c : cases) {
        testing::TempDir root;
        const std::string folder = root.file("saves");
        const std::string slot = folder + "/slot1.qmsave";
        const std::string thumb = slot + ".png";
        ASSERT_TRUE(fixtures::writeTextMakingFolders(slot, "old text").ok());
        ASSERT_TRUE(fixtures::writeText(thumb, "old picture").ok());
        // Hard links see any change made in place to the files they share.
        ASSERT_EQ(::link(slot.c_str(), root.file("text-link").c_str()), 0);
        ASSERT_EQ(::link(thumb.c_str(), root.file("thumb-link").c_str()), 0);

        FailingFiles files(c.failing);
        const Status saved = saves::writeSave(files, folder, slot, "new text", picture);
        // A save whose text went through but whose thumbnail did not still reports failure.
        EXPECT_EQ(saved.ok(), c.failing == Step::None) << int(c.failing);
        EXPECT_EQ(testing::readFileText(slot), c.newText ? "new text" : "old text") << int(c.failing);
        // The new thumbnail is encoded picture data, so the check is just whether the old bytes
        // are still there.
        EXPECT_EQ(testing::readFileText(thumb) == "old picture", !c.newThumbnail) << int(c.failing);
        EXPECT_EQ(testing::readFileText(root.file("text-link")), "old text");
        EXPECT_EQ(testing::readFileText(root.file("thumb-link")), "old picture");
        // A replaced slot is a new file under the old name, so its inode differs from the link's.
        // An untouched slot still shares it. Equal inodes with new text would mean writing in
        // place.
        EXPECT_EQ(inodeOf(slot) == inodeOf(root.file("text-link")), !c.newText);
        for (const std::string& name : entriesOf(folder)) EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
}

TEST(SaveFiles, AThumbnailPathThatIsAFolderFailsAfterTheTextWithNoTemporaryFileLeft)
{
    testing::TempDir root;
    const std::string slot = root.file("slot1.qmsave");
    // A folder sits where the thumbnail belongs, so the system itself refuses the write; here no
    // call is made to fail by hand.
    ASSERT_TRUE(files::makePath(slot + ".png").ok());
    const std::vector<uint8_t> pixels = fixtures::thumbnailPixels();
    const Status saved =
        saves::writeSave(saves::systemSaveFiles(), root.path(), slot, "new text", png::Image{pixels, 213, 160});
    EXPECT_FALSE(saved.ok());
    // By the time the thumbnail fails the text is already in place, and it is not taken back.
    EXPECT_EQ(testing::readFileText(slot), "new text");
    for (const std::string& name : entriesOf(root.path())) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

TEST(SaveFiles, WithoutAPictureTheOldThumbnailGoesAndAMissingFolderIsMade)
{
    testing::TempDir root;
    const std::string folder = root.file("a/b/saves");
    const std::string slot = folder + "/slot2.qmsave";
    // Three nested folders are missing and get made. There is no thumbnail to remove yet, and that
    // must not count as a failure.
    ASSERT_TRUE(saves::writeSave(saves::systemSaveFiles(), folder, slot, "first", std::nullopt).ok());
    ASSERT_TRUE(fixtures::writeText(slot + ".png", "old picture").ok());
    // Saving over the slot without a picture must remove the old one, which would otherwise stand
    // beside a text it does not show.
    ASSERT_TRUE(saves::writeSave(saves::systemSaveFiles(), folder, slot, "second", std::nullopt).ok());
    EXPECT_EQ(testing::readFileText(slot), "second");
    EXPECT_FALSE(files::exists(nullptr, slot + ".png"));
}

TEST(SaveFiles, ATextOverWhatALoadReadsIsRefusedBeforeAnythingIsWritten)
{
    testing::TempDir root;
    const std::string slot = root.file("slot1.qmsave");
    ASSERT_TRUE(fixtures::writeText(slot, "old text").ok());
    // One byte more than a load accepts: writing it would replace a readable save with one that
    // cannot be read back.
    const std::string huge(saves::kSaveReadLimit + 1, 'x');
    const Status saved = saves::writeSave(saves::systemSaveFiles(), root.path(), slot, huge, std::nullopt);
    EXPECT_EQ(saved.error(), Error::StreamTooLong);
    EXPECT_EQ(testing::readFileText(slot), "old text");
}

TEST(SaveFiles, ReadingASlotGivesItsTextOrTheFileError)
{
    testing::TempDir root;
    // A missing slot is an error of its own, not an empty text.
    EXPECT_EQ(saves::readSaveFile(root.file("slot1.qmsave")).error(), Error::FileNotFound);
    ASSERT_TRUE(fixtures::writeText(root.file("slot2.qmsave"), "QMSAVE 1\n").ok());
    EXPECT_EQ(*saves::readSaveFile(root.file("slot2.qmsave")), "QMSAVE 1\n");
    // Over 64 MiB: a sparse file, refused by its size.
    const std::string big = root.file("slot3.qmsave");
    ASSERT_TRUE(fixtures::writeText(big, "x").ok());
    // Here truncate makes the file longer, from one byte to one over the limit, without writing
    // the bytes between.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(saves::kSaveReadLimit + 1)), 0);
    EXPECT_EQ(saves::readSaveFile(big).error(), Error::StreamTooLong);
}

TEST(LoadChecks, DamagedAndForeignSavesAreRefusedWithWhereAndWhy)
{
    // Each name picks a text from the fixture, and each line is the whole message expected, with
    // the line of the save where reading stopped.
    const struct {
        std::string name;
        std::string line;
    } expected[] = {
        {"cut_in_world", "load: slot 4: line 7: BadSave"},
        {"name_only_obj", "load: slot 4: line 4: BadSave"},
        {"future_digit", "load: slot 4: line 1: BadSave"},
        {"class_leaves", "load: slot 4: line 4: BadSave"},
    };
    const auto saves = fixtures::damagedSlotSaves();
    for (const auto& e : expected) {
        std::string text;
        for (const auto& [name, body] : saves)
            if (name == e.name) text = body;
        // A name the fixture does not have leaves the text empty. Without this check the refusal
        // would come from the empty text and not from the damage meant.
        ASSERT_FALSE(text.empty()) << e.name;
        saves::LoadRefusal refusal;
        const Result<LevelSnapshot> checked = saves::checkSaveText(text, *std::pmr::new_delete_resource(), {}, &refusal);
        EXPECT_FALSE(checked.ok()) << e.name;
        // Slots count from 0 in the code and from 1 in the message, so 3 prints as slot 4.
        EXPECT_EQ(saves::loadFailedLine(3, refusal), e.line) << e.name;
    }
    // No record for the current level: refused at the end of the file.
    saves::LoadRefusal refusal;
    EXPECT_FALSE(saves::checkSaveText("QMSAVE 1\ncurrent L02\nworld L01\nend\n", *std::pmr::new_delete_resource(), {},
                                      &refusal).ok());
    EXPECT_EQ(saves::loadFailedLine(0, refusal), "load: slot 1: line 5: BadSave");
    refusal = {Error::FileNotFound, 0, "L99"};
    EXPECT_EQ(saves::loadFailedLine(29, refusal), "load: slot 30: level L99: FileNotFound");

    const Result<LevelSnapshot> good =
        saves::checkSaveText(fixtures::slotSaveText("L01", "ok"), *std::pmr::new_delete_resource());
    ASSERT_TRUE(good.ok()) << errorName(good.error());
    EXPECT_EQ(good->current, "L01");
    EXPECT_EQ(good->name, "ok");
}

} // namespace
} // namespace qm
