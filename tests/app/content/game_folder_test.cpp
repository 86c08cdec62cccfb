// The content step of the start-up: what is played (classic game, project
// folder or package), what the game-environment loader is handed, and the one
// message a failure shows.
#include "app/content/game_folder.h"

#include "fixtures/bytes.h"
#include "fixtures/project_writer.h"
#include "fixtures/sample_game.h"
#include "loaders/store/io.h"
#include "platform/log.h"
#include "platform/sdl/message_box.h"
#include "platform/text.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

#include <string>
#include <vector>

namespace qm::app {
namespace {

using fixtures::packageFile;
using fixtures::PackageFile;

// Stands in for the real message box so that the cases can read what a failure would have shown.
// The fixture installs the hook, a case writes a game folder or a package into a temporary
// directory and opens it, then checks the returned folders or error, the texts collected here and
// what the loader double was handed. The hook is a static function with no object to hold state,
// so the list is static too and outlives a test: it has to be cleared before each use.
struct FolderBoxLog {
    static inline std::vector<std::string> texts;
    // Only the text is kept. The kind and the title are dropped, so the cases cannot tell one kind
    // of box from another.
    static bool hook(platform::MessageBoxKind, std::string_view, std::string_view text)
    {
        texts.emplace_back(text);
        return true;
    }
};

// Records what it is handed and answers a dat folder or an error.
class LoaderDouble final : public core::GameEnvLoader {
public:
    // Opened relative to the working folder once the request is recorded. Cases that expect
    // success point it at an existing folder; those that expect an error before or from the loader
    // may leave it empty.
    std::string datPath;
    // Any value but None is returned in place of an opened folder.
    Error answer = Error::None;

    int calls = 0;
    std::string manifestText;
    std::string manifestTitle;
    // Load appends to these two lists and does not clear them, so a double used for two opens
    // holds the sources of both. The same index in both lists is the same source.
    std::vector<std::string> sourcePaths;
    std::vector<std::string> sourceContents;
    bool hadPackage = false;
    bool hadSrc = false;
    bool hadAssets = false;
    // Stays nullopt when the request names no folder, which is not the same as an empty name: a
    // set but empty QUILLMOOR_GAME arrives as "".
    std::optional<std::string> classicGameFolder;

    // The request is copied into members of the double, so a case can check it after the open has
    // returned and the request is gone.
    Result<OwnedDir> load(const core::GameEnvRequest& request) override
    {
        ++calls;
        manifestText = request.manifestText;
        manifestTitle = request.manifest.title;
        for (const core::ProjectSource& source : request.sources) {
            sourcePaths.push_back(source.path);
            sourceContents.push_back(source.contents);
        }
        hadPackage = request.package != nullptr;
        hadSrc = request.srcFolder.has_value();
        hadAssets = request.assetsFolder.has_value();
        // A request without a folder leaves the value of an earlier call in place.
        if (request.classicGameFolder) classicGameFolder = std::string(*request.classicGameFolder);
        // Tested after the recording, so a case can check what was handed over even when the load
        // fails.
        if (answer != Error::None) return answer;
        return openOwnedDir(request.io, workingFolder(), datPath);
    }
};

class ContentStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is global to the process, so the earlier one is kept and put back in TearDown;
        // otherwise later suites would write into this log.
        previous_ = platform::setMessageBoxHook(&FolderBoxLog::hook);
        FolderBoxLog::texts.clear();
    }
    void TearDown() override { platform::setMessageBoxHook(previous_); }

    // The defaults give a run with no package setting and no loader. The literal true is the
    // switch for message boxes, which ARunWithArgumentsGetsTheLineButNoBox turns off by building
    // its own request.
    Result<ContentFolders> open(const std::string& gamePath, std::string_view package = "",
                                core::GameEnvLoader* loader = nullptr)
    {
        return openGameFolder({systemIo(), rules_, gamePath, package, settings_.path(), true, loader});
    }

