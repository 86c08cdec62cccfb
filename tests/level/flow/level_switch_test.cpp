// The level switch over the World host and the play slot, between the
// invented levels "aa", "bb" and the battle level "xx__bb": the level left
// comes back by identity with its play state and scroll, a battle level's
// World and play state are freed, held calls run again in the new level, a
// battle left raises "AfterBattle", and a failure at each step leaves no
// play state with a World the host let go of.
#include "level/flow/level_switch.h"

#include "core/creation/level_change.h"
#include "core/objects/call_by_name.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "crt_rand/crt_rand.h"
#include "fixtures/archive_writer.h"
#include "fixtures/memory_game_data.h"
#include "fixtures/switch_memory_levels.h"
#include "level/flow/back_level.h"
#include "loaders/textures/renderer_fixture.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <string_view>

namespace qm {
namespace {

// SetUp gives each of these names a picture archive and a memory level. "cc" is not among them,
// which is what makes it the unknown level in the failure cases.
constexpr std::string_view kLevels[] = {"aa", "bb", "xx__bb"};

// Two owners have to agree here: host holds the current and kept Worlds, slot holds the current
// and kept play states, and each play state points at its World. open() puts a first level in
// play, level::switchTo then moves both owners on together, and the tests compare addresses to
// tell a level that came back from one that was made again.
class LevelSwitch : public testing::RendererTest {
protected:
    // datDir is opened on this folder and declared after it, so the handle is destroyed before the
    // folder object.
    testing::TempDir dat;
    files::Dir datDir;
    rules::RulesState rules;
    fixtures::MemoryLevelsBuilder builder;
    WorldHost host;
    level::PlaySlot slot;
    platform::FPoint scroll;
    float zoom = 1.0f;
    level::ViewCamera camera;
    uint64_t lastSeenTick = 0;
    uint64_t idleChatter = 0;
    uint64_t viewerIndex = 0;
    // Holds the addresses of the fields above, so what a switch does to the scroll can be read
    // straight from the fixture.
    level::EnterContext enter;

    void SetUp() override
    {
        RendererTest::SetUp();
        for (const std::string_view name : kLevels) {
            const std::string archive = dat.file(std::string(name) + "/sprite.dat");
            // The archive has no entries but has to exist: a switch to a level whose archive was
            // removed ends in FileNotFound, as the failure cases show.
            ASSERT_TRUE(fixtures::writeArchive(archive, std::vector<fixtures::ArchiveFile>{}).ok());
            builder.levels.emplace(std::string(name), fixtures::switchMemoryLevel(name));
        }
        auto opened = files::Dir::open(nullptr, dat.path());
        ASSERT_TRUE(opened.ok());
        // Must come before dirHandleOf(datDir) below, which takes its handle from the folder
        // opened here.
        datDir = std::move(opened).value();
        host.maker.rules = &rules;
        host.maker.builder = &builder;
        host.maker.layers = {nullptr, &fixtures::prepareWithHero};
        enter.slot = &slot;
        enter.viewerIndex = &viewerIndex;
        enter.scroll = &scroll;
        enter.zoom = &zoom;
        enter.camera = &camera;
        enter.lastSeenTick = &lastSeenTick;
        enter.idleChatter = &idleChatter;
        enter.playMode = true;
        enter.sources.io = &systemIo();
        enter.sources.renderer = &renderer();
        enter.sources.dataFolder = dirHandleOf(datDir);
    }

    // Lets go of the play states before the Worlds, because a play state points at a World that
    // world::deinit ends. The failure test also calls this between its cases, so it has to leave
    // the fixture ready for another open().
    void TearDown() override
    {
        slot.inPlay = false;
        slot.state.reset();
        slot.kept.clear();
        world::deinit(host);
    }

    World& open(std::string_view name)
    {
        World* const made = *world::restart(host, name, WorldOptions{}, nullptr);
        // The context must name the new World before level::enter runs, since the host is not
        // passed to it.
        enter.world = made;
        const Status entered = level::enter(enter, false);
        // An EXPECT, because a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(entered.ok()) << errorName(entered.error());
        return *made;
    }

    // Runs a function on the current level's object, without arguments. A failed ASSERT returns
    // from this helper only, so the calling test goes on after it.
    static void call(World& world, std::string_view function)
    {
        ASSERT_EQ(world::callByName(world.runtime, *world.currentLevel, function, {}).error, Error::None) << function;
    }

