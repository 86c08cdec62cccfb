// The classic provider of a level's data over the sample game and small
// synthetic games: what each operation answers, which names it refuses
// before touching the disk, and where the mods folders' files are found.
#include "classic/data/classic_data.h"

#include "classic/classes/layer.h"
#include "core/classes/world_objects.h"
#include "core/creation/world_host.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "fixtures/archive_writer.h"
#include "fixtures/sample_game.h"
#include "loaders/recording_io.h"
#include "loaders/store_folder.h"
#include "rules/lookups/rules_state.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory_resource>

#include <string>
#include <vector>

namespace qm::classic {
namespace {

// Checks what a provider made by createClassicData answers, first over a private copy of the
// sample game and then over small archives written by the ScriptLookup fixture. Both fixtures set
// up their folders before a test asks for a provider. The textOf overloads turn an answer into one
// string, so that bytes, a file that is not there and an error can be compared in the same way.
// Where the order or absence of disk access matters, a RecordingIo takes the place of the system's
// and keeps the paths it was asked for.
std::string textOf(const std::optional<std::vector<uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("none");
}

// Gives "error: " and the error's name for a failed read. A read that succeeded but found no file
// goes on to the other overload and becomes "none", so the two outcomes stay apart.
std::string textOf(const Result<std::optional<std::vector<uint8_t>>>& bytes)
{
    if (!bytes) return "error: " + std::string(errorName(bytes.error()));
    return textOf(*bytes);
}

// Each test gets its own copy of the game, so a test may add files and links to the mods folders
// without changing what the others see.
class SampleClassicData : public ::testing::Test {
protected:
    // The copy must come first, since the folders opened after it lie inside it. If it fails,
    // ASSERT leaves SetUp and gtest does not run the test's body.
    void SetUp() override
    {
        ASSERT_TRUE(testing::copySampleGame(root.path()).ok());
        dat = open("dat");
        modsGame = open("mods");
        modsUser = open("user-mods");
    }

    // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
    // returns one. A folder that does not open is reported and an empty Dir is returned in its
    // place.
    files::Dir open(const std::string& path)
    {
        Result<files::Dir> dir = files::Dir::open(nullptr, root.file(path));
        EXPECT_TRUE(dir.ok()) << path;
        return dir ? std::move(*dir) : files::Dir();
    }

    // With withMods false the mods folders stay at their default, which makes a provider that
    // knows of no overrides even though the files are on disk.
    ClassicDataSources sources(Io& io, bool withMods = true)
    {
        ModsFolders mods;
        if (withMods) mods = {dirHandleOf(modsGame), dirHandleOf(modsUser)};
        return ClassicDataSources{io, dirHandleOf(dat), quirks, mods};
    }