    // ASSERT_TRUE needs a function that returns void, and its failure leaves only this helper: the
    // calling test is marked as failed but goes on.
    void makeDat(const std::string& folder) { ASSERT_TRUE(files::makePath(folder + "/dat").ok()); }

    // A QUILLMOOR_GAME set on the machine would win over the folders that the cases pass in.
    testing::ScopedEnv game_{"QUILLMOOR_GAME", nullptr};
    // Several cases look for English message text, so the language cannot be left to the machine.
    testing::ScopedEnv language_{"LANGUAGE", "en"};
    testing::ScopedEnv all_{"LC_ALL", nullptr};
    testing::TempDir dir_;
    // Kept apart from dir_, so that a file written here can only be found by the lookup in the
    // settings folder.
    testing::TempDir settings_;
    // Shared by all opens of one test: tunables read by one open are still there at the next
    // unless the case clears them.
    rules::RulesState rules_;

private:
    platform::MessageBoxHook previous_ = nullptr;
};

// A folder with no manifest, with no format key or with format classic is a classic game in each
// case, so only the presence of "dat" decides between success and FileNotFound.
TEST_F(ContentStep, ClassicGameFoldersNeedTheirDatFolder)
{
    struct Case {
        std::optional<std::string> manifest;
        bool dat;
    };
    const Case cases[] = {
        {std::nullopt, true},
        {"format = classic\n", true},
        {"title = No format\n", true},
        {"title = No format\n", false},
        {"format = classic\n", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets a folder of its own, or the "dat" of an earlier row would still be there
        // for the rows that must lack it.
        const std::string game = dir_.file("game" + std::to_string(n++));
        ASSERT_TRUE(fixtures::writeProjectFolder(game, c.manifest, {}).ok());
        if (c.dat) makeDat(game);
        // SetUp runs once for the test and not once for each row, so the loop clears the texts
        // itself.
        FolderBoxLog::texts.clear();
        LoaderDouble loader;
        const Result<ContentFolders> folders = open(game, "", &loader);
        // A loader is offered even though it must stay unused: a classic game opens its own "dat"
        // directly.
        EXPECT_EQ(loader.calls, 0);
        if (c.dat) {
            ASSERT_TRUE(folders.ok()) << game;
            EXPECT_TRUE(folders->dat.isOpen());
            EXPECT_EQ(folders->summary.format, ProjectFormat::Classic);
            EXPECT_EQ(folders->project, nullptr);
            EXPECT_TRUE(FolderBoxLog::texts.empty());
        } else {
            EXPECT_EQ(folders.error(), Error::FileNotFound) << game;
            // Comparing the whole list checks the wording and also that exactly one box was shown.
            EXPECT_EQ(FolderBoxLog::texts, std::vector<std::string>{classicGameMissingText(game)});
        }
    }
}

// The version gate reads the manifest whole, once: a key past the first
// 4,096 bytes counts, and a manifest longer than a project's may be is refused.
TEST_F(ContentStep, TheWholeManifestOfAFolderIsSummarised)
{
    const std::string newer = dir_.file("newer");
    const std::string padding(4096, '#');
    // The padding and its line break take 4,097 bytes, so the engine key starts at offset 4097.
    // With the two 13-byte key lines and the 870 bytes behind them the manifest is 4,993 bytes
    // long, and a reader that stopped at 4,096 would see neither key.
    ASSERT_TRUE(fixtures::writeProjectFolder(newer, padding + "\nengine = 0.2\nformat = qms\n" + std::string(870, '#'), {}).ok());
    makeDat(newer);
    LoaderDouble loader;
    EXPECT_EQ(open(newer, "", &loader).error(), Error::EngineTooNew);
    // A folder's version gate comes before the loader, so a project for a newer engine has no
    // effect on the game environment.
    EXPECT_EQ(loader.calls, 0);
    ASSERT_EQ(FolderBoxLog::texts.size(), 1u);
    EXPECT_NE(FolderBoxLog::texts[0].find("needs Quillmoor 0.2 or newer"), std::string::npos);

    const std::string late = dir_.file("late");
    // A project folder needs a "src" to get as far as the loader, so this one has a source, unlike
    // the refused one above.
    const PackageFile sources[] = {packageFile("src/a.qms", "a")};
    ASSERT_TRUE(fixtures::writeProjectFolder(late, padding + "\nformat = qms\n", sources).ok());
    makeDat(dir_.file("classic"));
    loader.datPath = dir_.file("classic/dat");
    const Result<ContentFolders> folders = open(late, "", &loader);
    ASSERT_TRUE(folders.ok()) << errorName(folders.error());
    EXPECT_EQ(folders->summary.format, ProjectFormat::Qms);
    // The loader gets the text unshortened, padding included, and not just the keys that the
    // summary picked out.
    EXPECT_EQ(loader.manifestText, padding + "\nformat = qms\n");

    const std::string huge = dir_.file("huge");
    // One byte over the limit, the smallest manifest that must be refused.
    ASSERT_TRUE(fixtures::writeProjectFolder(huge, std::string(manifest::kReadLimit + 1, '#'), {}).ok());
    // With "dat" in place the folder would open as a classic game if the manifest were ignored, so
    // the error can only come from its length.
    makeDat(huge);
    EXPECT_EQ(open(huge).error(), Error::StreamTooLong);
}

// A FIFO would block a plain open for ever: the start-up ends with an error
// that names what is wrong instead.
TEST_F(ContentStep, AFifoInPlaceOfTheManifestOrTheDatFolderIsRefused)
{
    const std::string manifestFifo = dir_.file("manifest");
    makeDat(manifestFifo);
    // Nothing opens the other end, so a plain blocking open would hang the test here instead of
    // failing it. The "dat" folder exists, which leaves the manifest as the only cause of the
    // error.
    ASSERT_EQ(::mkfifo((manifestFifo + "/quillmoor.mod").c_str(), 0600), 0);
    EXPECT_EQ(open(manifestFifo).error(), Error::NotAFile);

    const std::string datFifo = dir_.file("dat");
    ASSERT_TRUE(files::makePath(datFifo).ok());
    ASSERT_EQ(::mkfifo((datFifo + "/dat").c_str(), 0600), 0);
    // The same trick one step later: there is no manifest to stop at, and the FIFO is met where a
    // folder is expected, hence NotDir and not NotAFile.
    EXPECT_EQ(open(datFifo).error(), Error::NotDir);
}

TEST_F(ContentStep, NewerEnginesAreRefusedWithTheirBox)
{
    struct Case {
        std::string_view engine;
        bool accepted;
    };
    // 0.1 is the last version accepted and 0.2 the first refused, so these rows, and the other
    // cases that use 0.2 as too new, have to move when the engine's own version goes up.
    const Case cases[] = {{"0.0", true}, {"0.1", true}, {"0.2", false}, {"1.0", false}};
    for (const Case& c : cases) {
        const std::string game = dir_.file(text::cat("game", c.engine));
        ASSERT_TRUE(fixtures::writeProjectFolder(game, fixtures::manifestText({.engine = c.engine}), {}).ok());
        makeDat(game);
        FolderBoxLog::texts.clear();
        // No loader is passed, and the accepted rows still succeed: a qms project would end with
        // NoProject here.
        const Result<ContentFolders> folders = open(game);
        if (c.accepted) {
            EXPECT_TRUE(folders.ok()) << c.engine;
            EXPECT_TRUE(FolderBoxLog::texts.empty());
            continue;
        }
        EXPECT_EQ(folders.error(), Error::EngineTooNew) << c.engine;
        // Stops the test when there is no box, since the next line reads the first text.
        ASSERT_EQ(FolderBoxLog::texts.size(), 1u);
        EXPECT_NE(FolderBoxLog::texts[0].find(text::cat("needs Quillmoor ", c.engine, " or newer")), std::string::npos);
    }
}

TEST_F(ContentStep, AProjectFoldersSourcesInByteOrderWithoutAssetsOrLinks)
{
    const std::string project = dir_.file("project");
    // Each file that is absent from the expected list stands for one rule: the extension is
    // matched by case, "assets" is left out only directly under "src" (src/a/assets is read),
    // other extensions are ignored, and nothing outside "src" counts.
    const PackageFile files[] = {
        packageFile("src/a.qms", "module a;"),
        packageFile("src/B.qms", "module B;"),
        packageFile("src/A.QMS", "not a source"),
        packageFile("src/assets/x.qms", "an asset"),
        packageFile("src/a/assets/y.qms", "module y;"),
        packageFile("src/sub/c.qms", "module c;"),
        packageFile("src/sub/notes.txt", "text"),
        packageFile("elsewhere/l.qms", "linked"),
    };
    const std::string manifest = fixtures::manifestText({.format = "qms", .title = "Tale"});
    ASSERT_TRUE(fixtures::writeProjectFolder(project, manifest, files).ok());
    // Both links lead to a valid .qms file, one directly and one through a linked folder, so they
    // would show up in the list if links were followed.
    ASSERT_EQ(::symlink((project + "/elsewhere/l.qms").c_str(), (project + "/src/link.qms").c_str()), 0);
    ASSERT_EQ(::symlink((project + "/elsewhere").c_str(), (project + "/src/linked").c_str()), 0);
    makeDat(dir_.file("classic"));
    LoaderDouble loader;
    loader.datPath = dir_.file("classic/dat");

    const Result<ContentFolders> folders = open(project, "", &loader);
    ASSERT_TRUE(folders.ok()) << errorName(folders.error());
    EXPECT_EQ(loader.calls, 1);
    // Plain byte order puts capitals first, 'B' (0x42) before 'a' (0x61), and a.qms before
    // a/assets/y.qms because '.' (0x2E) sorts below '/' (0x2F). Paths are relative to "src".
    EXPECT_EQ(loader.sourcePaths, (std::vector<std::string>{"B.qms", "a.qms", "a/assets/y.qms", "sub/c.qms"}));
    EXPECT_EQ(loader.sourceContents, (std::vector<std::string>{"module B;", "module a;", "module y;", "module c;"}));
    EXPECT_EQ(loader.manifestText, manifest);
    EXPECT_EQ(loader.manifestTitle, "Tale");
    EXPECT_FALSE(loader.hadPackage);
    EXPECT_TRUE(loader.hadSrc);
    EXPECT_TRUE(loader.hadAssets);
    // The opened folder is itself the project and QUILLMOOR_GAME is unset, so there is no classic
    // folder to pass on; the loader is left with the manifest.
    EXPECT_FALSE(loader.classicGameFolder.has_value());
    EXPECT_TRUE(folders->dat.isOpen());
    EXPECT_EQ(folders->summary.format, ProjectFormat::Qms);
    ASSERT_NE(folders->project, nullptr);
    EXPECT_EQ(folders->project->sources.size(), 4u);
}

TEST_F(ContentStep, AProjectFolderWithoutSrcIsMissingItsGame)
{
    const std::string project = dir_.file("Tale");
    // With no files to write the folder gets no "src", which is enough to end with NoGame before
    // the loader is asked.
    ASSERT_TRUE(fixtures::writeProjectFolder(project, "format = qms\ngame = /games/hd\n", {}).ok());
    LoaderDouble loader;
    EXPECT_EQ(open(project, "", &loader).error(), Error::NoGame);
    EXPECT_EQ(loader.calls, 0);
    ASSERT_EQ(FolderBoxLog::texts.size(), 1u);
    // A result of 0 from rfind with start 0 means that the text begins with this string. The
    // manifest has no title, and the box uses the folder's name, Tale.
    EXPECT_EQ(FolderBoxLog::texts[0].rfind("Tale needs the installed Harrowdeep, which is not in \"/games/hd\"", 0), 0u);
}

TEST_F(ContentStep, AnEmptyQuillmoorGameReachesTheLoaderAndItsNoGameGetsTheBox)
{
    const std::string project = dir_.file("Tale");
    const PackageFile files[] = {packageFile("src/main.qms", "module main;")};
    ASSERT_TRUE(fixtures::writeProjectFolder(project, "format = qms\ngame = /games/hd\n", files).ok());
    // Replaces the unset value of the fixture until the end of this test. Set but empty still
    // counts as set and wins over the manifest's game key.
    const testing::ScopedEnv empty("QUILLMOOR_GAME", "");
    LoaderDouble loader;
    loader.answer = Error::NoGame;
    EXPECT_EQ(open(project, "", &loader).error(), Error::NoGame);
    EXPECT_EQ(loader.classicGameFolder, std::optional<std::string>(""));
    ASSERT_EQ(FolderBoxLog::texts.size(), 1u);
    // The box names the empty folder that was tried and not /games/hd from the manifest.
    EXPECT_NE(FolderBoxLog::texts[0].find("which is not in \"\"."), std::string::npos);
}

// NoProject is an answer for the caller and not a failure to show: message boxes are switched on
// here, yet neither the folder nor the package brings one up.
TEST_F(ContentStep, WithoutAGameEnvironmentLoaderAProjectIsNoProject)
{
    const std::string project = dir_.file("project");
    const PackageFile files[] = {packageFile("src/main.qms", "module main;")};
    ASSERT_TRUE(fixtures::writeProjectFolder(project, "format = qms\n", files).ok());
    ASSERT_TRUE(fixtures::writeProjectPackage(dir_.file("p.qmp"), "format = qms\n", files).ok());
    EXPECT_EQ(open(project).error(), Error::NoProject);
    EXPECT_EQ(open(dir_.file("p.qmp")).error(), Error::NoProject);
    EXPECT_TRUE(FolderBoxLog::texts.empty());
}

TEST_F(ContentStep, APackagesSourcesInIndexOrderAndItsContentFolderAboveItsFolder)
{
    const std::string games = dir_.file("games");
    // z.qms stands before a.qms on purpose: a package keeps the order of its index, where a
    // project folder would be sorted.
    const PackageFile files[] = {
        packageFile("src/z.qms", "module z;"),
        packageFile("src/assets/x.qms", "an asset"),
        packageFile("src/a.qms", "module a;"),
        packageFile("other/b.qms", "elsewhere"),
        packageFile("src/A.QMS", "not a source"),
        packageFile("src/deep/m.qms", "module m;"),
    };
    ASSERT_TRUE(fixtures::writeProjectPackage(games + "/mods/p.QMP", "format = qms\ntitle = P\n", files).ok());
    // An empty file that identifies this folder, so that the check below can tell which folder was
    // opened as the content folder.
    testing::writeFileText(games + "/marker", "");
    makeDat(dir_.file("classic"));
    LoaderDouble loader;
    loader.datPath = dir_.file("classic/dat");

    // Not const, because openOverrideFolders fills in further folders later on.
    Result<ContentFolders> folders = open(games + "/mods/p.QMP", "", &loader);
    ASSERT_TRUE(folders.ok()) << errorName(folders.error());
    EXPECT_EQ(loader.sourcePaths, (std::vector<std::string>{"z.qms", "a.qms", "deep/m.qms"}));
    EXPECT_EQ(loader.manifestText, "format = qms\ntitle = P\n");
    EXPECT_TRUE(loader.hadPackage);
    // A package is handed over as itself, in place of the two folders that a project folder
    // provides.
    EXPECT_FALSE(loader.hadSrc || loader.hadAssets);
    // The marker is looked up relative to the opened handle: finding it shows that the content
    // folder is "games", one level above the "mods" folder that holds the package.
    EXPECT_TRUE(systemIo().statAt(folders->content.handle(), "marker").ok());
    EXPECT_EQ(folders->summary.title.view(), "P");
    ASSERT_NE(folders->project, nullptr);
    EXPECT_TRUE(folders->project->package.has_value());

    // Unset so that a value on the machine cannot change which override folders are opened.
    const testing::ScopedEnv mods("QUILLMOOR_MODS", nullptr);
    openOverrideFolders(systemIo(), *folders, std::nullopt);
    ASSERT_TRUE(folders->modsGame.has_value());
    EXPECT_TRUE(systemIo().statAt(folders->modsGame->handle(), "p.QMP").ok());
}

TEST_F(ContentStep, APackageTooNewIsRefusedAfterItsSourcesLoad)
{
    const PackageFile files[] = {packageFile("src/a.qms", "a")};
    ASSERT_TRUE(fixtures::writeProjectPackage(dir_.file("new.qmp"), "format = qms\nengine = 0.2\n", files).ok());
    makeDat(dir_.file("classic"));
    LoaderDouble loader;
    loader.datPath = dir_.file("classic/dat");
    EXPECT_EQ(open(dir_.file("new.qmp"), "", &loader).error(), Error::EngineTooNew);
    // The opposite of a project folder: the loader has already run when the version is refused, so
    // callers may find a loaded game environment after this error.
    EXPECT_EQ(loader.calls, 1);
    EXPECT_EQ(loader.sourcePaths, std::vector<std::string>{"a.qms"});
    ASSERT_EQ(FolderBoxLog::texts.size(), 1u);
    EXPECT_NE(FolderBoxLog::texts[0].find("needs Quillmoor 0.2 or newer"), std::string::npos);

    // The same package chosen by the settings from the game's mods folder.
    const std::string game = dir_.file("game");
    makeDat(game);
    ASSERT_TRUE(fixtures::writeProjectPackage(game + "/mods/new.qmp", "format = qms\nengine = 0.2\n", files).ok());
    FolderBoxLog::texts.clear();
    // The setting differs from the file name in case. The count of loader calls then rises to 2,
    // so the chosen package takes the same late refusal as one opened by its path.
    EXPECT_EQ(open(game, "NEW.qmp", &loader).error(), Error::EngineTooNew);
    EXPECT_EQ(loader.calls, 2);
    EXPECT_EQ(FolderBoxLog::texts.size(), 1u);
}

TEST_F(ContentStep, APackageWithoutItsManifestIsBadWithoutABox)
{
    // The manifest's name is matched by case, so Quillmoor.mod is just another entry and the
    // package has no manifest.
    const PackageFile files[] = {packageFile("Quillmoor.mod", "format = qms\n"), packageFile("src/a.qms", "a")};
    ASSERT_TRUE(fixtures::writeProjectPackage(dir_.file("bare.qmp"), std::nullopt, files).ok());
    LoaderDouble loader;
    EXPECT_EQ(open(dir_.file("bare.qmp"), "", &loader).error(), Error::BadPackage);
    EXPECT_EQ(loader.calls, 0);
    EXPECT_TRUE(FolderBoxLog::texts.empty());
}

// Builds a package by hand whose three sources point at the same 1,000 bytes. Together they claim
// 3,000, and accepting that would let a small file ask for any amount of memory.
TEST_F(ContentStep, PackageEntriesSharingTheirBytesCannotMultiplyThem)
{
    const std::string manifest = "format = qms\n";
    const std::string source(1000, 's');
    const std::string_view names[] = {"quillmoor.mod", "src/a.qms", "src/b.qms", "src/c.qms"};
    uint64_t indexSize = 0;
    // An entry is its name plus 50 bytes: 2 for the name's length and six 8-byte numbers. The
    // names have 13 + 3 * 9 = 40 bytes, so the index takes 4 * 50 + 40 = 240.
    for (const std::string_view name : names) indexSize += 50 + name.size();
    // The 12 bytes in front of the index are the four letters, the entry count and the index size.
    // The manifest therefore starts at 252 and, being 13 bytes long, puts the shared source at
    // 265.
    const uint64_t manifestAt = 12 + indexSize;
    const uint64_t sourceAt = manifestAt + manifest.size();
    fixtures::Bytes bytes;
    bytes.str("QMP1").u32(4).u32(static_cast<uint32_t>(indexSize));
    for (const std::string_view name : names) {
        const bool isManifest = name == "quillmoor.mod";
        bytes.u16(static_cast<uint16_t>(name.size())).str(name);
        bytes.u64(isManifest ? manifestAt : sourceAt).u64(isManifest ? manifest.size() : source.size());
        bytes.u64(0).u64(0).u64(0).u64(0);
    }
    bytes.str(manifest).str(source);
    ASSERT_TRUE(files::writeWhole(dir_.file("shared.qmp"), bytes.take()).ok());
    LoaderDouble loader;
    EXPECT_EQ(open(dir_.file("shared.qmp"), "", &loader).error(), Error::BadPackage);
    EXPECT_EQ(loader.calls, 0);
}

TEST_F(ContentStep, ThePackageSettingChoosesAPackageIgnoringCase)
{
    const std::string game = dir_.file("game");
    makeDat(game);
    ASSERT_TRUE(fixtures::writeProjectPackage(game + "/mods/mymod.qmp", "format = qms\n", {}).ok());
    makeDat(dir_.file("classic"));
    LoaderDouble loader;
    loader.datPath = dir_.file("classic/dat");
    const Result<ContentFolders> folders = open(game, "MyMod.QMP", &loader);
    ASSERT_TRUE(folders.ok()) << errorName(folders.error());
    // The path carries the name found on disk and not the spelling of the setting.
    EXPECT_EQ(folders->contentPath, game + "/mods/mymod.qmp");
    EXPECT_TRUE(loader.hadPackage);
    // The settings' game folder is the classic game the package plays over.
    EXPECT_EQ(loader.classicGameFolder, std::optional<std::string>(game));

    // Started after the first open, so only the lines of the second one are compared.
    const log::Capture capture;
    // A package that cannot be found is no error: the run falls back to the classic game in the
    // same folder, which works because that folder has its "dat".
    const Result<ContentFolders> classic = open(game, "other.qmp", &loader);
    ASSERT_TRUE(classic.ok());
    EXPECT_EQ(classic->contentPath, game);
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{
                  "warning: package other.qmp: not in the game's or the settings' mods/ folder, the original game starts"});
}

