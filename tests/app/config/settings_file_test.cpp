/*
 * Runs the reading, writing and hand-off of the settings against real files, with the environment
 * pointed at temporary folders. Most tests lay out a settings file or a game_path hand-off file,
 * call settings::read, and then compare three things: the values returned, the bytes left on disk
 * and the warnings logged. The location that read returns is what the later writers are given, so
 * tests of settings::write and rememberGameFolder either pass it on or build one by hand. The last
 * tests cover how the folder is chosen and when a game folder is remembered.
 */
#include "app/config/settings.h"
#include "app/config/settings_text.h"

#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

using testing::readFileText;
using testing::ScopedEnv;
using testing::TempDir;
using testing::writeFileText;

// Made by the program's own formatter, so a new key or default needs no change here. The tests
// therefore compare files with the formatter and do not check its wording.
std::string defaultText() { return settings::formatText(kDefaultSettings).value(); }

// A user data folder inside a fresh temporary folder.
class SettingsFile : public ::testing::Test {
protected:
    // HOME names a folder that does not exist, so a fall back to it cannot reach the real settings
    // of whoever runs the tests.
    SettingsFile() : xdg_("XDG_DATA_HOME", temp_.path().c_str()), home_("HOME", "/nonexistent-home")
    {
        EXPECT_TRUE(files::makePath(folder()).ok());
    }

    std::string folder() const { return temp_.path() + "/Quillmoor"; }
    std::string file() const { return folder() + "/quillmoor.cfg"; }
    std::string handOff() const { return folder() + "/game_path"; }

    // A classic game folder that gamePath::isUsable accepts.
    std::string makeGame(const std::string& name) const
    {
        const std::string game = temp_.path() + "/" + name;
        // An EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(files::makePath(game + "/dat").ok());
        return game;
    }

    // Must stay before the two environment members: members are built in the order they are
    // declared, and xdg_ takes its value from this folder's path.
    TempDir temp_;
    ScopedEnv xdg_;
    ScopedEnv home_;
};

TEST_F(SettingsFile, AMissingFileIsWrittenWithTheDefaults)
{
    const SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(read.settings, kDefaultSettings);
    ASSERT_TRUE(read.location.folder);
    ASSERT_TRUE(read.location.file);
    EXPECT_EQ(read.location.folder->view(), folder());
    EXPECT_EQ(read.location.file->view(), file());
    EXPECT_EQ(readFileText(file()), defaultText());
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(files::exists(nullptr, file() + ".tmp"));
}

TEST_F(SettingsFile, TheMissingFolderIsCreatedWithItsParents)
{
    const TempDir other;
    // Hides the fixture's value for this test, since the fixture has already made its own folder.
    // Here a, b and Quillmoor are all missing and must be created by the read.
    const ScopedEnv xdg("XDG_DATA_HOME", (other.path() + "/a/b").c_str());
    const SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(readFileText(other.path() + "/a/b/Quillmoor/quillmoor.cfg"), defaultText());
    EXPECT_EQ(read.settings, kDefaultSettings);
}

TEST_F(SettingsFile, ACompleteFileIsReadAndLeftAsItIs)
{
    // The added lines follow a complete set of keys. The later fps_limit counts, the unknown key
    // is passed over, and the hires value that cannot be read leaves the setting true. As no key
    // is missing, the file keeps its comment and its unknown line.
    const std::string text = defaultText() + "# mine\nfps_limit = 30\nother = 1\nhires = maybe\n";
    writeFileText(file(), text);
    const SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(read.settings.fpsLimit, 30u);
    EXPECT_TRUE(read.settings.hires);
    EXPECT_EQ(readFileText(file()), text);
}

TEST_F(SettingsFile, AnIncompleteFileIsRewrittenFromTheValuesRead)
{
    writeFileText(file(), "# mine\nfps_limit = 30\r\nscaling = sharp\nother = 1\n");
    const SettingsRead read = settings::read(systemIo());
    Settings expected = kDefaultSettings;
    expected.fpsLimit = 30;
    expected.scaling = ScalingMode::Sharp;
    EXPECT_EQ(read.settings, expected);
    // The rewrite is made from the values alone, so the comment and the unknown key are gone
    // afterwards. The carriage return after 30 did not spoil the number.
    EXPECT_EQ(readFileText(file()), settings::formatText(expected).value());
}

