/*
 * Checks how a path is matched, ignoring case, against the names on disk below an open folder, and
 * how that folder's subfolders are listed. The fixture keeps a temporary tree and an open handle
 * on it. makeFile fills the tree, and walk passes a path through SafePath::check and then
 * fs::resolveNoCase, so a failure of either comes back in the same Result. A test that cares how
 * the answer was reached passes a RecordingIo instead of the default Io.
 */
#include "loaders/store/folder_walk.h"
#include "platform/files.h"
#include "loaders/recording_io.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qm {
namespace {

class FolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override { root = std::move(files::Dir::open(nullptr, folder.path()).value()); }

    void makeFile(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            // A failed ASSERT returns from makeFile only; the calling test carries on without the
            // file.
            ASSERT_TRUE(files::makePath(folder.file(path.substr(0, slash))).ok());
        }
        testing::writeFileText(folder.file(path), path);
    }

    Result<std::string> walk(std::string_view path, Io& io = systemIo())
    {
        QM_TRY_ASSIGN(const SafePath safe, SafePath::check(path));
        WalkBuffer buffer;
        QM_TRY_ASSIGN(const std::string_view found, fs::resolveNoCase(io, dirHandleOf(root), safe, buffer));
        // Copied into a string because the view may point into buffer, which ends with this call.
        return std::string(found);
    }

    // Declared before root, so the open handle is destroyed before the folder it refers to.
    testing::TempDir folder;
    files::Dir root;
};

TEST_F(FolderWalkTest, EachComponentTakesTheCaseFoundOnDisk)
{
    makeFile("Data/Common/Other.DAT");
    makeFile("Data/level_01/sprite.dat");
    const struct {
        const char* path;
        const char* found;
    } cases[] = {
        {"Data/Common/Other.DAT", "Data/Common/Other.DAT"},
        {"data/common/other.dat", "Data/Common/Other.DAT"},
        {"DATA\\COMMON\\other.dat", "Data/Common/Other.DAT"},
        {"data\\Level_01/SPRITE.dat", "Data/level_01/sprite.dat"},
        {"data", "Data"},
    };
    for (const auto& c : cases) {
        const Result<std::string> found = walk(c.path);
        ASSERT_TRUE(found.ok()) << c.path << ": " << errorName(found.error());
        EXPECT_EQ(*found, c.found) << c.path;
    }
}

TEST_F(FolderWalkTest, TheExactNameWinsOverOnesThatDifferInCase)
{
    // Needs a file system that tells case apart; elsewhere both calls would write one file.
    makeFile("readme.txt");
    makeFile("README.txt");
    EXPECT_EQ(*walk("README.txt"), "README.txt");
    EXPECT_EQ(*walk("readme.txt"), "readme.txt");
}

TEST_F(FolderWalkTest, AnExactPathIsNotListed)
{
    makeFile("a/b/c.txt");
    testing::RecordingIo io;
    EXPECT_EQ(*walk("a/b/c.txt", io), "a/b/c.txt");
    // One look-up per component, each on the path so far. The comparison is exact, so one more
    // recorded touch fails the test.
    EXPECT_EQ(io.touched, (std::vector<std::string>{"a", "a/b", "a/b/c.txt"}));
}

TEST_F(FolderWalkTest, MissingComponentsAndLongResultsFail)
{
    makeFile("a/file.txt");
    const std::string longName(200, 'n');
    makeFile(longName + "/" + longName + "/" + longName + "/x");
    // Two long components make 200 + 1 + 200 = 401 bytes and fit; three make 602 and do not. The
    // last case starts with "N", so its first component has no exact match and the length limit is
    // met after a match that ignores case.
    const struct {
        std::string path;
        Error error;
    } cases[] = {
        {"a/missing.txt", Error::FileNotFound},
        {"missing/file.txt", Error::FileNotFound},
        {"a/file.txt/below", Error::FileNotFound},
        {longName + "/" + longName, Error::None},
        {longName + "/" + longName + "/" + longName, Error::NameTooLong},
        {"N" + longName.substr(1) + "/" + longName + "/" + longName, Error::NameTooLong},
    };
    for (const auto& c : cases) {
        const Result<std::string> found = walk(c.path);
        EXPECT_EQ(found.ok() ? Error::None : found.error(), c.error) << c.path.substr(0, 40);
    }
}

TEST_F(FolderWalkTest, ListDirsGivesSubfoldersOnly)
{
    makeFile("common/other.dat");
    makeFile("L01/other.dat");
    makeFile("loose.dat");
    Result<std::vector<std::string>> dirs = fs::listDirs(systemIo(), dirHandleOf(root));
    ASSERT_TRUE(dirs.ok());
    std::sort(dirs->begin(), dirs->end());
    EXPECT_EQ(*dirs, (std::vector<std::string>{"L01", "common"}));

    // A handle number that is not open gives an empty list, not an error.
    const Result<std::vector<std::string>> closed = fs::listDirs(systemIo(), DirHandle{999999});
    ASSERT_TRUE(closed.ok());
    EXPECT_TRUE(closed->empty());
}

} // namespace
} // namespace qm