TEST_F(ContentStep, ClassicGameFolderForAProject)
{
    const std::string classic = dir_.file("classic");
    makeDat(classic);
    const std::string project = dir_.file("project");
    ASSERT_TRUE(fixtures::writeProjectFolder(project, "format = qms\n", {}).ok());
    // The project gets a "dat" as well, so it is turned down below for its format and not for a
    // missing folder.
    makeDat(project);
    EXPECT_EQ(resolveClassicGameFolder(systemIo(), classic), std::optional<std::string>(classic));
    EXPECT_EQ(resolveClassicGameFolder(systemIo(), project), std::nullopt);
    EXPECT_EQ(resolveClassicGameFolder(systemIo(), dir_.file("missing")), std::nullopt);
    EXPECT_EQ(resolveClassicGameFolder(systemIo(), dir_.file("x.qmp")), std::nullopt);
    EXPECT_EQ(resolveClassicGameFolder(systemIo(), ""), std::nullopt);
    EXPECT_EQ(resolveClassicGameFolder(systemIo(), settings_.path()), std::nullopt);
    // The variable wins over a valid classic folder, and its value is returned as it stands: no
    // step here creates /games/hd.
    const testing::ScopedEnv set("QUILLMOOR_GAME", "/games/hd");
    EXPECT_EQ(resolveClassicGameFolder(systemIo(), classic), std::optional<std::string>("/games/hd"));
}

