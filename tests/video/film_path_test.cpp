// Film names from data become paths only inside the game's avi/video folder.
#include "video/film_path.h"

#include "fixtures/film_writer.h"
#include "loaders/hostile_names.h"
#include "loaders/recording_io.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace qm::video {
namespace {

// Resolves film names against folders on disk and checks both the path returned and the files
// touched on the way. Each test gets a fresh film folder from the fixture writer and a recording
// io, which is handed to resolvePath and filmBase so that their file accesses can be inspected
// afterwards. resolvePath finds a film below a base folder, and filmBase chooses that base from
// the game folder and the project's settings.
class FilmPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        Result<fixtures::FilmFolder> written = fixtures::writeFilmFolder(root.path());
        // A fatal failure here keeps the test body from running, so folder is filled whenever a
        // test uses it.
        ASSERT_TRUE(written.ok());
        folder = std::move(written).value();
    }

    bool sentinelTouched() const
    {
        return std::any_of(io.touched.begin(), io.touched.end(),
                           [](const std::string& path) { return path.ends_with("sentinel.avi"); });
    }

    testing::TempDir root;
    fixtures::FilmFolder folder;
    testing::RecordingIo io;
};

TEST_F(FilmPaths, CapitalsOnDiskAreFoundForTheNameInLowerCase)
{
    testing::TempDir game;
    ASSERT_TRUE(files::makePath(game.path() + "/avi/VIDEO").ok());
    ASSERT_TRUE(fixtures::writeFilm(game.path() + "/avi/VIDEO/INTRO.AVI", {.seconds = 1}).ok());
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(resolvePath(io, game.path(), "intro.avi"), game.path() + "/avi/VIDEO/INTRO.AVI");
    EXPECT_EQ(resolvePath(io, game.path(), "missing.avi"), std::nullopt);
    EXPECT_EQ(resolvePath(io, root.path() + "/nothing", "intro.avi"), std::nullopt);
}

TEST_F(FilmPaths, NamesThatLeaveTheFilmFolderResolveToNone)
{
    // A film that resolves and a sentinel that exists come first; otherwise the refusals below
    // could be due to missing files.
    ASSERT_TRUE(resolvePath(io, folder.base, fixtures::kInsideFilm).has_value());
    ASSERT_TRUE(files::exists(nullptr, folder.sentinel));
    // Drops what the successful lookup recorded, so the checks at the end concern the refused
    // names alone.
    io.clear();
    const std::string_view names[] = {
        "../x", "/abs.avi", "concat:a.avi|b.avi", "http://h/x.avi", "../sentinel.avi", fixtures::kLinkOut,
        "video/../../sentinel.avi", "",
    };
    for (const std::string_view name : names) EXPECT_EQ(resolvePath(io, folder.base, name), std::nullopt) << name;
    for (const std::string_view name : testing::kHostileNames)
        EXPECT_EQ(resolvePath(io, folder.base, name), std::nullopt) << name;
    EXPECT_TRUE(io.opened.empty());
    // The link was looked through, never opened; nothing else reached the sentinel.
    EXPECT_FALSE(std::any_of(io.opened.begin(), io.opened.end(),
                             [](const std::string& path) { return path.ends_with("sentinel.avi"); }));
    EXPECT_FALSE(sentinelTouched());
}

TEST_F(FilmPaths, APathMustFitSixHundredBytesWithItsZero)
{
    // A base deep enough that the film's path is exactly 599 bytes, then 600.
    const std::string suffix = "/avi/video/x.avi";
    // The depth is built from names of 50 letters because common file systems limit one name to
    // 255 bytes. Each round adds 51 bytes and the loop ends with 539 or more in all, counting the
    // 16 of the suffix.
    std::string base = root.path() + "/deep";
    while (base.size() + suffix.size() < 599 - 60) base += "/" + std::string(50, 'd');
    // One byte goes to the slash and the rest to the letters. From a total of 560, for instance,
    // 38 letters and the slash add the missing 39.
    base += "/" + std::string(599 - suffix.size() - base.size() - 1, 'e');
    ASSERT_EQ(base.size() + suffix.size(), 599u);
    ASSERT_TRUE(files::makePath(base + "/avi/video").ok());
    ASSERT_TRUE(fixtures::writeFilm(base + suffix, {.seconds = 1}).ok());
    EXPECT_EQ(resolvePath(io, base, "x.avi"), base + suffix);

    // One more letter makes the path 600 bytes, which leaves no room for the closing zero. The
    // film is written there all the same, so the length is the reason for the refusal.
    const std::string longer = base + "f";
    ASSERT_TRUE(files::makePath(longer + "/avi/video").ok());
    ASSERT_TRUE(fixtures::writeFilm(longer + suffix, {.seconds = 1}).ok());
    EXPECT_EQ(resolvePath(io, longer, "x.avi"), std::nullopt);
}

TEST_F(FilmPaths, AProjectFindsItsFilmsUnderAUsableGameFolderOnly)
{
    testing::TempDir projects;
    // The dat folder inside is what lets "classic" count as a game folder.
    ASSERT_TRUE(files::makePath(projects.path() + "/classic/dat").ok());
    const std::string packagePath = projects.path() + "/pack.qmp";
    // A game named by the manifest comes back as a resolved path, so the expected value is
    // resolved too, in case the temporary folder lies behind a link.
    const std::string classic = std::filesystem::canonical(projects.path() + "/classic").string();
    // Without a project the game folder is taken as it is, and classicGame is returned unchanged
    // too. A relative manifestGame is looked up from the project's folder, or from the folder
    // holding the package file, while an absolute one needs no project path. A project without a
    // usable game gets none and does not fall back to "game".
    const struct {
        FilmBaseSources sources;
        std::optional<std::string> base;
    } cases[] = {
        {{.gameFolder = "game"}, "game"},
        {{.gameFolder = "game", .project = true, .classicGame = "classic"}, "classic"},
        {{.gameFolder = "game", .project = true, .manifestGame = "classic", .projectPath = projects.path()},
         classic},
        {{.gameFolder = "game", .project = true, .manifestGame = "classic", .projectPath = packagePath},
         classic},
        {{.gameFolder = "game", .project = true, .manifestGame = classic}, classic},
        {{.gameFolder = "game", .project = true, .manifestGame = "nowhere", .projectPath = projects.path()},
         std::nullopt},
        {{.gameFolder = "game", .project = true, .manifestGame = "..", .projectPath = projects.path()}, std::nullopt},
        {{.gameFolder = "game", .project = true}, std::nullopt},
    };
    for (const auto& row : cases) EXPECT_EQ(filmBase(io, row.sources), row.base) << row.sources.manifestGame;
}

} // namespace
} // namespace qm::video
