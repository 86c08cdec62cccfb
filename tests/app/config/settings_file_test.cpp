#include "app/config/settings.h"
#include "app/config/settings_text.h"

#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using testing::readFileText;
using testing::ScopedEnv;
using testing::TempDir;
using testing::writeFileText;

std::string defaultText() { return settings::formatText(kDefaultSettings).value(); }

// A user data folder inside a fresh temporary folder.
class SettingsFile : public ::testing::Test {
protected:
    SettingsFile() : xdg_("XDG_DATA_HOME", temp_.path().c_str()), home_("HOME", "/nonexistent-home")
    {
        EXPECT_TRUE(files::makePath(folder()).ok());
    }

    std::string folder() const { return temp_.path() + "/Quillmoor"; }
    std::string file() const { return folder() + "/quillmoor.cfg"; }
    std::string handOff() const { return folder() + "/game_path"; }

    // A classic game folder that paths::isUsableGamePath accepts.
    std::string makeGame(const std::string& name) const
    {
        const std::string game = temp_.path() + "/" + name;
        EXPECT_TRUE(files::makePath(game + "/dat").ok());
        return game;
    }

    TempDir temp_;
    ScopedEnv xdg_;
    ScopedEnv home_;
};

TEST_F(SettingsFile, AMissingFileIsWrittenWithTheDefaults)
{
    const SettingsRead read = settings::read();
    EXPECT_EQ(read.settings, kDefaultSettings);
    ASSERT_TRUE(read.location.folder);
    ASSERT_TRUE(read.location.file);
    EXPECT_EQ(read.location.folder->view(), folder());
    EXPECT_EQ(read.location.file->view(), file());
    EXPECT_EQ(readFileText(file()), defaultText());
    EXPECT_FALSE(files::exists(nullptr, file() + ".tmp"));
}

TEST_F(SettingsFile, TheMissingFolderIsCreatedWithItsParents)
{
    const TempDir other;
    const ScopedEnv xdg("XDG_DATA_HOME", (other.path() + "/a/b").c_str());
    const SettingsRead read = settings::read();
    EXPECT_EQ(readFileText(other.path() + "/a/b/Quillmoor/quillmoor.cfg"), defaultText());
    EXPECT_EQ(read.settings, kDefaultSettings);
}

TEST_F(SettingsFile, ACompleteFileIsReadAndLeftAsItIs)
{
    const std::string text = defaultText() + "# mine\nfps_limit = 30\nother = 1\nhires = maybe\n";
    writeFileText(file(), text);
    const SettingsRead read = settings::read();
    EXPECT_EQ(read.settings.fpsLimit, 30u);
    EXPECT_TRUE(read.settings.hires);
    EXPECT_EQ(readFileText(file()), text);
}

TEST_F(SettingsFile, AnIncompleteFileIsRewrittenFromTheValuesRead)
{
    writeFileText(file(), "# mine\nfps_limit = 30\r\nscaling = sharp\nother = 1\n");
    const SettingsRead read = settings::read();
    Settings expected = kDefaultSettings;
    expected.fpsLimit = 30;
    expected.scaling = ScalingMode::Sharp;
    EXPECT_EQ(read.settings, expected);
    EXPECT_EQ(readFileText(file()), settings::formatText(expected).value());
}

TEST_F(SettingsFile, AnEmptyFileIsRewrittenWithTheDefaults)
{
    writeFileText(file(), "");
    EXPECT_EQ(settings::read().settings, kDefaultSettings);
    EXPECT_EQ(readFileText(file()), defaultText());
}

TEST_F(SettingsFile, AnUnreadableFileGivesTheDefaultsAndIsNotWritten)
{
    // Too large: 65,537 bytes of an otherwise valid file.
    std::string big = "fps_limit = 30\n";
    big += std::string(65537 - big.size(), '#');
    writeFileText(file(), big);
    SettingsRead read = settings::read();
    EXPECT_EQ(read.settings, kDefaultSettings);
    EXPECT_TRUE(read.location.file);
    EXPECT_EQ(readFileText(file()), big);

    // Exactly at the limit it is read.
    big.resize(65536);
    writeFileText(file(), big);
    EXPECT_EQ(settings::read().settings.fpsLimit, 30u);
}

TEST_F(SettingsFile, AFolderInPlaceOfTheFileIsLeftAlone)
{
    ASSERT_TRUE(files::makePath(file()).ok());
    const SettingsRead read = settings::read();
    EXPECT_EQ(read.settings, kDefaultSettings);
    EXPECT_TRUE(read.location.file);
    EXPECT_EQ(files::stat(nullptr, file())->kind, files::EntryKind::Folder);
}

