/*
 * Writes a small archive into a test store folder, opens it and reads objects' variables from it
 * through vars::readVars. A read has three outcomes that the tests keep apart: an error, a success
 * without a file, and a success with a file whose list of pairs may be empty.
 */
#include "loaders/texts/vars_reader.h"

#include "fixtures/archive_writer.h"
#include "fixtures/kv_writer.h"
#include "loaders/store_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

using fixtures::archiveFile;
using ReaderPairs = std::vector<std::pair<std::string, std::string>>;

// Copies names and values into strings, so the result no longer depends on the file's lifetime.
ReaderPairs pairsOf(const vars::VarsFile& file)
{
    ReaderPairs out;
    for (const vars::VarPair& p : file.pairs()) out.emplace_back(p.name, p.value);
    return out;
}

class VarsReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fixtures::VarRow door[] = {{"locked", "1"}, {"key", "Iron key"}, {"locked", "0"}};
        // The door.var under gfx_3d shares its file name with the variables entry, so a lookup
        // that ignored the folder could return x=1.
        const fixtures::ArchiveFile files[] = {
            archiveFile("variables\\Door.var", fixtures::varsText(door)),
            archiveFile("variables\\empty.var", ""),
            archiveFile("variables\\plain.var", "no pairs\r\nhere\r\n"),
            archiveFile("gfx_3d\\textures\\door.var", "x=1"),
        };
        game.archive("dat/common/other.dat", files);
        auto opened = Archive::open(systemIo(), game.dir("dat"), std::string_view("common/other.dat"));
        ASSERT_TRUE(opened.ok()) << errorName(opened.error());
        archive.emplace(std::move(opened).value());
    }

    // The optional is not checked here: gtest skips the test body after a fatal failure in SetUp,
    // so the archive is open whenever a test reads.
    Result<std::optional<vars::VarsFile>> read(std::string_view name) { return vars::readVars(*archive, name); }

    testing::StoreFolder game;
    std::optional<Archive> archive;
};

TEST_F(VarsReader, ReadsTheObjectsPairsInFileOrder)
{
    for (const char* name : {"Door", "door", "DOOR"}) {
        SCOPED_TRACE(name);
        const auto file = read(name);
        ASSERT_TRUE(file.ok()) << errorName(file.error());
        ASSERT_TRUE(file->has_value());
        EXPECT_EQ(pairsOf(**file), (ReaderPairs{{"locked", "1"}, {"key", "Iron key"}, {"locked", "0"}}));
    }
}

TEST_F(VarsReader, EmptyOrPairlessFilesGiveAnEmptyList)
{
    for (const char* name : {"empty", "plain"}) {
        SCOPED_TRACE(name);
        const auto file = read(name);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->has_value());
        EXPECT_TRUE((*file)->pairs().empty());
    }
}

TEST_F(VarsReader, MissingFileIsNoneWithoutError)
{
    // The folder and the suffix are added to whatever name is given, so "door.var" looks for
    // "variables\door.var.var".
    for (const char* name : {"window", "", "door.var", "textures\\door"}) {
        SCOPED_TRACE(name);
        const auto file = read(name);
        ASSERT_TRUE(file.ok());
        EXPECT_FALSE(file->has_value());
    }
}

// "variables\" (10 bytes) + name + ".var" (4 bytes) must fit in 112 bytes.
TEST_F(VarsReader, EntryNameLongerThanAnArchiveNameIsNoSpaceLeft)
{
    // 10 + 98 + 4 is exactly 112, so the name fits and is merely not found; one more byte makes
    // 113.
    const auto longest = read(std::string(98, 'a'));
    ASSERT_TRUE(longest.ok());
    EXPECT_FALSE(longest->has_value());
    const auto tooLong = read(std::string(99, 'a'));
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error(), Error::NoSpaceLeft);
}

TEST_F(VarsReader, PairsStayValidWhenTheFileMoves)
{
    auto file = read("door");
    ASSERT_TRUE(file.ok() && file->has_value());
    std::vector<vars::VarsFile> kept;
    kept.push_back(std::move(**file));
    // Raising the capacity normally relocates the element, which moves the file a second time
    // after the push_back.
    kept.reserve(16);
    EXPECT_EQ(pairsOf(kept.front()), (ReaderPairs{{"locked", "1"}, {"key", "Iron key"}, {"locked", "0"}}));
}

} // namespace
} // namespace qm
