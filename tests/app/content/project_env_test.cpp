// The start-up's content step with the real game-environment loader: the
// sample project over the sample game, a classic game whose "dat" is
// written in capitals, and a manifest whose game lacks "dat".
#include "app/content/game_folder.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/game_env_loader.h"
#include "fixtures/project_writer.h"
#include "fixtures/sample_game.h"
#include "fixtures/sample_project.h"
#include "loaders/recording_io.h"
#include "platform/log.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm::app {
namespace {

// Runs the content step with the real loader, which fills env_ and rules_ from the project's
// sources, while a recording I/O layer counts the folders that are open. Each case lays out a game
// and a project or package in a temporary directory, opens it and then checks the returned
// folders, the loaded modules and the captured log. Message boxes are switched off, so failures
// are read from the log. The returned folders own the open handles, so a count of zero is expected
// only once they are gone or the open has failed.
class ProjectEnvStart : public ::testing::Test {
protected:
    Result<ContentFolders> open(const std::string& gamePath)
    {
        return openGameFolder({io_, rules_, gamePath, "", settings_.path(), false, &loader_});
    }

    testing::ScopedEnv game_{"QUILLMOOR_GAME", nullptr};
    testing::TempDir dir_;
    testing::TempDir settings_;
    testing::RecordingIo io_;
    core::GameEnv env_;
    rules::RulesState rules_;
    // Built from env_ and rules_, so it stays below them: members are constructed in the order of
    // their declaration and destroyed in reverse.
    core::ProjectGameEnvLoader loader_{env_, rules_};
};

TEST_F(ProjectEnvStart, TheSampleProjectPlaysOverTheSampleGame)
{
    // The sample game brings its project along as a subfolder, and the project's manifest finds
    // the game as "..".
    ASSERT_TRUE(testing::copySampleGame(dir_.path()).ok());
    const log::Capture capture;
    const Result<ContentFolders> folders = open(dir_.file("project"));
    ASSERT_TRUE(folders.ok()) << errorName(folders.error()) << "\n" << capture.text();
    EXPECT_TRUE(folders->dat.isOpen());
    EXPECT_EQ(folders->summary.format, ProjectFormat::Qms);
    EXPECT_TRUE(rules_.projectRules());
    // Stops the test here, as the module checks below would mean nothing without a loaded set.
    ASSERT_TRUE(env_.modules.loaded);
    EXPECT_EQ(env_.modules.modules.size(), fixtures::sampleProjectFiles().size());
    EXPECT_EQ(env_.project.manifest.language, "ru");
    // The environment holds the same handle as the returned folders and not a second opening of
    // "dat", so it is usable only while those folders live.
    EXPECT_EQ(env_.project.dat.value, folders->dat.handle().value);
    // Sources are read in path order: the pit (under battles/) loads the den
    // first, and the den's start moves on to the pit's own start, the town.
    EXPECT_EQ(env_.starts, (std::vector<core::BattleStart>{{"den", "town"}, {"pit", "town"}}));
    // The town's two pieces are one block holding both pieces' items.
    const std::optional<core::BlockRef> town = modules::findBlock(env_.modules, {"level"}, "town");
    ASSERT_TRUE(town.has_value());
    EXPECT_EQ(town->block->assignments.size(), 2u);
    EXPECT_EQ(town->block->children.size(), 3u);
    // A source that does not parse gives a warning and not an error, so a successful open alone
    // would not show that all sources were understood.
    for (const std::string& line : capture.lines()) EXPECT_FALSE(line.starts_with("warning")) << line;

    // The catalogue then gives every entity an id and the texts in Windows-1251.
    core::Catalogue catalogue;
    ASSERT_TRUE(catalogue.build(env_.modules, env_.project.manifest.language, rules_).ok());
    EXPECT_EQ(catalogue.idByName("items::key"), 1000005u);
    // Asserted, because the text lookup below dereferences this id.
    ASSERT_TRUE(catalogue.idByName("heroes::anna").has_value());
    EXPECT_EQ(catalogue.entries().size(), 5u); // anna, boris, key, knife, the pit wolf's cw_fang
    const core::CatalogueTexts& texts = catalogue.texts();
    EXPECT_EQ(texts.language, 5);
    // The expected texts are spelled as bytes, so the comparison does not depend on the encoding
    // of this source file.
    EXPECT_EQ(texts.getOr(*catalogue.idByName("heroes::anna"), ""), "\xC0\xED\xED\xE0");
    EXPECT_EQ(texts.getOr(4, ""), "\xC8\xF1\xEF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xFC");
    EXPECT_EQ(texts.getOr(304, ""), "\xC2\xFB\xF5\xEE\xE4");
    EXPECT_EQ(core::textMap::getOr(&texts.itemDescriptions, 1000005, ""), "\xD1\xF2\xE0\xF0\xFB\xE9 \xEA\xEB\xFE\xF7");
    // Copied into a vector so that the order itself can be compared: boris comes before anna,
    // which is neither alphabetical nor the order by chance of a set.
    const std::vector<std::string_view> order(catalogue.partyOrder().begin(), catalogue.partyOrder().end());
    EXPECT_EQ(order, (std::vector<std::string_view>{"heroes::boris", "heroes::anna"}));
}

TEST_F(ProjectEnvStart, EveryFolderTheRunKeepsIsOpenedAndClosedThroughItsIo)
{
    ASSERT_TRUE(testing::copySampleGame(dir_.path()).ok());
    // The assets and mods folders are optional, so they are created here to have each kind of
    // folder opened and counted.
    ASSERT_TRUE(files::makePath(dir_.file("project/src/assets")).ok());
    ASSERT_TRUE(files::makePath(dir_.file("project/mods")).ok());
    const testing::ScopedEnv userMods("QUILLMOOR_MODS", nullptr);
    {
        // The inner block ends the life of the folders, so that the count after it shows whether
        // their destruction closed them all.
        Result<ContentFolders> folders = open(dir_.file("project"));
        ASSERT_TRUE(folders.ok()) << errorName(folders.error());
        // Takes the same io_ as the open; with another one the "mods" folder would be missing from
        // the count.
        openOverrideFolders(io_, *folders, std::nullopt);
        ASSERT_NE(folders->project, nullptr);
        EXPECT_TRUE(folders->project->srcFolder.has_value());
        EXPECT_TRUE(folders->project->assetsFolder.has_value());
        EXPECT_TRUE(folders->modsGame.has_value());
        // The content folder, "dat", "src", "src/assets" and "mods".
        EXPECT_EQ(io_.openFolders, 5);
        // The game's path ".." is in the list too, since the loader has to go through it to reach
        // "dat".
        for (const std::string& path : {dir_.file("project"), std::string("src"), std::string("src/assets"),
                                        std::string(".."), std::string("mods")})
            EXPECT_NE(std::find(io_.touched.begin(), io_.touched.end(), path), io_.touched.end()) << path;
    }
    EXPECT_EQ(io_.openFolders, 0);
}

TEST_F(ProjectEnvStart, ADatFolderInCapitalsPlaysClassicAndUnderAProject)
{
    // Only the capitals exist, so on a file system that tells case apart the lookup of "dat" has
    // to ignore it.
    ASSERT_TRUE(files::makePath(dir_.file("game/DAT")).ok());
    {
        const Result<ContentFolders> classic = open(dir_.file("game"));
        ASSERT_TRUE(classic.ok()) << errorName(classic.error());
        EXPECT_EQ(classic->summary.format, ProjectFormat::Classic);
    }
    std::vector<fixtures::PackageFile> files = fixtures::sampleProjectFiles();
    ASSERT_TRUE(fixtures::writeProjectFolder(dir_.file("game/project"), fixtures::sampleProjectManifest(), files).ok());
    // The project reaches the same DAT folder through "..", which takes the loader's lookup and
    // not the classic one tested above.
    const Result<ContentFolders> project = open(dir_.file("game/project"));
    ASSERT_TRUE(project.ok()) << errorName(project.error());
    EXPECT_EQ(project->summary.format, ProjectFormat::Qms);
}

TEST_F(ProjectEnvStart, AManifestGameWithoutDatFailsAfterTheMissingGameMessage)
{
    // The game folder exists but stays empty, so the manifest's path resolves and only "dat" is
    // missing.
    ASSERT_TRUE(files::makePath(dir_.file("game")).ok());
    std::vector<fixtures::PackageFile> files = fixtures::sampleProjectFiles();
    ASSERT_TRUE(fixtures::writeProjectFolder(dir_.file("game/project"), fixtures::sampleProjectManifest(), files).ok());
    const log::Capture capture;
    const Result<ContentFolders> folders = open(dir_.file("game/project"));
    EXPECT_EQ(folders.error(), Error::NoGame);
    // The project's own folders were opened before the game was found missing; the failure has to
    // close them again.
    EXPECT_EQ(io_.openFolders, 0);
    EXPECT_FALSE(env_.modules.loaded);
    const std::vector<std::string> lines = capture.lines();
    ASSERT_FALSE(lines.empty());
    // Only the last line is checked for the error, so lines logged earlier do not matter.
    EXPECT_TRUE(lines.back().starts_with("error: ")) << lines.back();
    EXPECT_NE(lines.back().find("which is not in \"..\""), std::string::npos) << lines.back();
}

// A folder's engine version is tested before any source is read; a
// package's only once its sources and game environment have loaded, so the
// rules' warning about a source that does not parse comes first.
TEST_F(ProjectEnvStart, APackageForANewerEngineIsRefusedAfterItsSourcesWarn)
{
    ASSERT_TRUE(testing::copySampleGame(dir_.path()).ok());
    std::vector<fixtures::PackageFile> files = fixtures::sampleProjectFiles();
    // An unclosed parameter list: the rules report it and carry on, which leaves a visible trace
    // that the sources were read.
    files.push_back(fixtures::packageFile("src/broken.qms", "fn broken( {\n"));
    struct Case {
        std::string path;
        bool loaded;  // the sources and the game environment, with the rules' warning
    };
    const Case cases[] = {{dir_.file("mods/newer.qmp"), true}, {dir_.file("newer"), false}};
    // The game key differs because the starting points differ. For mods/newer.qmp the content
    // folder is the one above "mods", so "." is the sample game; the project folder "newer" has to
    // go up with "..".
    ASSERT_TRUE(fixtures::writeProjectPackage(cases[0].path, fixtures::manifestText({"qms", "0.2", "newer", "", "."}),
                                              files)
                    .ok());
    ASSERT_TRUE(fixtures::writeProjectFolder(cases[1].path, fixtures::manifestText({"qms", "0.2", "newer", "", ".."}),
                                             files)
                    .ok());
    for (const Case& c : cases) {
        // The environment is shared by both rows. Without the reset the folder row would still see
        // the modules loaded by the package row.
        env_.modules = {};
        const log::Capture capture;
        EXPECT_EQ(open(c.path).error(), Error::EngineTooNew) << c.path;
        EXPECT_EQ(io_.openFolders, 0) << c.path;
        EXPECT_EQ(env_.modules.loaded, c.loaded) << c.path;
        const std::vector<std::string> lines = capture.lines();
        ASSERT_FALSE(lines.empty()) << c.path;
        EXPECT_TRUE(lines.back().starts_with("error: ")) << lines.back();
        EXPECT_NE(lines.back().find("needs Quillmoor 0.2 or newer"), std::string::npos) << lines.back();
        std::vector<std::string> warnings;
        for (const std::string& line : lines)
            if (line.starts_with("warning: ")) warnings.push_back(line);
        // The package logs one warning ahead of its error; the folder logs none, as its sources
        // were never read.
        ASSERT_EQ(warnings.size(), c.loaded ? 1u : 0u) << c.path << "\n" << capture.text();
        if (c.loaded) {
            EXPECT_TRUE(warnings[0].starts_with("warning: rules broken.qms:1: ")) << warnings[0];
        }
    }
}

} // namespace
} // namespace qm::app
