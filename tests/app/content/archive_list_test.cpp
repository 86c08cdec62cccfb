// The viewer's archive list from the "dat" folder, and the game folder that
// must hold that folder.
#include "app/content/archive_list.h"
#include "app/content/game_folder.h"
#include "fixtures/archive_writer.h"
#include "loaders/recording_io.h"
#include "platform/sdl/message_box.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qm::app {
namespace {

using fixtures::archiveFile;
using fixtures::ArchiveFile;

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failure therefore
// ends only this helper, and the calling test goes on.
void writeArchive(const qm::testing::TempDir& dat, const std::string& path, std::vector<ArchiveFile> files)
{
    ASSERT_TRUE(fixtures::writeArchive(dat.file(path), files).ok()) << path;
}

// Four archives qualify. The others each miss one condition: texts.dat has no viewable entry,
// readme.dat lies directly in the dat folder, b/.dat has nothing before its extension, and
// b/notes.txt is a real archive under the wrong extension. Byte order puts Z (0x5A) before a
// (0x61).
TEST(ArchiveList, ArchivesInSubfoldersWithAViewableEntrySortedAsBytes)
{
    qm::testing::TempDir dat;
    writeArchive(dat, "a/sprite.dat", {archiveFile("door.spr", "x")});
    writeArchive(dat, "Z/sprite.dat", {archiveFile("sky.BKG", "x")});
    writeArchive(dat, "common/OTHER.DAT", {archiveFile("click.wav", "x")});
    writeArchive(dat, "common/texts.dat", {archiveFile("readme.txt", "x"), archiveFile("notes.inf", "y")});
    writeArchive(dat, "readme.dat", {archiveFile("door.spr", "x")});
    // Two folders down, and the entry has a folder in its own name, so neither kind of nesting may
    // hide it.
    writeArchive(dat, "deep/er/pics.dat", {archiveFile("folder\\wall.3df", "x")});
    writeArchive(dat, "b/.dat", {archiveFile("door.spr", "x")});
    writeArchive(dat, "b/notes.txt", {archiveFile("door.spr", "x")});
    // A file that cannot be read as an archive is passed over; it must not make the whole list
    // fail.
    qm::testing::writeFileText(dat.file("c/broken.dat"), "not an archive");

    // The temporary Dir lives until the end of this full expression, so its descriptor is still
    // open during the walk. Keeping only the number from fd() for a later statement would not give
    // that.
    const Result<std::vector<std::string>> list = buildArchiveList(systemIo(), {files::Dir::open(nullptr, dat.path())->fd()});
    ASSERT_TRUE(list.ok()) << errorName(list.error());
    EXPECT_EQ(*list, (std::vector<std::string>{"Z/sprite.dat", "a/sprite.dat", "common/OTHER.DAT", "deep/er/pics.dat"}));
}

TEST(ArchiveList, NoViewableArchiveIsNoArchives)
{
    qm::testing::TempDir dat;
    writeArchive(dat, "common/texts.dat", {archiveFile("readme.txt", "x")});
    const Result<files::Dir> folder = files::Dir::open(nullptr, dat.path());
    ASSERT_TRUE(folder.ok());
    // The folder does hold a valid archive, yet having nothing to view is reported as an error,
    // not as an empty list.
    EXPECT_EQ(buildArchiveList(systemIo(), dirHandleOf(*folder)).error(), Error::NoArchives);
}

struct LinkTreeCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> links;  // link under dat, what it points at
};

// Links to ".", ".." or "/" must neither loop nor leave the dat folder: each
// folder of the game is listed once, and a folder reached both by its own
// name and through a link is listed under the name met first.
TEST(ArchiveList, TheWalkStaysInsideTheDatFolderAndListsEachFolderOnce)
{
    // The dat folder is placed one level below the temporary folder, so that "outside" can stand
    // next to it, within reach of a link but not part of the game.
    qm::testing::TempDir top;
    const std::string datPath = top.file("dat");
    writeArchive(top, "dat/loop/sprite.dat", {archiveFile("door.spr", "x")});
    writeArchive(top, "outside/other.dat", {archiveFile("door.spr", "x")});
    // Link targets are resolved from the folder that holds the link: from dat/loop,
    // "../../outside" goes up to dat, then to the top folder, and from there into outside.
    const LinkTreeCase cases[] = {
        {"two links to the folder itself", {{"loop/a", "."}, {"loop/b", "."}}},
        {"a link to the parent", {{"loop/up", ".."}}},
        {"a link out of the dat folder", {{"loop/out", "../../outside"}}},
        {"a link to the root", {{"loop/root", "/"}}},
        {"a link to a folder inside", {{"alias", "loop"}}},
    };
    for (const LinkTreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, to] : c.links)
            ASSERT_EQ(::symlink(to.c_str(), (datPath + "/" + link).c_str()), 0);
        const Result<files::Dir> dat = files::Dir::open(nullptr, datPath);
        ASSERT_TRUE(dat.ok());
        // A new recorder for each case, so the count of listed folders starts at zero.
        qm::testing::RecordingIo io;
        const Result<std::vector<std::string>> list = buildArchiveList(io, dirHandleOf(*dat));
        ASSERT_TRUE(list.ok()) << errorName(list.error());
        // The dat folder, then "loop" under whichever of its names came first.
        ASSERT_EQ(io.listed.size(), 2u);
        // The empty string is the dat folder itself, as paths are relative to it.
        EXPECT_EQ(io.listed[0], "");
        EXPECT_TRUE(io.listed[1] == "loop" || io.listed[1] == "alias") << io.listed[1];
        // Exactly one entry: a second name for the same folder or the archive in outside would
        // make the list longer.
        EXPECT_EQ(*list, std::vector<std::string>{io.listed[1] + "/sprite.dat"});
        // Takes the links away again, leaving their targets alone, so that the next case starts
        // from the same tree.
        for (const auto& [link, to] : c.links) ASSERT_EQ(::unlink((datPath + "/" + link).c_str()), 0);
    }
}