TEST_F(SettingsFile, AnEmptyFileIsRewrittenWithTheDefaults)
{
    writeFileText(file(), "");
    EXPECT_EQ(settings::read(systemIo()).settings, kDefaultSettings);
    EXPECT_EQ(readFileText(file()), defaultText());
}

TEST_F(SettingsFile, AnUnreadableFileGivesTheDefaultsAndIsNotWritten)
{
    // Too large: 65,537 bytes of an otherwise valid file.
    std::string big = "fps_limit = 30\n";
    // Filled up with one long comment line, so size is the only reason to refuse it. If the start
    // were read anyway, fps_limit would come out as 30 and not as the default.
    big += std::string(65537 - big.size(), '#');
    writeFileText(file(), big);
    SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(read.settings, kDefaultSettings);
    EXPECT_TRUE(read.location.file);
    // The location is still returned for a refused file, yet the file must keep its bytes and not
    // be replaced with defaults.
    EXPECT_EQ(readFileText(file()), big);

    // Exactly at the limit it is read.
    big.resize(65536);
    writeFileText(file(), big);
    EXPECT_EQ(settings::read(systemIo()).settings.fpsLimit, 30u);
}

TEST_F(SettingsFile, AFolderInPlaceOfTheFileIsLeftAlone)
{
    ASSERT_TRUE(files::makePath(file()).ok());
    const SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(read.settings, kDefaultSettings);
    EXPECT_TRUE(read.location.file);
    // The folder must not be removed or replaced to make room for a settings file.
    EXPECT_EQ(files::statAt(files::baseOf(nullptr), file())->kind, files::EntryKind::Folder);
}

TEST_F(SettingsFile, AFailedWriteIsAWarning)
{
    // A plain file stands where a parent folder is needed, so making the folder fails with NotDir
    // even for root.
    writeFileText(temp_.path() + "/plain", "x");
    SettingsLocation location;
    location.folder.emplace();
    location.file.emplace();
    ASSERT_TRUE(location.folder->set(temp_.path() + "/plain/Quillmoor"));
    ASSERT_TRUE(location.file->set(temp_.path() + "/plain/Quillmoor/quillmoor.cfg"));
    log::Capture capture;
    // The test takes no result from the write; the failure shows in the log line, which names the
    // file and the error.
    settings::write(kDefaultSettings, location);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"warning: " + temp_.path() +
                                                        "/plain/Quillmoor/quillmoor.cfg: not saved: NotDir"});
}

TEST_F(SettingsFile, AMissingFileThatCannotBeCreatedWarnsAndGivesTheDefaults)
{
    // The file is a link into a folder that does not exist, so the write fails.
    ASSERT_EQ(::symlink((temp_.path() + "/gone/quillmoor.cfg").c_str(), file().c_str()), 0);
    log::Capture capture;
    const SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(read.settings, kDefaultSettings);
    // Reading through the broken link counts as a missing file, which leads to the write of the
    // defaults. The warning names the link and not the target it points to.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"warning: " + file() + ": not saved: FileNotFound"});
}

