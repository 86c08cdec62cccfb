// Names that come from data (level names, engine paths from scripts and
// saves, links inside a mounted folder) never reach a file outside the
// folder they were looked up in.
#include "loaders/store/archive.h"
#include "loaders/store/asset_store.h"
#include "loaders/store/safe_path.h"
#include "loaders/recording_io.h"
#include "loaders/store_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace qm {
namespace {

using fixtures::archiveFile;
using fixtures::ArchiveFile;
using testing::asTextOr;
using testing::StoreFolder;

// Every path the store handed to the file system stays beneath its folder.
void expectOnlySafePaths(const testing::RecordingIo& io)
{
    // An empty path is let through because it names the mount's folder itself and so cannot lead
    // outside it.
    for (const std::string& path : io.touched)
        EXPECT_TRUE(path.empty() || isSafePath(path)) << "touched \"" << path << '"';
}

TEST(Confinement, LevelNamesThatClimbOutAreNotFound)
{
    StoreFolder game;
    // Escape targets that exist, one and two folders above the data folder,
    // holding the entries the climbing level names would ask for.
    const ArchiveFile bait[] = {archiveFile("...wm", "escaped"), archiveFile("..\\..\\x.wm", "escaped"),
                                archiveFile("background\\...bkg", "escaped")};
    // With ".." as the level name, the files asked for would be "../other.dat" and "../sprite.dat"
    // with entries "...wm" and "background\...bkg". Because such files and entries exist, a
    // NotFound below cannot come from a missing target.
    game.archive("other.dat", bait);
    game.archive("game/sprite.dat", bait);
    game.archive("game/other.dat", bait);
    // The legitimate level, which shows that refusing bad names does not break good ones.
    game.archive("game/dat/L01/other.dat", std::vector<ArchiveFile>{archiveFile("L01.wm", "inside")});

    testing::RecordingIo io;
    AssetStore store(io);
    store.addMount(Mount::archives(game.dir("game/dat")));
    const char* paths[] = {
        "levels/../walk.wm",
        "levels/..\\..\\x/walk.wm",
        "levels/../background.bkg",
        "levels/./walk.wm",
        "levels/C:/walk.wm",
    };
    for (const char* path : paths) EXPECT_EQ(store.readFile(path).error(), Error::NotFound) << path;
    // Has to be checked before the good read below, which does touch the disk. Empty means the
    // names were refused on their text alone.
    EXPECT_TRUE(io.touched.empty());
    EXPECT_EQ(asTextOr(store.readFile("levels/L01/walk.wm")), "inside");
    expectOnlySafePaths(io);
}

TEST(Confinement, ArchiveOpenRefusesClimbingPathsWithoutTouchingTheDisk)
{
    StoreFolder game;
    // A real archive one folder above "dat", so opening "../other.dat" would succeed if the path
    // were followed.
    game.archive("other.dat", std::vector<ArchiveFile>{archiveFile("a", "b")});
    game.folder("dat");
    testing::RecordingIo io;
    // Covers both slash styles, a climb hidden behind a normal folder, an absolute path and a
    // drive letter. NotFound, not FileNotFound, marks a refusal made before any lookup.
    for (const char* path : {"../other.dat", "..\\other.dat", "L01/../../other.dat", "/etc/passwd", "C:other.dat"})
        EXPECT_EQ(Archive::open(io, game.dir("dat"), path).error(), Error::NotFound) << path;
    // Packages follow the same rule, and an empty path part is refused too.
    for (const char* path : {"../x.qmp", "a//b.qmp"})
        EXPECT_EQ(Package::open(io, game.dir("dat"), path).error(), Error::NotFound) << path;
    EXPECT_TRUE(io.touched.empty());
}

TEST(Confinement, FolderMountsRefuseClimbingPaths)
{
    StoreFolder game;
    game.text("secret.txt", "secret");
    game.text("project/assets/ok.txt", "ok");
    testing::RecordingIo io;
    AssetStore store(io);
    store.addMount(Mount::directory({.dir = game.dir("project/assets")}));
    // The same folder under a prefix: "a/../../secret.txt" leaves "../../secret.txt" once the
    // prefix is removed, which would reach the secret. The remainder therefore has to be checked,
    // not just the full path. Likewise "a//ok.txt" leaves "/ok.txt", an absolute path.
    store.addMount(Mount::directory({.prefix = "a/", .dir = game.dir("project/assets")}));
    const char* paths[] = {
        "../../secret.txt", "..\\..\\secret.txt", "ok.txt/../../../secret.txt", "a/../../secret.txt",
        "/etc/passwd",      "a//ok.txt",          "./ok.txt",
    };
    // "./ok.txt" stays inside the folder and names a real file, yet it is refused as well: dot
    // parts are not normalised.
    for (const char* path : paths) EXPECT_EQ(store.readFile(path).error(), Error::NotFound) << path;
    EXPECT_EQ(asTextOr(store.readFile("OK.txt")), "ok");
    EXPECT_EQ(asTextOr(store.readFile("a/ok.txt")), "ok");
    // The good reads have touched the disk by now, so the recorded paths are checked one by one
    // instead of expecting none.
    expectOnlySafePaths(io);
}

TEST(Confinement, LinksAreFollowedOnlyWhileTheyStayBeneathTheMount)
{
    StoreFolder game;
    game.text("secret.txt", "secret");
    game.text("outside/inner.txt", "outside");
    game.text("assets/real/file.txt", "inside");
    // A relative target counts from the folder holding the link, so this one leaves "assets" and
    // points at the secret beside it.
    ASSERT_EQ(::symlink("../secret.txt", game.file("assets/up.txt").c_str()), 0);
    ASSERT_EQ(::symlink(game.file("secret.txt").c_str(), game.file("assets/absolute.txt").c_str()), 0);
    // A link to a folder, so the escape happens in the middle of "linked/inner.txt" and not at its
    // last part.
    ASSERT_EQ(::symlink("../outside", game.file("assets/linked").c_str()), 0);
    ASSERT_EQ(::symlink("real/file.txt", game.file("assets/alias.txt").c_str()), 0);
    // An absolute target that ends inside the mount. It must keep working, so the decision depends
    // on where the link leads and not on how it is written.
    ASSERT_EQ(::symlink(game.file("assets/real").c_str(), game.file("assets/absolute_inside").c_str()), 0);

    AssetStore store(systemIo());
    store.addMount(Mount::directory({.dir = game.dir("assets")}));
    // A null text means the path must be refused. The last row goes through no link and checks
    // that ordinary lookups still ignore case.
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"up.txt", nullptr},
        {"absolute.txt", nullptr},
        {"linked/inner.txt", nullptr},
        {"alias.txt", "inside"},
        {"absolute_inside/file.txt", "inside"},
        {"REAL/File.txt", "inside"},
    };
    for (const auto& c : cases) {
        const Result<std::vector<uint8_t>> bytes = store.readFile(c.path);
        if (c.text == nullptr) {
            // A successful read becomes None, which differs from NotFound and fails the check, so
            // error() is not asked of a result that holds bytes.
            EXPECT_EQ(bytes.ok() ? Error::None : bytes.error(), Error::NotFound) << c.path;
        } else {
            EXPECT_EQ(asTextOr(bytes), c.text) << c.path;
        }
    }
}

} // namespace
} // namespace qm