    // Members are destroyed in reverse order, so the open folders below go before the temporary
    // folder that holds them. Keep root first.
    testing::TempDir root;
    files::Dir dat, modsGame, modsUser;
    DialogQuirks quirks = DialogQuirks::builtIn();
};

TEST_F(SampleClassicData, EveryOperationAnswersWithTheLevelsContents)
{
    const Result<std::unique_ptr<GameData>> made = createClassicData(sources(systemIo()), "L01");
    ASSERT_TRUE(made.ok()) << errorName(made.error());
    GameData& data = **made;

    const std::vector<std::string_view> entries(data.levelEntryNames().begin(), data.levelEntryNames().end());
    // The lists are compared by position, so the order of the entry names is checked as well as
    // their presence.
    EXPECT_EQ(entries, (std::vector<std::string_view>{"L01.lts", "L01.wm", "L01.wm2", "L01.cm", "L01.ar", "L01.ap",
                                                      "L01.lev", "torch.ba", "lamp.ba", "warden.act", "lantern.itm",
                                                      "pillar.ba", "traveller.hro", "to_l03.are", "to_l02.are",
                                                      "hunter.hro", "cartridges.itm", "carbine.wpn", "jerkin.itm",
                                                      "salve.itm", "iron_key.itm", "coin.itm", "patrol.pth"}));
    EXPECT_TRUE(data.levelBlockKey().empty());
    // ft_warden.ss in both mods folders' L01, moth.ba in the game's.
    std::vector<std::string> mods(data.modFiles().begin(), data.modFiles().end());
    // Sorting makes the check independent of the order in which the folders are listed.
    // ft_warden.ss stays in twice, since the list does not merge the same name from two folders.
    std::sort(mods.begin(), mods.end());
    EXPECT_EQ(mods, (std::vector<std::string>{"ft_warden.ss", "ft_warden.ss", "moth.ba"}));
    const std::vector<std::string_view> starts(data.startScripts().begin(), data.startScripts().end());
    EXPECT_EQ(starts, (std::vector<std::string_view>{"ration.itm", "scout.act"}));

    const Result<GeometryRead> geometry = data.readLevelGeometry();
    ASSERT_TRUE(geometry.ok());
    EXPECT_EQ(geometry->geometry.areas.size(), 5u);  // with the exits to L03 and L02
    EXPECT_EQ(geometry->geometry.paths.size(), 2u);
    EXPECT_EQ(data.readBackgroundImage(), (BackgroundSize{640, 480}));
    const Result<LevelBackground> background = data.readBackground();
    ASSERT_TRUE(background.ok());
    EXPECT_EQ(background->imagePath, "levels/L01/background.bkg");

    const Result<std::vector<DialogLine>> dialog = data.readDialog("intro.dlg", 0);
    ASSERT_TRUE(dialog.ok()) << errorName(dialog.error());
    ASSERT_EQ(dialog->size(), 3u);
    EXPECT_EQ((*dialog)[0].label, "Warden");

    const Result<ScriptletFile> scene = data.readScriptlets("intro");
    ASSERT_TRUE(scene.ok()) << errorName(scene.error());
    EXPECT_EQ(scene->commands.size(), 11u);
    EXPECT_EQ(scene->points.size(), 2u);

    const Result<std::optional<vars::VarsFile>> door = data.readVars("door");
    ASSERT_TRUE(door.ok() && door->has_value());
    EXPECT_EQ((*door)->pairs().size(), 3u);
    const Result<std::optional<vars::VarsFile>> warden = data.readVars("warden");
    ASSERT_TRUE(warden.ok() && warden->has_value());
    EXPECT_EQ((*warden)->pairs().size(), 6u);
    EXPECT_NE(textOf(data.readScript("warden.act")).find("#inherit actor"), std::string::npos);
    EXPECT_NE(textOf(data.readScript("ration.itm")).find("#inherit item"), std::string::npos);
    EXPECT_EQ(data.spriteFrameCount("door"), 2u);
    // A sprite that does not exist has 0 frames; there is no error to handle.
    EXPECT_EQ(data.spriteFrameCount("nothing"), 0u);
    EXPECT_TRUE(data.hasVoice("hello.wav"));
    EXPECT_FALSE(data.hasVoice("silence.wav"));

    EXPECT_NE(textOf(data.readScript("ft_warden.ss")).find("nameID = 101"), std::string::npos);
    EXPECT_EQ(textOf(data.readScript("nothing.ss")), "none");
    EXPECT_NE(textOf(data.readFromArchive(std::nullopt, "L01.ar")), "none");
    EXPECT_NE(textOf(data.readFromArchive("common", "classes\\ft_wolf.ss")), "none");
    // The script that common has just given is not found when L01 is named, so a named folder is
    // not widened to common. A folder name of ".." likewise answers that there is no file.
    EXPECT_EQ(textOf(data.readFromArchive("L01", "classes\\ft_wolf.ss")), "none");
    EXPECT_EQ(textOf(data.readFromArchive("..", "L01.ar")), "none");
}

TEST_F(SampleClassicData, UnsafeLevelNamesAreRefusedBeforeAnythingOpens)
{
    for (const std::string_view level : {"..", "a/b", "", "a\\b", "."}) {
        // A new recorder for each name starts with an empty list, so whatever it holds afterwards
        // was touched for that name.
        testing::RecordingIo io;
        const Result<std::unique_ptr<GameData>> made = createClassicData(sources(io), level);
        EXPECT_EQ(made.error(), Error::NotFound) << level;
        EXPECT_TRUE(io.touched.empty()) << level;
    }
    // A well-formed name with no level behind it gives FileNotFound, unlike the NotFound of a
    // refused name. A name of 250 characters gives a third answer, NoSpaceLeft.
    EXPECT_EQ(createClassicData(sources(systemIo()), "L99").error(), Error::FileNotFound);
    EXPECT_EQ(createClassicData(sources(systemIo()), std::string(250, 'x')).error(), Error::NoSpaceLeft);
}

// The answer of the project's builder is final even when it is an error: L01 exists for the
// classic provider, as the second builder shows, yet NoSuchLevel comes back unchanged. A null
// project builder leads straight to the classic provider.
TEST_F(SampleClassicData, TheProjectsBuilderGoesFirst)
{
    struct Project final : GameDataBuilder {
        std::vector<std::string> asked;
        Result<std::unique_ptr<GameData>> create(std::string_view level) override
        {
            asked.emplace_back(level);
            return Error::NoSuchLevel;
        }
    } project;
    ClassicDataBuilder withProject(sources(systemIo()), &project);
    EXPECT_EQ(withProject.create("L01").error(), Error::NoSuchLevel);
    EXPECT_EQ(project.asked, (std::vector<std::string>{"L01"}));
    ClassicDataBuilder classicOnly(sources(systemIo()), nullptr);
    EXPECT_TRUE(classicOnly.create("L01").ok());
}

// The count rises when the project's rules are on and the classic provider is the one asked,
// whether or not the level turns out to exist. With classic rules, or when the project's builder
// takes the request, it stays at 0.
TEST_F(SampleClassicData, AProviderMadeUnderTheProjectsRulesCountsOneClassicFallback)
{
    struct Case {
        bool projectRules;
        std::string_view level;
        bool projectBuilder;
        uint32_t fallbacks;
    };
    struct Project final : GameDataBuilder {
        Result<std::unique_ptr<GameData>> create(std::string_view) override { return Error::NoSuchLevel; }
    } project;
    const Case cases[] = {
        {true, "L01", false, 1},
        {true, "L99", false, 1}, // counted before the level's archives are looked for
        {false, "L01", false, 0},
        {true, "L01", true, 0}, // the project's own builder makes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.level << " rules " << c.projectRules << " project " << c.projectBuilder);
        // The rules state is made anew for each case, so the counts do not add up from one case to
        // the next.
        rules::RulesState rules;
        rules.setProjectRules(c.projectRules);
        ClassicDataSources counted = sources(systemIo());
        // The other tests leave this pointer at its default; the counter can be seen here because
        // the sources are given a rules state.
        counted.rules = &rules;
        ClassicDataBuilder builder(counted, c.projectBuilder ? &project : nullptr);
        // The result is dropped on purpose, since L99 and the project's builder both end in an
        // error and the case is about the count alone.
        static_cast<void>(builder.create(c.level));
        EXPECT_EQ(rules.classicFallbacks(), c.fallbacks);
    }
}

TEST_F(SampleClassicData, OverridesPreferTheLevelsFolderAndTheGamesMods)
{
    const Result<std::unique_ptr<GameData>> made = createClassicData(sources(systemIo()), "L01");
    ASSERT_TRUE(made.ok());
    GameData& data = **made;
    // The first line of each file names the folder it lies in. The carriage return is part of the
    // compared length, so "// mods" with its line end, 8 characters, cannot match a file that
    // begins "// mods/L01".
    EXPECT_EQ(textOf(data.findOverride("ft_warden.ss")).substr(0, 12), "// mods/L01\r");
    // The name is matched without regard to case.
    EXPECT_EQ(textOf(data.findOverride("FT_WARDEN.SS")).substr(0, 12), "// mods/L01\r");
    // L01 has no override of this name, so the file directly in the mods folder is used; the next
    // one is in the user's folder alone.
    EXPECT_EQ(textOf(data.findOverride("ft_wolf.ss")).substr(0, 8), "// mods\r");
    EXPECT_EQ(textOf(data.findOverride("wp_torch.ss")).substr(0, 13), "// user-mods\r");
    EXPECT_EQ(textOf(data.findOverride("nothing.ss")), "none");

    const Result<std::unique_ptr<GameData>> without = createClassicData(sources(systemIo(), false), "L01");
    ASSERT_TRUE(without.ok());
    // The same name that gave a file above now gives none, so overrides come from the folders in
    // the sources and not from a fixed place.
    EXPECT_EQ(textOf((*without)->findOverride("ft_warden.ss")), "none");
    EXPECT_TRUE((*without)->modFiles().empty());
}

// Places a file beside the mods folders and tries to reach it by path and by symbolic link, then
// checks both the answers and the paths that were opened on the way.
TEST_F(SampleClassicData, OverridesStayInsideTheModsFolders)
{
    testing::writeFileText(root.file("secret.ss"), "outside");
    // One link lies in the level's folder and one directly in the mods folder, so both places that
    // are searched meet a link that leads outside.
    ASSERT_EQ(::symlink(root.file("secret.ss").c_str(), root.file("mods/L01/link.ss").c_str()), 0);
    ASSERT_EQ(::symlink(root.file("secret.ss").c_str(), root.file("mods/outside.ss").c_str()), 0);
    testing::writeFileText(root.file("mods/big.ss"), std::string(2 * 1024 * 1024, 'x'));
    testing::writeFileText(root.file("user-mods/big.ss"), "small");
    testing::RecordingIo io;
    const Result<std::unique_ptr<GameData>> made = createClassicData(sources(io), "L01");
    ASSERT_TRUE(made.ok());
    GameData& data = **made;
    // Making the provider opens files of its own. Clearing the record leaves just what the lookups
    // below open.
    io.clear();
    // "L01/ft_warden.ss" names a file that does exist, but a name with a separator in it is still
    // refused: an override is asked for by its bare file name.
    for (const std::string_view name : {"../secret.ss", "L01/ft_warden.ss", "link.ss", "outside.ss", "", ".."}) {
        EXPECT_EQ(textOf(data.findOverride(name)), "none") << name;
    }
    EXPECT_EQ(textOf(data.findOverride(std::string(257, 'a'))), "none");
    // An answer of "none" could also come from a file that was opened and then rejected. The
    // recorded paths show that neither link and no path with ".." was opened at all.
    for (const std::string& path : io.opened) {
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
        EXPECT_EQ(path.find("link.ss"), std::string::npos) << path;
        EXPECT_EQ(path.find("outside.ss"), std::string::npos) << path;
    }
    EXPECT_EQ(textOf(data.findOverride("big.ss")), "small");  // 2 MiB in the game's mods is passed over
}

// A game of one level whose common archive holds class scripts under every
// prefix, some with long names.
class ScriptLookup : public ::testing::Test {
protected:
    // Writes entries whose contents tell where they came from, so a test reads off which of
    // several places won. L02 is given other.dat but no sprite.dat, which makes it a level that
    // cannot be opened.
    void SetUp() override
    {
        // With the 10 characters of the gamestart prefix this name makes an entry path of 112
        // characters.
        const std::string longName(102, 'n');
        const fixtures::ArchiveFile level[] = {fixtures::archiveFile("shared.s", "level")};
        const fixtures::ArchiveFile common[] = {
            fixtures::archiveFile("classes\\shared.s", "classes"),
            fixtures::archiveFile("scriptlets\\only.s", "scriptlets"),
            fixtures::archiveFile("gamestart\\only.s", "gamestart"),
            fixtures::archiveFile("gamestart\\" + longName, "long gamestart"),
            fixtures::archiveFile("GAMESTART\\", "empty start"),
            fixtures::archiveFile("classes\\edge.s", std::string(kClassTextLimit, ' ')),
            fixtures::archiveFile("classes\\huge.s", std::string(kClassTextLimit + 1, ' ')),
            fixtures::archiveFile("classes\\heir.ftr", "#inherit huge\nint hp;\n"),
        };
        folder.archive("dat/L01/other.dat", level);
        folder.archive("dat/L01/sprite.dat", {});
        folder.archive("dat/L02/other.dat", {});
        folder.archive("dat/common/other.dat", common);
        folder.archive("dat/common/lang.dat", {});
    }

