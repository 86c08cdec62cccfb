// The package list over the two mods folders.
#include "loaders/store/packages.h"

#include "fixtures/project_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using fixtures::manifestText;
using fixtures::writeProjectPackage;

// The fields of a PackageEntry that these tests compare. The defaulted == lets whole lists be
// compared at once, order included.
struct Listed {
    std::string name;
    std::string path;
    std::string title;
    bool compatible;
    friend bool operator==(const Listed&, const Listed&) = default;
};

std::vector<Listed> listed(const std::vector<PackageEntry>& entries)
{
    std::vector<Listed> out;
    for (const PackageEntry& e : entries) out.push_back({e.name, e.path, e.title, e.compatible});
    return out;
}

// GoogleTest finds this by argument-dependent look-up, so it has to stay in the namespace of
// Listed. Without it a failed comparison would print raw bytes.
void PrintTo(const Listed& l, std::ostream* os) { *os << l.name << " " << l.path << " " << l.title << " " << l.compatible; }

// A folder path that is empty, a folder that does not exist, one without mods and an empty mods
// folder are all ordinary cases, not errors.
TEST(PackageList, MissingOrEmptyFoldersGiveAnEmptyList)
{
    const testing::TempDir game;
    EXPECT_TRUE(packages::scan(systemIo(), "", "").empty());
    EXPECT_TRUE(packages::scan(systemIo(), game.file("none"), game.file("nothing")).empty());
    ::mkdir(game.file("mods").c_str(), 0777);
    EXPECT_TRUE(packages::scan(systemIo(), game.path(), "").empty());
}

// Names are compared ignoring case, so "Tale.qmp" and "tale.QMP" are the same package and the game
// folder's copy is kept. The second scan leaves the game folder out and lists the other copy,
// which shows that it was hidden and not unreadable.
TEST(PackageList, TheGameFoldersPackageHidesOneOfTheSameNameIgnoringCase)
{
    const testing::TempDir game;
    const testing::TempDir settings;
    ASSERT_TRUE(writeProjectPackage(game.file("mods/Tale.qmp"), manifestText({.title = "Game's"}), {}).ok());
    ASSERT_TRUE(writeProjectPackage(settings.file("mods/tale.QMP"), manifestText({.title = "Settings'"}), {}).ok());
    EXPECT_EQ(listed(packages::scan(systemIo(), game.path(), settings.path())),
              (std::vector<Listed>{{"Tale.qmp", game.file("mods/Tale.qmp"), "Game's", true}}));
    EXPECT_EQ(listed(packages::scan(systemIo(), "", settings.path())),
              (std::vector<Listed>{{"tale.QMP", settings.file("mods/tale.QMP"), "Settings'", true}}));
}

TEST(PackageList, OnlyRegularPackageFilesWithAManifestAreListed)
{
    const testing::TempDir game;
    const fixtures::PackageFile source[] = {fixtures::packageFile("src/main.qms", "module main;")};
    // Engine 0.2 is not readable, yet the package is still listed, marked as not compatible. With
    // no title to show, its file name takes that place.
    ASSERT_TRUE(writeProjectPackage(game.file("mods/kept.qmp"), manifestText({.engine = "0.2"}), source).ok());
    ASSERT_TRUE(writeProjectPackage(game.file("mods/bare.qmp"), std::nullopt, source).ok());
    ASSERT_TRUE(writeProjectPackage(game.file("mods/readme.txt"), "title = txt\n", {}).ok());
    // The folder has a package's ending but is not a regular file, and the scan does not look
    // inside it.
    ASSERT_TRUE(writeProjectPackage(game.file("mods/folder.qmp/inner.qmp"), "title = inner\n", {}).ok());
    ASSERT_TRUE(writeProjectPackage(game.file("elsewhere.qmp"), "title = linked\n", {}).ok());
    // The target is a good package, so only its being a link keeps it out of the list.
    ASSERT_EQ(::symlink(game.file("elsewhere.qmp").c_str(), game.file("mods/link.qmp").c_str()), 0);
    // A bare ending with no name before it is not listed.
    testing::writeFileText(game.file("mods/.qmp"), "");
    testing::writeFileText(game.file("mods/broken.qmp"), "QMP1");
    EXPECT_EQ(listed(packages::scan(systemIo(), game.path(), "")),
              (std::vector<Listed>{{"kept.qmp", game.file("mods/kept.qmp"), "kept.qmp", false}}));
}

// The two folders are merged before sorting: "ALPHA" from the settings folder comes first, ahead
// of "alpha 2", of which it is a prefix when case is ignored. "Same" and "same" compare equal and
// keep the scan's order, game folder first.
TEST(PackageList, SortedByTitleIgnoringCaseAPrefixFirstAndStable)
{
    const testing::TempDir game;
    const testing::TempDir settings;
    ASSERT_TRUE(writeProjectPackage(game.file("mods/b.qmp"), "title = Bravo\n", {}).ok());
    ASSERT_TRUE(writeProjectPackage(game.file("mods/a2.qmp"), "title = alpha 2\n", {}).ok());
    ASSERT_TRUE(writeProjectPackage(game.file("mods/same.qmp"), "title = Same\n", {}).ok());
    ASSERT_TRUE(writeProjectPackage(settings.file("mods/a.qmp"), "title = ALPHA\n", {}).ok());
    ASSERT_TRUE(writeProjectPackage(settings.file("mods/same2.qmp"), "title = same\n", {}).ok());
    std::vector<std::string> names;
    for (const PackageEntry& e : packages::scan(systemIo(), game.path(), settings.path())) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.qmp", "a2.qmp", "b.qmp", "same.qmp", "same2.qmp"}));
}

TEST(ModsFolder, TheFolderAndModsWithin600Bytes)
{
    EXPECT_EQ(packages::modsDir("/games/hd").value(), "/games/hd/mods");
    // 595 + 5 for "/mods" is exactly 600 and fits. With 596 it would be 601, which is an error and
    // not a cut path.
    EXPECT_EQ(packages::modsDir(std::string(595, 'x')).value().size(), 600u);
    EXPECT_EQ(packages::modsDir(std::string(596, 'x')).error(), Error::NoSpaceLeft);
}

} // namespace
} // namespace qm