TEST_F(ContentStep, ARunWithArgumentsGetsTheLineButNoBox)
{
    const log::Capture capture;
    const std::string missing = dir_.file("missing");
    // The false switches the message box off. The error and the log line stay the same, so a run
    // from a script can still be diagnosed.
    EXPECT_EQ(openGameFolder({systemIo(), rules_, missing, "", std::nullopt, false, nullptr}).error(), Error::FileNotFound);
    EXPECT_TRUE(FolderBoxLog::texts.empty());
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"error: " + classicGameMissingText(missing)});
}

} // namespace
} // namespace qm::app

namespace qm::app {
namespace {

// The classic game's own tunables file, read with the key constants of the
// owner's classic data file in the game folder or, without it there, in the
// settings folder.
TEST_F(ContentStep, TheClassicGameReadsItsTunablesWithTheOwnersKey)
{
    const std::string game = dir_.file("sample");
    ASSERT_TRUE(testing::copySampleGame(game).ok());
    // The default 0 differs from the 2 in the sample's file, so it shows whether the file was read
    // at all.
    const auto gridMode = [&] { return tunables::readInt(rules_.tunables(), "grid_mode", 0); };

    ASSERT_TRUE(open(game).ok());
    EXPECT_EQ(gridMode(), 2);
    EXPECT_FALSE(rules_.projectRules());

    // Without this the 2 from the first open would remain and hide that the second open reads
    // nothing.
    rules_.tunables().clear();
    // Kept before the file is removed, because the settings copy below needs the same constants.
    const std::string keyLine = testing::readFileText(game + "/classic-data.txt");
    ASSERT_EQ(std::remove((game + "/classic-data.txt").c_str()), 0);
    ASSERT_TRUE(open(game).ok());
    EXPECT_EQ(gridMode(), 0);  // no key: the file is not read

    // Invented class names: the classic game's own are its owner's.
    testing::writeFileText(settings_.file("classic-data.txt"),
                           keyLine + "battle-class brute\nspeaker ab Ann\nbattle-class\tsneak \n" +
                               "shadow-model golem\nshadow-model \t wisp \nshadow-model\n");
    // The game folder has no data file now, so the one in the settings folder is used. Its lines
    // mix tabs, extra blanks and a name that is missing altogether.
    const Result<ContentFolders> fromSettings = open(game);
    ASSERT_TRUE(fromSettings.ok());
    EXPECT_EQ(gridMode(), 2);
    EXPECT_EQ(fromSettings->classicData.quirks.speakers.size(), 1u);
    // Classes are numbered from 1 in file order and matched without regard to case: brute is 1,
    // sneak is 2.
    EXPECT_EQ(core::battleClassNumber(fromSettings->classicData.battleClasses, "SNEAK", false), 2u);
    // Blanks around a name are dropped, and the last line, which has no name, adds no entry.
    EXPECT_EQ(fromSettings->classicData.shadowModels, (std::vector<std::string>{"golem", "wisp"}));

    const log::Capture capture;
    // Placed in the game folder, where it is preferred to the settings copy that still exists. Its
    // first line has one number where two are needed.
    testing::writeFileText(game + "/classic-data.txt", "adjust-key 1\nvoice ab Ann\n");
    // A malformed data file only costs warnings; the classic game still starts.
    ASSERT_TRUE(open(game).ok());
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"warning: classic-data.txt: BadSyntax",
                                                         "warning: classic-data.txt:1: adjust-key needs two numbers 0 to 255"}));
}

} // namespace
} // namespace qm::app