    // A missing variable and one that holds no string both read as "", so a check against "" also
    // passes when the variable does not exist.
    static std::string text(const Object& object, std::string_view name)
    {
        const VarSlot* const slot = objectVars::varByName(object, name);
        return slot && slot->value.isString() ? std::string(slot->value.asString()) : std::string();
    }

    // Index 3 * 8 + 3 = 27 is column 3 of row 3 in rows of eight cells; bit 0 of its flags is the
    // one that counts as walkable.
    static bool gateWalkable(const World& world) { return (world.geometry.walk->cells[3 * 8 + 3].flags & 1) != 0; }
};

TEST_F(LevelSwitch, ABattleAndBackBringsTheLevelLeftBackByIdentity)
{
    World& aa = open("aa");
    ASSERT_TRUE(slot.inPlay);
    // The kept play state's saved scroll is held inside its picture.
    slot.state->background.sizes.push_back({1280, 960});
    // Kept as a plain address, to prove later that the same object moved into slot.kept and back
    // out again.
    level::PlayState* const aaState = slot.state.get();
    scroll = {120, 34};
    // Changes the World after it was made, so the check at the end can tell that its geometry was
    // kept as it stood.
    call(aa, "shut");
    ASSERT_FALSE(gateWalkable(aa));
    // Read before leaving, because the return is checked as exactly one more than this.
    const int32_t restored = objectVars::intVarByName(*aa.currentLevel, "restored");
    call(aa, "leave");
    ASSERT_EQ(aa.switchTarget, "xx__bb");
    ASSERT_EQ(aa.deferredCalls.calls.size(), 2u);

    // Taken right before the switch, so that the comparison below can start from the same random
    // state.
    const crt_rand::Lcg before = crt_rand::global;
    ASSERT_TRUE(level::switchTo(host, enter, "xx__bb").ok());
    const crt_rand::Lcg after = crt_rand::global;
    World& battle = *host.current;
    EXPECT_EQ(battle.levelName, "xx__bb");
    {
        // The switch draws 1,440 numbers beside what making the battle's World draws.
        crt_rand::global = before;
        // The state of this kind of generator depends only on where it started and how many
        // numbers were drawn. Skipping 1,440 and then making the same World alone must therefore
        // end in the state the switch ended in.
        crt_rand::global.skip(1440);
        // A second host, so that making the World again does not replace the battle that is
        // current in host.
        WorldHost alone;
        alone.maker = host.maker;
        WorldOptions options;
        // Gives the comparison World the same carried data the switch used; the pointer borrows
        // from host, which outlives this block.
        options.carry = &*host.battleCarry;
        ASSERT_TRUE(world::restart(alone, "xx__bb", options, nullptr).ok());
        EXPECT_EQ(crt_rand::global.state, after.state);
        world::deinit(alone);
        // Puts the sequence back where the switch left it, so the rest of the test runs as if the
        // comparison had not happened.
        crt_rand::global = after;
    }
    ASSERT_TRUE(host.battleSnapshot.has_value());
    EXPECT_EQ(host.battleLevel, "xx__bb");
    EXPECT_EQ(host.keptWorlds.at("aa"), &aa);
    EXPECT_EQ(slot.kept.at("aa").get(), aaState);
    EXPECT_TRUE(slot.inPlay);
    EXPECT_EQ(slot.state->world, &battle);
    // The held calls ran in order: the fade, then the level load, which asks
    // for a switch on a later frame.
    EXPECT_EQ(battle.play.screen.fadeLevel, 1.0f);
    EXPECT_EQ(battle.switchTarget, "bb");
    // Drops the request for "bb", as this test goes back to "aa" instead.
    battle.switchTarget.clear();

    ASSERT_TRUE(level::switchTo(host, enter, "aa").ok());
    EXPECT_EQ(host.current, &aa);
    EXPECT_EQ(slot.state.get(), aaState);
    // Empty on both sides: "aa" was taken out when it became current, and the battle just left was
    // not put in.
    EXPECT_TRUE(host.keptWorlds.empty());
    EXPECT_TRUE(slot.kept.empty());
    EXPECT_EQ(scroll.x, 120.0f);
    EXPECT_EQ(scroll.y, 34.0f);
    EXPECT_EQ(text(*aa.currentLevel, "afterbattle"), "xx__bb");
    EXPECT_EQ(objectVars::intVarByName(*aa.currentLevel, "restored"), restored + 1);
    EXPECT_FALSE(gateWalkable(aa));
    // The battle's name stays as the previous level although its World was not kept.
    EXPECT_EQ(host.previousLevel, "xx__bb");
}

TEST_F(LevelSwitch, APlainLevelIsKeptAndItsPlayStateReused)
{
    World& aa = open("aa");
    call(aa, "away");
    // The target comes from the script: "away" stored it in switchTarget.
    ASSERT_TRUE(level::switchTo(host, enter, aa.switchTarget).ok());
    World& bb = *host.current;
    EXPECT_EQ(bb.levelName, "bb");
    // No battle was left: no after-battle call.
    ASSERT_TRUE(level::switchTo(host, enter, "AA").ok());
    // Asked for as "AA" and still found, so the kept level is looked up without regard to case.
    EXPECT_EQ(host.current, &aa);
    EXPECT_EQ(text(*aa.currentLevel, "afterbattle"), "");
    EXPECT_EQ(host.keptWorlds.at("bb"), &bb);
    // Checked first because at() throws on a missing key.
    ASSERT_EQ(slot.kept.count("bb"), 1u);
    EXPECT_EQ(slot.kept.at("bb")->world, &bb);
}

TEST_F(LevelSwitch, WithNothingInPlayThereIsNoLevelToLeave)
{
    log::Capture capture;
    // No open() has run, so slot.inPlay is false and the switch is refused with NoLevel.
    EXPECT_EQ(level::switchTo(host, enter, "bb").error(), Error::NoLevel);
    open("aa");
    // The line looked for is logged at Info, so the level is lowered for this switch and put back
    // to Warn after it; the setting is shared by the whole process.
    log::setLevel(static_cast<uint8_t>(log::LogLevel::Info));
    ASSERT_TRUE(level::switchTo(host, enter, "bb").ok());
    log::setLevel(static_cast<uint8_t>(log::LogLevel::Warn));
    bool found = false;
    // Matches only up to the tick, whose number the test does not fix.
    for (const std::string& line : capture.lines()) found = found || line.find("level -> bb (tick ") != std::string::npos;
    EXPECT_TRUE(found);
}

// Each failure leaves every play state with a World the host holds: the
// World left stays or comes back in play, or, gone with its battle, nothing is.
TEST_F(LevelSwitch, AFailureAtEachStepLeavesNoPlayStateOnALostWorld)
{
    struct Case {
        std::string_view name;
        std::string_view from;
        std::string_view target;
        Error error;
        bool stillInPlay;
    };
    // "../bb" is refused while the old World is still in place. "cc" fails only once that World
    // was let go, so "aa" has to be put back, while a battle cannot be. With the archive gone, the
    // World of "bb" can be built from memory but its pictures cannot be loaded.
    const Case cases[] = {
        {"unsafe name, before the World is let go", "aa", "../bb", Error::NotFound, true},
        {"unknown level, after the World is let go", "aa", "cc", Error::NoSuchLevel, true},
        {"unknown level from a battle", "xx__bb", "cc", Error::NoSuchLevel, false},
        {"the level's picture archive is missing", "aa", "bb", Error::FileNotFound, true},
        {"a battle's target archive is missing", "xx__bb", "bb", Error::FileNotFound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty host and slot, whatever the case before left behind.
        TearDown();
        World& from = open(c.from);
        level::PlayState* const state = slot.state.get();
        // The case's name decides this: the two that contain "archive" run without the file, so
        // rewording a name can change what it tests.
        if (c.name.find("archive") != std::string_view::npos) std::filesystem::remove(dat.file("bb/sprite.dat"));
        const Status switched = level::switchTo(host, enter, c.target);
        ASSERT_FALSE(switched.ok());
        EXPECT_EQ(switched.error(), c.error);
        EXPECT_EQ(slot.inPlay, c.stillInPlay);
        if (c.stillInPlay) {
            EXPECT_EQ(host.current, &from);
            EXPECT_EQ(slot.state.get(), state);
            EXPECT_EQ(slot.state->world, &from);
        } else {
            EXPECT_EQ(host.current, nullptr);
            EXPECT_EQ(slot.state, nullptr);
        }
        // Matches by World address, not by level name: a kept play state under the right name
        // would still fail here if its World were no longer among the kept ones.
        for (const auto& [name, kept] : slot.kept) {
            bool held = false;
            for (const auto& [key, world] : host.keptWorlds) held = held || world == kept->world;
            EXPECT_TRUE(held) << name;
        }
        // Puts the archive back for the next case; where nothing was removed it just writes the
        // same empty archive again.
        ASSERT_TRUE(fixtures::writeArchive(dat.file("bb/sprite.dat"), std::vector<fixtures::ArchiveFile>{}).ok());
    }
}

TEST_F(LevelSwitch, TheWayBackIsTheLevelsOwnBackLevelElseTheLevelLeft)
{
    log::Capture capture;
    World& aa = open("aa");
    // Nothing was left yet, so neither way back has a target and both report false.
    EXPECT_FALSE(level::backLevel(host));
    EXPECT_FALSE(level::switchToKeptLevel(host));
    ASSERT_TRUE(level::switchTo(host, enter, "xx__bb").ok());
    World& battle = *host.current;
    struct Case {
        std::string_view backlevel;
        std::string_view target;
    };
    // An empty value falls back to the level left, "bb" is taken as it is, and "../bb" is refused
    // with a warning and falls back too. That case stays last, because the check after the loop
    // reads the last logged line.
    const Case cases[] = {{"", "aa"}, {"bb", "bb"}, {"../bb", "aa"}};
    for (const Case& c : cases) {
        // The text is copied into the battle World's own arena, so it lives as long as the
        // variable that refers to it.
        objectVars::varByName(*battle.currentLevel, "backlevel")->value =
            Value::ofString(*arena::copyText(battle.stringArena, c.backlevel));
        // Cleared each time, so a target left by the case before cannot pass for this one's.
        battle.switchTarget.clear();
        EXPECT_TRUE(level::backLevel(host)) << c.backlevel;
        EXPECT_EQ(battle.switchTarget, c.target) << c.backlevel;
    }
    EXPECT_EQ(capture.lines().back(), "warning: level::Load ../bb: NotFound");
    // The developer's way back goes to the level left, whatever the level asks.
    battle.switchTarget.clear();
    EXPECT_TRUE(level::switchToKeptLevel(host));
    EXPECT_EQ(battle.switchTarget, "aa");
    // Without a level left the call reports false and leaves switchTarget empty.
    host.previousLevel.clear();
    battle.switchTarget.clear();
    EXPECT_FALSE(level::switchToKeptLevel(host));
    EXPECT_EQ(battle.switchTarget, "");
    (void)aa;
}

// The same switch between the project's levels: a component of the level
// left hears the battle's name when the party comes back.
constexpr std::string_view kReturningProject = R"(component Homecoming for level {
    fn OnAfterBattle(battle) { host.returned = host.returned + battle + ";"; }
}
level aa {
    var string returned = "";
    attach Homecoming();
}
level bb { }
battle xx__bb { }
)";

// Runs the same switch with levels that come from project script instead of the prepared memory
// levels.
class ProjectLevelSwitch : public LevelSwitch {
protected:
    void SetUp() override
    {
        // Must run first: it writes the archives, which stay in use under the same names, and the
        // memory levels that are replaced below.
        LevelSwitch::SetUp();
        rules.setProjectRules(true);
        rules.setScripts({{"home.qms", kReturningProject}});
        builder.levels.clear();
        // Only the first pair spells out its type; the list takes its element type from it and the
        // other two convert.
        for (const auto& [name, key] : {std::pair<std::string_view, std::string_view>{"aa", "level ::aa"},
                                        {"bb", "level ::bb"},
                                        {"xx__bb", "battle ::xx__bb"}}) {
            fixtures::MemoryLevel& level = builder.levels[std::string(name)];
            // Ties the memory level to its block in the script above, by kind and name, such as
            // "battle ::xx__bb".
            level.levelBlockKey = key;
            level.background = LevelBackground{};
        }
    }
};

TEST_F(ProjectLevelSwitch, TheLevelsComponentHearsTheBattleLeft)
{
    World& aa = open("aa");
    ASSERT_NE(aa.currentLevel, nullptr);
    ASSERT_TRUE(level::switchTo(host, enter, "xx__bb").ok());
    ASSERT_TRUE(battleLevel::isCombatLevel(*host.current));
    ASSERT_TRUE(level::switchTo(host, enter, "aa").ok());
    ASSERT_EQ(host.current, &aa);
    // The handler appends the name and ";" to the text, so hearing the battle twice would read
    // "xx__bb;xx__bb;" and fail.
    EXPECT_EQ(text(*aa.currentLevel, "returned"), "xx__bb;");
    // Leaving a plain level raises nothing.
    ASSERT_TRUE(level::switchTo(host, enter, "bb").ok());
    ASSERT_TRUE(level::switchTo(host, enter, "aa").ok());
    EXPECT_EQ(text(*aa.currentLevel, "returned"), "xx__bb;");
}

} // namespace
} // namespace qm