TEST_F(SettingsFile, AFailedWriteIsAWarning)
{
    writeFileText(temp_.path() + "/plain", "x");
    SettingsLocation location;
    location.folder.emplace();
    location.file.emplace();
    ASSERT_TRUE(location.folder->set(temp_.path() + "/plain/Quillmoor"));
    ASSERT_TRUE(location.file->set(temp_.path() + "/plain/Quillmoor/quillmoor.cfg"));
    log::Capture capture;
    settings::write(kDefaultSettings, location);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"warning: " + temp_.path() +
                                                        "/plain/Quillmoor/quillmoor.cfg: not saved: NotDir"});
}

TEST_F(SettingsFile, AMissingFileThatCannotBeCreatedWarnsAndGivesTheDefaults)
{
    // The temporary file's name is taken by a folder, so the write fails.
    ASSERT_TRUE(files::makePath(file() + ".tmp").ok());
    log::Capture capture;
    const SettingsRead read = settings::read();
    EXPECT_EQ(read.settings, kDefaultSettings);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"warning: " + file() + ": not saved: InputOutput"});
}

TEST_F(SettingsFile, WriteWithoutAFilePathDoesNothing)
{
    SettingsLocation location;
    location.folder.emplace();
    ASSERT_TRUE(location.folder->set(temp_.path() + "/unused"));
    settings::write(kDefaultSettings, location);
    EXPECT_FALSE(files::exists(nullptr, temp_.path() + "/unused"));
}

TEST_F(SettingsFile, TheHandOffFileIsTakenOverAndDeleted)
{
    writeFileText(file(), defaultText());
    writeFileText(handOff(), " \t/games/harrowdeep\r\n\n");
    const SettingsRead read = settings::read();
    EXPECT_EQ(read.settings.gamePath.view(), "/games/harrowdeep");
    EXPECT_FALSE(files::exists(nullptr, handOff()));
    Settings saved;
    settings::parseText(readFileText(file()), saved);
    EXPECT_EQ(saved.gamePath.view(), "/games/harrowdeep");
}

TEST_F(SettingsFile, TheHandOffFileWaitsWhileAGameFolderIsSet)
{
    const std::string text = defaultText() + "game_path = /set\n";
    writeFileText(file(), text);
    writeFileText(handOff(), "/other\n");
    const SettingsRead read = settings::read();
    EXPECT_EQ(read.settings.gamePath.view(), "/set");
    EXPECT_EQ(readFileText(handOff()), "/other\n");
    EXPECT_EQ(readFileText(file()), text);
}

TEST_F(SettingsFile, AnOversizedHandOffFileChangesNothing)
{
    writeFileText(file(), defaultText());
    const std::string big(4097, 'g');
    writeFileText(handOff(), big);
    EXPECT_TRUE(settings::read().settings.gamePath.empty());
    EXPECT_EQ(readFileText(handOff()), big);
    EXPECT_EQ(readFileText(file()), defaultText());
}

TEST_F(SettingsFile, AHandOffPathThatDoesNotFitWarnsAndIsStillDeleted)
{
    writeFileText(file(), defaultText());
    writeFileText(handOff(), std::string(1100, 'g'));
    log::Capture capture;
    EXPECT_TRUE(settings::read().settings.gamePath.empty());
    EXPECT_FALSE(files::exists(nullptr, handOff()));
    ASSERT_EQ(capture.lines().size(), 1u);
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
        const std::string xdg = c.xdg ? value(c.xdg) : "";
        const std::string home = c.home ? value(c.home) : "";
        const ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
        const ScopedEnv homeEnv("HOME", c.home ? home.c_str() : nullptr);
        const SettingsRead read = settings::read();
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
    const std::string tooLong = fits + "d";
    {
        const ScopedEnv xdg("XDG_DATA_HOME", tooLong.c_str());
        const SettingsRead read = settings::read();
        EXPECT_FALSE(read.location.folder);
        EXPECT_FALSE(read.location.file);
    }
    {
        const ScopedEnv xdg("XDG_DATA_HOME", fits.c_str());
        const SettingsRead read = settings::read();
        ASSERT_TRUE(read.location.folder);
        EXPECT_EQ(read.location.folder->size(), 512u);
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
        const Settings before = s;
        SettingsLocation location;
        location.folder.emplace();
        ASSERT_TRUE(location.folder->set(folder()));
        if (c.withFile) {
            ASSERT_TRUE(location.file.emplace().set(file()));
        }
        const std::string givenFolder = std::string_view(c.given) == "game" ? given : c.given;

        settings::rememberGameFolder(s, location, givenFolder, c.play);
        if (c.remembered) {
            EXPECT_EQ(s.gamePath.view(), given);
            Settings written;
            settings::parseText(readFileText(file()), written);
            EXPECT_EQ(written, s);
        } else {
            EXPECT_EQ(s, before);
            EXPECT_FALSE(files::exists(nullptr, file()));
        }
    }
}

} // namespace
} // namespace qm