    testing::StoreFolder folder;
    DialogQuirks quirks = DialogQuirks::builtIn();
};

TEST_F(ScriptLookup, NamesAreFoundByLevelThenPrefixesThatFit)
{
    const Result<std::unique_ptr<GameData>> made =
        createClassicData(ClassicDataSources{systemIo(), folder.dir("dat"), quirks, {}}, "L01");
    ASSERT_TRUE(made.ok()) << errorName(made.error());
    GameData& data = **made;
    // common has classes\shared.s too, but the level's own archive is asked first, and by the bare
    // name.
    EXPECT_EQ(textOf(data.readScript("SHARED.S")), "level");
    // The name exists under both scriptlets and gamestart, and scriptlets is tried before
    // gamestart.
    EXPECT_EQ(textOf(data.readScript("only.s")), "scriptlets");
    EXPECT_EQ(textOf(data.readScript(std::string(102, 'n'))), "long gamestart");
    EXPECT_EQ(textOf(data.readScript(std::string(105, 'n'))), "none");
    const std::vector<std::string> starts(data.startScripts().begin(), data.startScripts().end());
    // Start scripts are listed in archive order with the prefix cut off, in either case of
    // letters. The entry that is nothing but the prefix stays in the list as an empty name.
    EXPECT_EQ(starts, (std::vector<std::string>{"only.s", std::string(102, 'n'), ""}));

    EXPECT_EQ(createClassicData(ClassicDataSources{systemIo(), folder.dir("dat"), quirks, {}}, "L02").error(),
              Error::FileNotFound);
}

// Tests the size limit on both sides, by reading the entries directly and then by creating an
// object whose class inherits the entry that is too large.
TEST_F(ScriptLookup, AClassEntryOverTheLimitIsRefusedWithOneWarningNamingIt)
{
    Result<std::unique_ptr<GameData>> made =
        createClassicData(ClassicDataSources{systemIo(), folder.dir("dat"), quirks, {}}, "L01");
    ASSERT_TRUE(made.ok()) << errorName(made.error());
    const Result<std::optional<std::vector<uint8_t>>> edge = (*made)->readScript("edge.s");
    ASSERT_TRUE(edge.ok() && *edge);
    // The limit itself is still allowed: 1048576 bytes are read in full, and one byte more gives
    // StreamTooLong.
    EXPECT_EQ((*edge)->size(), kClassTextLimit);
    EXPECT_EQ(textOf((*made)->readScript("huge.s")), "error: StreamTooLong");

    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    // The world gets a plain pointer while made keeps the ownership. made is declared before the
    // world and so is destroyed after it.
    world.provider = made->get();
    world::installNameResolver(world);
    ASSERT_TRUE(install(world.runtime).ok());
    // The capture starts after the set-up, so its text holds just what creating the object logs.
    log::Capture capture;
    const Result<Object*> object = world::createObjectFromFile(world, "heir.ftr");
    ASSERT_TRUE(object.ok());
    // A class that fails to load gives a successful result with a null object, so a caller has to
    // check the pointer as well as the result.
    EXPECT_EQ(*object, nullptr);
    // The whole text is compared, which also proves that there is one warning. It names the file
    // asked for and then the one at fault: heir.ftr inherits huge, which is found as huge.s.
    EXPECT_EQ(capture.text(), "warning: heir.ftr: huge.s:0: class text over 1048576 bytes (StreamTooLong)\n");
}

} // namespace
} // namespace qm::classic