TEST_F(SettingsFile, ALinkedFileIsRewrittenAtItsTargetAndStaysALink)
{
    ASSERT_TRUE(files::makePath(temp_.path() + "/dotfiles").ok());
    const std::string target = temp_.path() + "/dotfiles/quillmoor.cfg";
    writeFileText(target, "fps_limit = 30\n");
    // A relative link is resolved from the folder that holds it, so this leads from Quillmoor up
    // to dotfiles beside it.
    ASSERT_EQ(::symlink("../dotfiles/quillmoor.cfg", file().c_str()), 0);
    const SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(read.settings.fpsLimit, 30u);
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. A rename straight onto this path
    // would have turned the link into a plain file and left the target old.
    ASSERT_EQ(::lstat(file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFileText(target), settings::formatText(read.settings).value());
}

struct UnreadableCase {
    const char* name;
    // Lambdas without captures convert to this pointer. An ASSERT that fails inside one leaves
    // only the lambda, not the test.
    void (*make)(const std::string& file);
    const char* error;
    bool needsPermissions;  // root reads anything
};

// A settings file that exists but cannot be read whole is the user's: no
// writer of the run replaces it, and one warning says so.
TEST_F(SettingsFile, AFileThatCannotBeReadIsNeverWrittenOver)
{
    const UnreadableCase cases[] = {
        {"over 64 KiB",
         [](const std::string& f) { writeFileText(f, "scaling = smooth\n# " + std::string(70000, 'x') + "\n"); },
         "StreamTooLong", false},
        {"no read permission",
         [](const std::string& f) {
             writeFileText(f, "scaling = smooth\n");
             ASSERT_EQ(::chmod(f.c_str(), 0200), 0);
         },
         "AccessDenied", true},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "NotAFile", false},
        {"a folder", [](const std::string& f) { ASSERT_TRUE(files::makePath(f).ok()); }, "NotDir", false},
    };
    const std::string given = makeGame("given");
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Root can read the file despite mode 0200, so the expected error would not come.
        if (c.needsPermissions && ::geteuid() == 0) continue;
        // The previous case may have left a file, a FIFO or a folder here; remove_all clears each
        // of them.
        std::filesystem::remove_all(file());
        c.make(file());
        writeFileText(handOff(), "/games/harrowdeep\n");
        struct stat before {};
        ASSERT_EQ(::lstat(file().c_str(), &before), 0);

        log::Capture capture;
        SettingsRead read = settings::read(systemIo());
        // The handed-over path is used for this run although it cannot be saved.
        EXPECT_EQ(read.settings.gamePath.view(), "/games/harrowdeep");
        // Emptied so that rememberGameFolder has no usable folder and takes the given one. Only
        // the settings in memory may change.
        read.settings.gamePath.clear();
        settings::rememberGameFolder(systemIo(), read.settings, read.location, given, true);
        EXPECT_EQ(read.settings.gamePath.view(), given);
        settings::write(read.settings, read.location);

        // One capture spans the read, the remembering and the write, so this also shows that
        // neither writer adds a warning of its own.
        EXPECT_EQ(capture.lines(),
                  std::vector<std::string>{"warning: " + file() + ": not read: " + c.error +
                                           "; the defaults are used and the file is left as it is"});
        struct stat after {};
        ASSERT_EQ(::lstat(file().c_str(), &after), 0);
        // The inode shows a file replaced by rename, the modification time one written in place;
        // both must be unchanged.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ((after.st_mode & S_IFMT), (before.st_mode & S_IFMT));
        // Deleting the hand-off file would lose the path, because it was not saved anywhere else.
        EXPECT_TRUE(files::exists(nullptr, handOff()));
        if (S_ISREG(after.st_mode)) {
            ::chmod(file().c_str(), 0600);
            EXPECT_EQ(after.st_size, before.st_size);
        }
    }
}

TEST_F(SettingsFile, WriteWithoutAFilePathDoesNothing)
{
    // Only the folder is set. With no file path the write must not even create that folder.
    SettingsLocation location;
    location.folder.emplace();
    ASSERT_TRUE(location.folder->set(temp_.path() + "/unused"));
    settings::write(kDefaultSettings, location);
    EXPECT_FALSE(files::exists(nullptr, temp_.path() + "/unused"));
}

TEST_F(SettingsFile, TheHandOffFileIsTakenOverAndDeleted)
{
    writeFileText(file(), defaultText());
    // Blanks before the path and line ends after it are trimmed. The folder need not exist for the
    // path to be taken over.
    writeFileText(handOff(), " \t/games/harrowdeep\r\n\n");
    const SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(read.settings.gamePath.view(), "/games/harrowdeep");
    EXPECT_FALSE(files::exists(nullptr, handOff()));
    Settings saved;
    // Read back from disk, because with the hand-off file deleted the settings file is the only
    // place that still holds the path.
    settings::parseText(readFileText(file()), saved);
    EXPECT_EQ(saved.gamePath.view(), "/games/harrowdeep");
}