// Letter case does not matter, but the dot does, and the name must end right after the extension.
TEST(ArchiveList, ArchiveNamesNeedSomethingBeforeTheirExtension)
{
    EXPECT_TRUE(isArchiveName("sprite.dat"));
    EXPECT_TRUE(isArchiveName("OTHER.DAT"));
    EXPECT_TRUE(isArchiveName("x.Dat"));
    EXPECT_FALSE(isArchiveName(".dat"));
    EXPECT_FALSE(isArchiveName("sprite.data"));
    EXPECT_FALSE(isArchiveName("spritedat"));
}

// Receives the message box texts in place of a window. The hook is given as a plain function
// address without an object, so the texts are static and have to be cleared before each use.
struct BoxLog {
    static inline std::vector<std::string> texts;
    static bool hook(platform::MessageBoxKind, std::string_view, std::string_view text)
    {
        // Copied into a string, because the view need not stay valid after the call.
        texts.emplace_back(text);
        return true;
    }
};

// Three ways to fail come first: a path that does not exist, a path that is a regular file, and a
// folder without dat inside. Only the regular file gives NotDir. Each attempt shows one box, and
// the first text must name the missing path.
TEST(GameFolder, AFolderWithoutItsGameShowsTheBoxAndGivesTheError)
{
    qm::testing::TempDir game;
    rules::RulesState rules;
    const platform::MessageBoxHook previous = platform::setMessageBoxHook(&BoxLog::hook);
    BoxLog::texts.clear();
    const std::string missing = game.file("nothing");
    EXPECT_EQ(openGameFolder({systemIo(), rules, missing, "", std::nullopt, true}).error(), Error::FileNotFound);
    qm::testing::writeFileText(game.file("file"), "x");
    EXPECT_EQ(openGameFolder({systemIo(), rules, game.file("file"), "", std::nullopt, true}).error(), Error::NotDir);
    EXPECT_EQ(openGameFolder({systemIo(), rules, game.path(), "", std::nullopt, true}).error(), Error::FileNotFound);
    ASSERT_EQ(BoxLog::texts.size(), 3u);
    EXPECT_EQ(BoxLog::texts[0], classicGameMissingText(missing));

    ::mkdir(game.file("dat").c_str(), 0777);
    // Drops the three earlier texts, so the check for an empty list speaks only about the opening
    // that succeeds.
    BoxLog::texts.clear();
    Result<ContentFolders> folders = openGameFolder({systemIo(), rules, game.path(), "", std::nullopt, false});
    ASSERT_TRUE(folders.ok());
    EXPECT_TRUE(folders->dat.isOpen());
    EXPECT_TRUE(BoxLog::texts.empty());
    platform::setMessageBoxHook(previous);
}

// The same folders object goes through three calls: without any mods folder, with one in both the
// game and the settings folder, and with the environment variable set.
TEST(GameFolder, OverrideFoldersOpenWhenPresent)
{
    qm::testing::TempDir game;
    qm::testing::TempDir settings;
    rules::RulesState rules;
    ::mkdir(game.file("dat").c_str(), 0777);
    Result<ContentFolders> folders = openGameFolder({systemIo(), rules, game.path(), "", std::nullopt, false});
    ASSERT_TRUE(folders.ok());
    {
        qm::testing::ScopedEnv mods{"QUILLMOOR_MODS", nullptr};
        openOverrideFolders(systemIo(), *folders, settings.path());
        EXPECT_FALSE(folders->modsGame.has_value());
        EXPECT_FALSE(folders->modsUser.has_value());
    }
    ::mkdir(game.file("mods").c_str(), 0777);
    ::mkdir(settings.file("mods").c_str(), 0777);
    {
        qm::testing::ScopedEnv mods{"QUILLMOOR_MODS", nullptr};
        openOverrideFolders(systemIo(), *folders, settings.path());
        EXPECT_TRUE(folders->modsGame.has_value());
        EXPECT_TRUE(folders->modsUser.has_value());
    }
    // The previous call filled this, so it is emptied to make the last check depend on the next
    // call alone.
    folders->modsUser.reset();
    {
        // This folder was never created, while mods in the settings folder still exists. The user
        // folder must stay empty, so the variable replaces the settings location and there is no
        // falling back to it.
        qm::testing::ScopedEnv mods{"QUILLMOOR_MODS", game.file("elsewhere").c_str()};
        openOverrideFolders(systemIo(), *folders, settings.path());
        EXPECT_FALSE(folders->modsUser.has_value());
    }
}

} // namespace
} // namespace qm::app
