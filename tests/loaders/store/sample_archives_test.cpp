/*
 * Copies the sample game into a temporary folder, mounts its "dat" folder in an asset store and
 * opens each archive that the fixtures list. Entry count, order, names and contents are compared
 * with the fixture data, so the copied files and the in-memory list have to agree.
 */
#include "fixtures/sample_archives.h"
#include "fixtures/sample_game.h"
#include "loaders/store/asset_store.h"
#include "platform/files.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Whatever entries the formats contribute, the sample game's archives open
// through an asset store and hold exactly those entries, byte for byte.
TEST(SampleGame, EveryArchiveOpensWithItsEntries)
{
    testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    // Declared before the store and kept for the whole test, since the mount works through a
    // handle of this open folder.
    const files::Dir dat = std::move(files::Dir::open(nullptr, game.file("dat")).value());
    AssetStore store(systemIo());
    store.addMount(Mount::archives(dirHandleOf(dat)));

    const fixtures::SampleArchives archives = fixtures::sampleArchives();
    // Naming these five keeps the loop below from passing on an empty list.
    for (const char* common : {"common/other.dat", "common/sprite.dat", "common/sound.dat", "common/voice.dat",
                               "common/lang.dat"})
        EXPECT_TRUE(archives.contains(common)) << common;
    for (const auto& [path, files] : archives) {
        const Result<const Archive*> archive = store.openArchive(path);
        ASSERT_TRUE(archive.ok()) << path << ": " << errorName(archive.error());
        // Stops the test on a different count, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ((*archive)->entries().size(), files.size()) << path;
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ((*archive)->entries()[i].name, files[i].name) << path;
            EXPECT_EQ(*(*archive)->readEntry((*archive)->entries()[i]), files[i].bytes) << path << " " << files[i].name;
        }
    }
}

} // namespace
} // namespace qm