TEST_F(SettingsFile, TheHandOffFileWaitsWhileAGameFolderIsSet)
{
    // It is enough that game_path holds some text; the test makes no folder at /set. The hand-off
    // file stays for a later run.
    const std::string text = defaultText() + "game_path = /set\n";
    writeFileText(file(), text);
    writeFileText(handOff(), "/other\n");
    const SettingsRead read = settings::read(systemIo());
    EXPECT_EQ(read.settings.gamePath.view(), "/set");
    EXPECT_EQ(readFileText(handOff()), "/other\n");
    EXPECT_EQ(readFileText(file()), text);
}

TEST_F(SettingsFile, AnOversizedHandOffFileChangesNothing)
{
    writeFileText(file(), defaultText());
    // Refused by size before its content matters: no path is taken, and the file is neither cut
    // short nor deleted.
    const std::string big(4097, 'g');
    writeFileText(handOff(), big);
    EXPECT_TRUE(settings::read(systemIo()).settings.gamePath.empty());
    EXPECT_EQ(readFileText(handOff()), big);
    EXPECT_EQ(readFileText(file()), defaultText());
}

// Written into the settings file, a line feed inside the path would cut it
// short and could set other keys.
TEST_F(SettingsFile, AHandOffFileOfSeveralLinesChangesNothing)
{
    writeFileText(file(), defaultText());
    writeFileText(handOff(), "/games/a\nlauncher = 0\n");
    EXPECT_EQ(settings::read(systemIo()).settings, kDefaultSettings);
    EXPECT_EQ(readFileText(file()), defaultText());
    EXPECT_EQ(readFileText(handOff()), "/games/a\nlauncher = 0\n");
}

TEST_F(SettingsFile, AHandOffPathThatDoesNotFitWarnsAndIsStillDeleted)
{
    writeFileText(file(), defaultText());
    // Small enough to be read as a hand-off file but over the 1024 bytes a path may have. Unlike
    // the oversized file it is deleted, so the warning does not come back on the next run.
    writeFileText(handOff(), std::string(1100, 'g'));
    log::Capture capture;
    EXPECT_TRUE(settings::read(systemIo()).settings.gamePath.empty());
    EXPECT_FALSE(files::exists(nullptr, handOff()));
    ASSERT_EQ(capture.lines().size(), 1u);
    // rfind with position 0 tests whether the line begins with this text; what follows is left
    // open.
    EXPECT_EQ(capture.lines()[0].rfind("warning: path longer than 1024 bytes ignored: ", 0), 0u);
}

struct LocationCase {
    const char* name;
    const char* xdg;   // relative to the temporary folder when it does not begin with "/"; nullptr: unset
    const char* home;  // likewise
    const char* expectedFolder;  // relative to the temporary folder; nullptr: none
};

TEST(SettingsLocation, TheFolderFollowsTheUserDataFolder)
{
    const TempDir temp;
    const std::string t = temp.path();
    // An empty or relative data home counts as unset and HOME is used; with no usable HOME either,
    // there is no folder. The three cases that fall back share one folder, so the first creates
    // the file and the others find it.
    const LocationCase cases[] = {
        {"data home", "xdg", "home", "xdg/Quillmoor"},
        {"home without data home", nullptr, "home", "home/.local/share/Quillmoor"},
        {"empty data home", "", "home", "home/.local/share/Quillmoor"},
        {"relative data home", "@relative", "home", "home/.local/share/Quillmoor"},
        {"empty home", nullptr, "", nullptr},
        {"relative data home, no home", "@relative", nullptr, nullptr},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // "@" marks a value used as it stands; others live in the temporary folder.
        auto value = [&](const char* v) -> std::string {
            if (v[0] == '@') return v + 1;
            if (v[0] == '\0') return "";
            return t + "/" + v;
        };
        // Kept in named strings because the environment is set from their c_str pointers. A null
        // column unsets the variable, which is a different case from setting it to empty text.
        const std::string xdg = c.xdg ? value(c.xdg) : "";
        const std::string home = c.home ? value(c.home) : "";
        const ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
        const ScopedEnv homeEnv("HOME", c.home ? home.c_str() : nullptr);
        const SettingsRead read = settings::read(systemIo());
        // Holds in each case, also where there is no folder to read from or write to.
        EXPECT_EQ(read.settings, kDefaultSettings);
        if (c.expectedFolder == nullptr) {
            EXPECT_FALSE(read.location.folder);
            EXPECT_FALSE(read.location.file);
        } else {
            const std::string folder = t + "/" + c.expectedFolder;
            ASSERT_TRUE(read.location.folder);
            EXPECT_EQ(read.location.folder->view(), folder);
            EXPECT_EQ(readFileText(folder + "/quillmoor.cfg"), defaultText());
        }
    }
}

