// One file of a level folder by engine path, and the existence test of voices.
#include "loaders/store/level_files.h"

#include "loaders/level_store.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::LevelStore;
using testing::levelName;

// The answer has two layers: the Result carries read errors, and the optional inside it is empty
// when there is no such file. A missing file and a missing level look the same to the caller.
TEST(LevelFiles, MissingFilesAreNoneAndOtherErrorsPassThrough)
{
    // The archive's directory reads; the entry behind it does not. Declared
    // first: the store's archives close their files through it.
    testing::FailingReadsIo io(32 + 128);
    LevelStore game;
    game.level("L01", {.grid = "x"});
    AssetStore& store = game.store();
    const auto grid = levelFiles::readLevelFile(store, levelName("L01"), "grid.cm");
    ASSERT_TRUE(grid.ok() && grid->has_value());
    EXPECT_EQ(testing::asText(**grid), "x");
    const auto walk = levelFiles::readLevelFile(store, levelName("L01"), "walk.wm");
    ASSERT_TRUE(walk.ok());
    EXPECT_FALSE(walk->has_value());
    const auto otherLevel = levelFiles::readLevelFile(store, levelName("L02"), "grid.cm");
    ASSERT_TRUE(otherLevel.ok());
    EXPECT_FALSE(otherLevel->has_value());

    // The same file was read above, so this error comes from the failing reads and must not turn
    // into an empty optional.
    EXPECT_EQ(levelFiles::readLevelFile(game.store(io), levelName("L01"), "grid.cm").error(), Error::InputOutput);
}

TEST(LevelFiles, PathsLongerThanTheirBufferAreNoSpaceLeft)
{
    LevelStore game;
    AssetStore& store = game.store();
    // "levels/" (7) + 240 + "/walk2.wm2" (10) is 257 bytes, too long for the buffer, so the answer
    // is an error and not "no such file".
    EXPECT_EQ(levelFiles::readLevelFile(store, levelName(std::string(240, 'a')), "walk2.wm2").error(),
              Error::NoSpaceLeft);
    // "levels/" (7) + 239 + "/walk.wm" (8) is 254 bytes: looked up, not found.
    const auto fits = levelFiles::readLevelFile(store, levelName(std::string(239, 'a')), "walk.wm");
    ASSERT_TRUE(fits.ok());
    EXPECT_FALSE(fits->has_value());
    // The second part is appended as it stands and brings its own slash.
    EXPECT_EQ(*levelFiles::levelPath(levelName("L01"), "/x"), "levels/L01/x");
}

TEST(LevelFiles, LevelNamesCannotClimbOut)
{
    // A level name becomes one folder of a path, so separators of both kinds, "..", the empty name
    // and a drive prefix are refused.
    for (const char* name : {"..", "a/b", "..\\x", "", "C:"}) EXPECT_FALSE(SafePath::checkName(name).ok()) << name;
}

TEST(Voices, ExistsByTheVoiceArchivesEngineNames)
{
    LevelStore game;
    const fixtures::ArchiveFile voices[] = {fixtures::archiveFile("hello_ab_00.wav", "RIFF"),
                                            fixtures::archiveFile("theme.mp3", "ID3")};
    game.folder.archive("dat/common/voice.dat", voices);
    AssetStore& store = game.store(systemIo(), true);
    // Loose files count beside the archive's entries, but one without content does not exist for
    // voices. Both are written after the store was obtained.
    game.folder.text("loose/voice/empty.wav", "");
    game.folder.text("loose/voice/mod.wav", "RIFF");
    EXPECT_TRUE(voices::exists(store, "hello_ab_00.wav"));
    // Archive names are matched without regard to case.
    EXPECT_TRUE(voices::exists(store, "HELLO_AB_00.WAV"));
    EXPECT_TRUE(voices::exists(store, "theme.mp3"));
    EXPECT_TRUE(voices::exists(store, "mod.wav"));
    EXPECT_FALSE(voices::exists(store, "empty.wav"));
    EXPECT_FALSE(voices::exists(store, "missing.wav"));
}

} // namespace
} // namespace qm
