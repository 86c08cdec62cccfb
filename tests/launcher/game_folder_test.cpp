// The launcher's game-folder test and what the status row says about it.
#include "launcher/game_folder.h"
#include "launcher/status_text.h"

#include "fixtures/archive_writer.h"
#include "fixtures/kv_writer.h"
#include "fixtures/project_writer.h"
#include "fixtures/sample_game.h"
#include "loaders/recording_io.h"
#include "platform/files.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm {
namespace {

using launcher::FolderStatus;
using testing::TempDir;

// A game folder with "dat" (named as given), text 950 of common/lang.dat
// (no archive without one) and, when asked, "avi".
std::string writeGame(const std::string& folder, std::optional<std::string_view> text950, bool avi = true,
                      std::string_view dat = "dat")
{
    // Makes the game folder together with the dat folder inside it. The checks here are EXPECT and
    // not ASSERT because a fatal assertion can't be used in a function that returns a string.
    EXPECT_TRUE(files::makePath(folder + "/" + std::string(dat)).ok());
    if (text950) {
        // The cases vary text 950 to choose the edition; row 1 puts another entry in the table
        // that must not be mistaken for it.
        const fixtures::TextRow rows[] = {{1, "New game"}, {950, *text950}};
        const fixtures::ArchiveFile entries[] = {fixtures::archiveFile("STRING.TAB", fixtures::stringTableText(rows))};
        EXPECT_TRUE(fixtures::writeArchive(folder + "/" + std::string(dat) + "/common/lang.dat", entries).ok());
    }
    if (avi) {
        EXPECT_TRUE(files::makePath(folder + "/avi").ok());
    }
    // Handing the path back lets a row of the case table create its folder and name it in one
    // expression.
    return folder;
}

// One row of the status table: path and package go in, and the fields after them are what must
// come out. The title can be a view because the rows give literals, while the detail owns its text
// because many rows build it by joining strings.
struct StatusCase {
    const char* name;
    std::string path;
    std::string package;
    FolderStatus status;
    std::string_view title;
    std::string detail;
    bool warning;
    bool play;
};

// Takes a folder check and a package choice through to the status row. Text 950 counts by its
// leading digits: "5" gives the Russian edition and "9 (hu)" the Hungarian, while 12 gets no
// edition sentence at all. A text that starts with a letter, 300 and a twenty-digit number all
// give English, so a number too large must not wrap round into another edition.
TEST(LauncherGameFolder, StatusTable)
{
    const TempDir temp;
    const std::string t = temp.path();
    ASSERT_TRUE(testing::copySampleGame(t + "/sample").ok());
    // The manifest titles, Ash Road here and Alone below, must come back as the detail, one from a
    // folder and the other from a package file.
    ASSERT_TRUE(fixtures::writeProjectFolder(t + "/project", fixtures::manifestText({.title = "Ash Road"}),
                                             {{fixtures::packageFile("src/main.qms", "")}})
                    .ok());
    ASSERT_TRUE(fixtures::writeProjectPackage(t + "/alone.qmp", fixtures::manifestText({.title = "Alone"}), {}).ok());
    // This folder exists but has avi without dat, which keeps NotGameFolder apart from NotFound.
    ASSERT_TRUE(files::makePath(t + "/no-dat/avi").ok());
    const std::string allPresent = "All required files are present.";
    const std::string noAvi = "No avi folder: videos and some music will not play.";
    const std::string gone = " is not in a mods folder any more: the original game starts.";

    // The writeGame calls run while the table is initialised, so their folders are on disk before
    // the loop starts. A missing avi changes the detail but still lets the game be played. An
    // incompatible package blocks play although the folder is Found, whereas a vanished one does
    // not, since the original game starts instead.
    const StatusCase cases[] = {
        {"empty", "", "", FolderStatus::NotSet, "Game folder not set",
         "Choose the Harrowdeep folder (with dat and avi) to play.", true, false},
        {"missing", t + "/nowhere", "", FolderStatus::NotFound, "Game folder not found",
         "It may have been moved or deleted. Choose the Harrowdeep folder again.", true, false},
        {"no dat", t + "/no-dat", "", FolderStatus::NotGameFolder, "Not a Harrowdeep folder",
         "It has no dat folder. Choose the folder with dat and avi.", true, false},
        {"russian", writeGame(t + "/ru", "5"), "", FolderStatus::Found, "Game folder found",
         "Russian edition. " + allPresent, false, true},
        {"beyond the names", writeGame(t + "/twelve", "12"), "", FolderStatus::Found, "Game folder found", allPresent,
         false, true},
        {"above a byte", writeGame(t + "/300", "300"), "", FolderStatus::Found, "Game folder found",
         "English edition. " + allPresent, false, true},
        {"twenty digits", writeGame(t + "/digits", "12345678901234567890"), "", FolderStatus::Found,
         "Game folder found", "English edition. " + allPresent, false, true},
        {"letter first", writeGame(t + "/letter", "x5"), "", FolderStatus::Found, "Game folder found",
         "English edition. " + allPresent, false, true},
        {"digits then more", writeGame(t + "/trail", "9 (hu)"), "", FolderStatus::Found, "Game folder found",
         "Hungarian edition. " + allPresent, false, true},
        {"no lang.dat, no avi", writeGame(t + "/bare", std::nullopt, false), "", FolderStatus::Found,
         "Game folder found", "English edition. " + noAvi, false, true},
        {"DAT in capitals", writeGame(t + "/caps", "3", true, "DAT"), "", FolderStatus::Found, "Game folder found",
         "German edition. " + allPresent, false, true},
        {"sample", t + "/sample", "", FolderStatus::Found, "Game folder found", "English edition. " + allPresent,
         false, true},
        {"compatible package, other case", t + "/sample", "TALES.QMP", FolderStatus::Found, "Game folder found",
         "English edition. " + allPresent, false, true},
        {"incompatible package", t + "/sample", "future.qmp", FolderStatus::Found, "Package needs a newer Quillmoor",
         "Update Quillmoor to play it, or choose the original game.", true, false},
        {"vanished package", t + "/sample", "gone.qmp", FolderStatus::Found, "Game folder found", "gone.qmp" + gone,
         false, true},
        {"project folder", t + "/project", "", FolderStatus::ProjectFound, "Project found", "Ash Road", false, true},
        {"package path", t + "/alone.qmp", "", FolderStatus::ProjectFound, "Project found", "Alone", false, true},
        {"missing package path", t + "/gone.qmp", "", FolderStatus::NotFound, "Game folder not found",
         "It may have been moved or deleted. Choose the Harrowdeep folder again.", true, false},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RecordingIo io;
        const launcher::GameFolder folder = launcher::checkGameFolder(io, c.path, "");
        // Folders opened during the check must be closed again, also in the rows that end in a
        // failure status.
        EXPECT_EQ(io.openFolders, 0);
        EXPECT_EQ(folder.status, c.status);
        // The check is not told the package: whether play is available and what the row says are
        // worked out afterwards, from the same folder result and the chosen name.
        EXPECT_EQ(launcher::playAvailable(folder, c.package), c.play);
        const launcher::StatusText status = launcher::statusText(folder, c.package);
        EXPECT_EQ(status.title, c.title);
        EXPECT_EQ(status.detail.view(), c.detail);
        EXPECT_EQ(status.warning, c.warning);
    }
}

TEST(LauncherGameFolder, TheSampleGamePackagesAreNamedIgnoringCase)
{
    const TempDir temp;
    ASSERT_TRUE(testing::copySampleGame(temp.path()).ok());
    const launcher::GameFolder folder = launcher::checkGameFolder(systemIo(), temp.path(), "");
    const PackageEntry* future = launcher::namedPackage(folder.packages, "future.qmp");
    ASSERT_NE(future, nullptr);
    EXPECT_FALSE(future->compatible);
    const PackageEntry* tales = launcher::namedPackage(folder.packages, "Tales.QMP");
    ASSERT_NE(tales, nullptr);
    // The entry keeps its own spelling, whatever case the caller asked in.
    EXPECT_EQ(tales->name, "tales.qmp");
    EXPECT_EQ(tales->title, "\xD0\xA1\xD0\xBA\xD0\xB0\xD0\xB7\xD0\xBA\xD0\xB8");
    EXPECT_TRUE(tales->compatible);
    // The extension is part of the name, and an empty name matches nothing instead of the first
    // package.
    EXPECT_EQ(launcher::namedPackage(folder.packages, "tales"), nullptr);
    EXPECT_EQ(launcher::namedPackage(folder.packages, ""), nullptr);
}

// The detail has 200 bytes: a long vanished package name is cut at a whole
// character and marked, the sentence after it kept.
TEST(LauncherGameFolder, ALongPackageNameIsShortenedInTheDetail)
{
    // Built by hand with no packages put in, so a name given as the setting counts as vanished and
    // no disk is needed.
    launcher::GameFolder folder;
    folder.status = FolderStatus::Found;
    const std::string tail = " is not in a mods folder any more: the original game starts.";
    // The tail takes 60 of the 200 bytes and the ellipsis 3, which leaves 137 for the name. The
    // two-byte character starts right where those 137 end.
    const std::string name = std::string(137, 'a') + "\xD0\x96" + std::string(500, 'b') + ".qmp";
    for (const size_t keep : {size_t{137}, size_t{136}}) {
        SCOPED_TRACE(keep);
        // Dropping 137 - keep letters from the front shifts the two-byte character. With keep 137
        // the letters fill the room and the detail is exactly 200 bytes; with 136 one byte is
        // left, too little for the character, so the cut falls before it and the detail is 199.
        const std::string setting = name.substr(137 - keep);
        const launcher::StatusText status = launcher::statusText(folder, setting);
        const std::string expected = setting.substr(0, keep) + "\xE2\x80\xA6" + tail;
        EXPECT_EQ(status.detail.view(), expected);
        EXPECT_LE(status.detail.size(), launcher::kStatusDetailCapacity);
    }
    // 140 bytes of name and 60 of tail fill the capacity exactly, so nothing is cut and no
    // ellipsis appears.
    const std::string fits = std::string(launcher::kStatusDetailCapacity - tail.size(), 'c');
    EXPECT_EQ(launcher::statusText(folder, fits).detail.view(), fits + tail);
}

} // namespace
} // namespace qm