TEST(SettingsLocation, AFolderPathOver512BytesGivesNoFolder)
{
    const TempDir temp;
    // 512 - "/Quillmoor" leaves 502 bytes for the data home.
    // Folder names stay short: a single name past 255 bytes could not be made.
    std::string fits = temp.path() + "/";
    while (fits.size() < 502) fits += (fits.size() % 100 == 0 && fits.back() != '/') ? '/' : 'd';
    // One byte more: 503 and the 10 bytes of "/Quillmoor" make 513, just over the limit.
    const std::string tooLong = fits + "d";
    {
        const ScopedEnv xdg("XDG_DATA_HOME", tooLong.c_str());
        const SettingsRead read = settings::read(systemIo());
        EXPECT_FALSE(read.location.folder);
        EXPECT_FALSE(read.location.file);
    }
    {
        const ScopedEnv xdg("XDG_DATA_HOME", fits.c_str());
        const SettingsRead read = settings::read(systemIo());
        ASSERT_TRUE(read.location.folder);
        EXPECT_EQ(read.location.folder->size(), 512u);
        // The file path is longer than 512 bytes here, 526 with "/quillmoor.cfg", so the limit on
        // the folder does not apply to it.
        ASSERT_TRUE(read.location.file);
    }
}

struct RememberCase {
    const char* name;
    bool savedUsable;
    const char* given;  // "game": a usable folder; another text as it stands
    bool play;
    bool withFile;
    bool remembered;
};

TEST_F(SettingsFile, RememberingAGameFolder)
{
    const std::string saved = makeGame("saved");
    const std::string given = makeGame("given");
    // The first case meets every condition, and each of the others breaks one of them: no usable
    // folder saved, a usable one given, a play run and a settings file path.
    const RememberCase cases[] = {
        {"saved not usable, given usable", false, "game", true, true, true},
        {"saved usable", true, "game", true, true, false},
        {"given not usable", false, "/no/such/folder", true, true, false},
        {"nothing given", false, "", true, true, false},
        {"not a play run", false, "game", false, true, false},
        {"no settings file path", false, "game", true, false, false},
    };
    for (const RememberCase& c : cases) {
        SCOPED_TRACE(c.name);
        (void)files::remove(file());
        Settings s;
        Settings::setPath(s.gamePath, c.savedUsable ? saved : "/not/usable");
        // Kept for the refused cases, where the settings in memory must stay as they were too.
        const Settings before = s;
        SettingsLocation location;
        location.folder.emplace();
        ASSERT_TRUE(location.folder->set(folder()));
        if (c.withFile) {
            ASSERT_TRUE(location.file.emplace().set(file()));
        }
        const std::string givenFolder = std::string_view(c.given) == "game" ? given : c.given;

        settings::rememberGameFolder(systemIo(), s, location, givenFolder, c.play);
        if (c.remembered) {
            EXPECT_EQ(s.gamePath.view(), given);
            Settings written;
            settings::parseText(readFileText(file()), written);
            // The whole settings are compared, so the file must hold every value and not just the
            // new path.
            EXPECT_EQ(written, s);
        } else {
            EXPECT_EQ(s, before);
            // The file was removed at the start of the case, so finding one here would mean that
            // this case wrote it.
            EXPECT_FALSE(files::exists(nullptr, file()));
        }
    }
}

} // namespace
} // namespace qm
