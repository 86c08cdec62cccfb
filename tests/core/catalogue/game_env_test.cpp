// The game environment of a project: the classic game's "dat" folder, the
// rules, the parsed modules, the required rows, the battles' starts, and
// every folder the loader opened closed again when it fails.
#include "core/catalogue/game_env_loader.h"

#include "loaders/recording_io.h"
#include "core/parsed_sources.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm::core {
namespace {

using testing::NamedSource;
using testing::ParsedSources;

// Every required row kind, as rows.
constexpr std::string_view kAllRows =
    "Campaign();\nWindows();\nMainMenu();\nExeMusic();\nUiSounds();\nExeAnims();\nHoldPoints();\n";

// Runs computeStarts without a project folder. The battle blocks are parsed apart from the texts,
// which are passed as plain name and text, so the scripts in the cases need not be complete
// sources.
std::vector<BattleStart> starts(const std::vector<NamedSource>& texts, std::string_view battleBlocks)
{
    ParsedSources parsed({{"blocks.qms", std::string(battleBlocks)}});
    ModuleList modules{parsed.modules, true};
    std::vector<rules::Source> sources;
    for (const NamedSource& source : texts) sources.push_back({source.name, source.text});
    return computeStarts(sources, modules);
}

// A battle's start is the location from which it is reached, directly, through a scene or through
// another battle. Folder names decide what a source counts as.
TEST(BattleStarts, PhasesOfScenesLocationsAndBattles)
{
    struct Case {
        std::string_view name;
        std::vector<NamedSource> texts;
        std::vector<BattleStart> expected;
    };
    // The battles that exist. A load of any other level, such as market below, adds no start.
    const std::string_view blocks = "battle pit { }\nbattle Arena { }\nbattle inner { }\nbattle outer { }\n";
    // In the first case the scene Intro loads pit and a script in town starts INTRO, so pit starts
    // from town. In the chained case inner is first reached from outer, outer is reached from
    // town, and so inner ends at town as well. Two battles that start just each other have no
    // location to end at and keep one another, without looping. Repeated loads of pit, in either
    // file and in either case, give one start.
    const Case cases[] = {
        {"SceneLoadsABattleALocationStartsTheScene",
         {{"scenes/intro.qms", "scene \"Intro\" {\n  LOADLEVEL(\"pit\");\n}\n"},
          {"locations/town/a.qms", "fn f() { scene::Start(\"INTRO\"); }\n"}},
         {{"pit", "town"}}},
        {"SceneWithoutAQuotedNameAddsNothing",
         {{"scenes/intro.qms", "scene intro {\n  LOADLEVEL(\"pit\");\n}\n \"Intro\""},
          {"locations/town/a.qms", "scene::Start(\"intro\");\n"}},
         {}},
        {"LocationLoadsBattlesOnceEach",
         {{"locations/town/a.qms", "level::Load(\"pit\");\nlevel::Load(\"pit\");\nlevel::LoadAB(\"arena\");\n"
                                   "level::Load(\"market\");\n"},
          {"locations/town/b.qms", "level::Load(\"PIT\");\n"}},
         {{"pit", "town"}, {"arena", "town"}}},
        {"SourcesOutsideALocationFolderAreSkipped",
         {{"locations/a.qms", "level::Load(\"pit\");\n"}, {"other/town/a.qms", "level::Load(\"pit\");\n"}},
         {}},
        {"ABattleStartedFromABattleTakesThatBattlesLocation",
         {{"battles/outer/a.qms", "level::Load(\"inner\");\n"}, {"locations/town/a.qms", "level::Load(\"outer\");\n"}},
         {{"inner", "town"}, {"outer", "town"}}},
        {"BattlesThatOnlyStartEachOtherStayAsTheyAre",
         {{"battles/outer/a.qms", "level::Load(\"inner\");\n"}, {"battles/inner/a.qms", "level::Load(\"outer\");\n"}},
         {{"inner", "outer"}, {"outer", "inner"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(starts(c.texts, blocks), c.expected) << c.name;
}

// Despite its name the function returns the quoted text after the search string, not the line.
TEST(BattleStarts, LineContaining)
{
    struct Case {
        std::string_view text;
        std::string_view search;
        size_t start;
        std::optional<std::string_view> expected;
    };
    // Both quotes must follow the match on its own line, so a line break before or inside them
    // gives nothing, and quotes ahead of the match are passed over. Empty quotes give an empty
    // text, which is not the same as no value. Starting at 1 skips the match at 0, and a start
    // past the end of the text gives no value.
    const Case cases[] = {
        {"level::Load(\"pit\")", "level::Load(", 0, "pit"},
        {"x level::Load( a, \"b\", \"c\")", "level::Load(", 0, "b"},
        {"level::Load(\"pit\")", "level::Load(", 1, std::nullopt},
        {"level::Load(\n\"pit\")", "level::Load(", 0, std::nullopt},
        {"level::Load(\"pit\n\")", "level::Load(", 0, std::nullopt},
        {"\"before\" level::Load()", "level::Load(", 0, std::nullopt},
        {"level::Load(\"\")", "level::Load(", 0, ""},
        {"", "level::Load(", 0, std::nullopt},
        {"a", "a", 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineContaining(c.text, c.search, c.start), c.expected) << c.text << " from " << c.start;
}

// A classic game folder (with "dat" under the given name) and a project
// folder beside it.
class GameEnvLoad : public ::testing::Test {
protected:
    void makeDat(std::string_view name) { makeDatIn(temp_, name); }
    // Takes the root as a parameter so that a test can use a new folder for each case. A failed
    // assertion here leaves just this helper, not the calling test.
    static void makeDatIn(const testing::TempDir& root, std::string_view name)
    {
        ASSERT_TRUE(files::makePath(root.file("game/" + std::string(name))).ok());
    }

    // Loads from the fixture's own folder. Leaving out classicGame means that none was given at
    // start-up, which differs from giving an empty one.
    Result<OwnedDir> load(std::vector<ProjectSource> sources, std::string_view manifestGame,
                            std::optional<std::string_view> classicGame = std::nullopt)
    {
        return loadIn(temp_, std::move(sources), manifestGame, classicGame);
    }
    // The sources and the game path are kept in members because the loader's input refers to them
    // and tests go on reading env after this function has returned.
    Result<OwnedDir> loadIn(const testing::TempDir& root, std::vector<ProjectSource> sources,
                              std::string_view manifestGame, std::optional<std::string_view> classicGame)
    {
        sources_ = std::move(sources);
        game_ = root.file(std::string(manifestGame));
        // An empty name stands for a manifest without a game, so the path just built from the root
        // is dropped.
        if (manifestGame.empty()) game_.clear();
        ProjectEnv project;
        project.manifest.game = game_;
        const GameEnvInput input{io, workingFolder(), project, sources_, classicGame};
        return loadGameEnv(env, rules, input);
    }

    testing::TempDir temp_;
    // Counts the folders still open, which is how a leak on a failed load becomes visible.
    testing::RecordingIo io;
    GameEnv env;
    rules::RulesState rules;
    std::vector<ProjectSource> sources_;
    std::string game_;
};

// Each case stops the load at a different step. Whatever was opened by then must be closed, and
// env must not hold half a result.
TEST_F(GameEnvLoad, FailuresCloseEveryFolderAndPublishNothing)
{
    struct Case {
        std::string_view name;
        std::string_view dat; // empty: none
        std::string_view manifestGame;
        std::optional<std::string_view> classicGame;
        std::string rows;
        Error error;
    };
    // An empty classic game still counts as given: it hides the manifest's usable "game" and ends
    // in NoGame. Two cases have no dat folder; in the one named DatIsAFile an empty file takes its
    // place, which changes the error from FileNotFound to NotDir. MissingRow finds its folders and
    // fails on the rows, so there are open folders to close.
    const Case cases[] = {
        {"NoGamePath", "dat", "", std::nullopt, std::string(kAllRows), Error::NoGame},
        {"AnEmptyClassicGameCountsAsGiven", "dat", "game", "", std::string(kAllRows), Error::NoGame},
        {"NoGameFolder", "dat", "elsewhere", std::nullopt, std::string(kAllRows), Error::FileNotFound},
        {"GameWithoutDat", "", "game", std::nullopt, std::string(kAllRows), Error::FileNotFound},
        {"DatIsAFile", "", "game", std::nullopt, std::string(kAllRows), Error::NotDir},
        {"MissingRow", "dat", "game", std::nullopt, "Campaign();\n", Error::MissingRow},
    };
    for (const Case& c : cases) {
        // A new root for each case, so a dat folder made for one cannot help the next.
        const testing::TempDir root;
        ASSERT_TRUE(files::makePath(root.file("game")).ok());
        if (!c.dat.empty()) makeDatIn(root, c.dat);
        if (c.name == "DatIsAFile") testing::writeFileText(root.file("game/dat"), "");
        // Cleared so that the checks below speak of this load and not of an earlier one.
        env = GameEnv();
        const log::Capture capture;
        const Result<OwnedDir> dat = loadIn(root, {{"a.qms", c.rows}}, c.manifestGame, c.classicGame);
        EXPECT_EQ(dat.error(), c.error) << c.name;
        // A failed result hands the caller no folder to close, so the loader has to bring the
        // count back to zero by itself.
        EXPECT_EQ(io.openFolders, 0) << c.name;
        EXPECT_FALSE(env.modules.loaded) << c.name;
        EXPECT_TRUE(env.starts.empty()) << c.name;
    }
}

// A project must have a row of each required kind, or for some kinds a field in its game block. A
// failed load names one missing kind even when several are missing.
TEST_F(GameEnvLoad, RequiredRowsFirstMissingKindOnly)
{
    struct Case {
        std::string_view name;
        std::string source;
        std::string_view warning; // empty: loads
    };
    // Gives the full set of rows less one. The kind must be spelled as in kAllRows: otherwise find
    // gives npos and erase throws.
    auto without = [](std::string_view kind) {
        std::string rows(kAllRows);
        const std::string line = std::string(kind) + "();\n";
        rows.erase(rows.find(line), line.size());
        return rows;
    };
    // Row kinds ignore case, but the fields of the game block do not: start replaces the Campaign
    // row and Start does not. Windows has no field that replaces it, whatever the spelling. With
    // Campaign and Windows both gone the warning is about Campaign, which is checked first.
    const Case cases[] = {
        {"All", std::string(kAllRows), ""},
        {"LowerCaseKindCounts", "campaign();\nwindows();\nmainmenu();\nexemusic();\nuisounds();\nexeanims();\n"
                                "holdpoints();\n", ""},
        {"GameBlockFieldsStandIn",
         without("Campaign") + "game main { start = 1; music = 1; anims = 1; holds = 1; }\n", ""},
        {"NoCampaign", without("Campaign"),
         "warning: rules: no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)"},
        {"CapitalisedGameFieldDoesNotCount", without("Campaign") + "game main { Start = 1; }\n",
         "warning: rules: no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)"},
        {"CampaignAndWindowsMissingNamesCampaignOnly", "MainMenu();\nExeMusic();\nUiSounds();\nExeAnims();\nHoldPoints();\n",
         "warning: rules: no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)"},
        {"NoWindowsWhateverTheGameBlock", without("Windows") + "game main { windows = 1; Windows = 1; }\n",
         "warning: rules: no Windows(\u2026) row: a project needs one (no Classic default stands in)"},
        {"NoMainMenu", without("MainMenu"),
         "warning: rules: no MainMenu(\u2026) row: a project needs one (no Classic default stands in)"},
        {"NoExeMusic", without("ExeMusic"),
         "warning: rules: no game music: the game block needs music = Music(level_up = \"\u2026\", battle_enter = "
         "\"\u2026\", \u2026)"},
        {"NoUiSounds", without("UiSounds"),
         "warning: rules: no UiSounds(\u2026) row: a project needs one (no Classic default stands in)"},
        {"NoExeAnims", without("ExeAnims"),
         "warning: rules: no game anims: the game block needs anims = Anims(fight_look = \"\u2026\", "
         "fight_look_two_handed = \"\u2026\", hide_back = \"\u2026\")"},
        {"NoHoldPoints", without("HoldPoints"),
         "warning: rules: no game holds: the game block needs holds = Holds(one_hand = \"\u2026\", two_hands = "
         "\"\u2026\", back = \"\u2026\")"},
    };
    makeDat("dat");
    for (const Case& c : cases) {
        env = GameEnv();
        const log::Capture capture;
        const Result<OwnedDir> dat = load({{"a.qms", c.source}}, "game");
        // Keeps the warnings about missing rows and leaves out others a load may print, so the
        // comparison below can demand exactly one line.
        std::vector<std::string> rowLines;
        for (const std::string& line : capture.lines())
            if (line.starts_with("warning: rules: no ")) rowLines.push_back(line);
        if (c.warning.empty()) {
            EXPECT_TRUE(dat.ok()) << c.name;
            EXPECT_TRUE(rowLines.empty()) << c.name;
        } else {
            EXPECT_EQ(dat.error(), Error::MissingRow) << c.name;
            EXPECT_EQ(rowLines, std::vector<std::string>{std::string(c.warning)}) << c.name;
        }
    }
}

// A successful load from start to end, with one source that does not parse among the good ones.
TEST_F(GameEnvLoad, PublishesModulesStartsAndProjectRules)
{
    // Capitals on purpose: the folder is found whatever the case of its name, also on a file
    // system that minds case.
    makeDat("DAT");
    const log::Capture capture;
    // The line about the classic game is an info line, so the level is raised to let it through to
    // the capture.
    log::setLevel(2);
    const Result<OwnedDir> dat =
        load({{"battles/pit/a.qms", "battle pit { }\n"},
              {"locations/town/a.qms", "level town { }\nfn go() { level::Load(\"pit\"); }\n"},
              {"broken.qms", "level {"},
              {"rows.qms", std::string(kAllRows)}},
             "game");
    ASSERT_TRUE(dat.ok()) << errorName(dat.error());
    EXPECT_TRUE(dat->isOpen());
    EXPECT_TRUE(rules.projectRules());
    ASSERT_TRUE(env.modules.loaded);
    ASSERT_EQ(env.modules.modules.size(), 3u); // the broken source is left out
    // The modules keep the order of the sources.
    EXPECT_EQ(env.modules.modules[1]->sourceName, "locations/town/a.qms");
    // The script in the town folder loads pit, which is a battle block in another source, so the
    // starts are worked out across files.
    EXPECT_EQ(env.starts, (std::vector<BattleStart>{{"pit", "town"}}));
    // The environment holds the same handle that the returned folder owns, so the caller must keep
    // that result for as long as it uses env.
    EXPECT_EQ(env.project.dat.value, dat->handle().value);
    // The broken source is missing from the modules but still counted among the sources, so an
    // index into one list does not fit the other.
    EXPECT_EQ(env.sources.size(), 4u);
    // The manifest's game is named with its real path.
    const std::vector<std::string> lines = capture.lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("info: classic game: /"); }),
              lines.end());
    // Block names are looked up without regard to case.
    EXPECT_TRUE(modules::findBlock(env.modules, {"level"}, "TOWN").has_value());
}

// The manifest names a folder that does not exist, so a load that succeeds cannot have used it.
TEST_F(GameEnvLoad, TheStartUpsClassicGameWinsOverTheManifests)
{
    makeDat("dat");
    const std::string classic = temp_.file("game");
    const log::Capture capture;
    // Needed for the check below to mean anything: at a lower level the info line would be absent
    // in any case.
    log::setLevel(2);
    const Result<OwnedDir> dat = load({{"rows.qms", std::string(kAllRows)}}, "nowhere", classic);
    ASSERT_TRUE(dat.ok());
    for (const std::string& line : capture.lines()) EXPECT_FALSE(line.starts_with("info: classic game")) << line;
}

// Three files declare the same level and disagree on its music. The load still succeeds and
// reports the clashes.
TEST_F(GameEnvLoad, PiecesAreFoldedAndClashesPrinted)
{
    makeDat("dat");
    const log::Capture capture;
    const Result<OwnedDir> dat = load({{"locations/a.qms", "level hall { music = \"a\"; }\n"},
                                         {"locations/b.qms", "\n\n\nlevel hall { music = \"b\"; }\n"},
                                         {"locations/c.qms", "level hall { music = \"c\"; }\n"},
                                         {"rows.qms", std::string(kAllRows)}},
                                        "game");
    ASSERT_TRUE(dat.ok());
    std::vector<std::string> folds;
    for (const std::string& line : capture.lines())
        if (line.find("level hall") != std::string::npos) folds.push_back(line);
    // Both later pieces are compared with the first file, so c is reported against a and not
    // against b. The position given is that of the later piece.
    EXPECT_EQ(folds, (std::vector<std::string>{
                         "warning: locations/b.qms:4: level hall: field music is in locations/a.qms and locations/b.qms",
                         "warning: locations/c.qms:1: level hall: field music is in locations/a.qms and locations/c.qms"}));
}

} // namespace
} // namespace qm::core
