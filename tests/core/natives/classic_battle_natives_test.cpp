// The classic battle scripts' natives: props stood on grid points, free
// tiles, health, weapon skills and levels, the turn number, the nearest
// fighter of a side and an enemy locked on a target.
#include "core/natives/natives.h"

#include "core/battle_actions_double.h"
#include "core/battle_scene.h"
#include "core/objects/object_vars.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qm::classicBattleNativesTest {
namespace {

using testing::BattleScene;

Value text(std::string_view value) { return Value::ofString(value); }

// Calls natives by their classic name and keeps the battle log as text. Its printed() hides the
// one inherited from BattleScene, which is why the base version is called with its full name
// inside the class.
class ClassicScene : public BattleScene {
public:
    std::string logText;
    StringWriter logWriter{logText};

    ClassicScene() { world.battle.battleLog = &logWriter; }

    std::string printed(std::string_view native, const std::vector<Value>& args)
    {
        NativeResult result;
        // Starts as an error so that a misspelt or unregistered name shows up as an error name
        // instead of a default value that looks like an answer. A native that succeeds therefore
        // has to set Error::None itself.
        result.error = Error::ScriptFault;
        // The function is run straight from the registration list, with the world as its context
        // and no calling object. The loop does not stop at a match, so a classic name registered
        // twice would run both and keep the last result.
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &world, world.runtime, nullptr, args.data(),
                                static_cast<uint32_t>(args.size()));
        if (result.error != Error::None) return std::string(errorName(result.error));
        return BattleScene::printed(result.value);
    }

    // Answers "none" when the object has no such variable, which differs from a variable that
    // holds nil.
    std::string var(const Object& object, std::string_view name)
    {
        const VarSlot* slot = object.varById(*names::intern(name));
        return slot ? BattleScene::printed(slot->value) : "none";
    }
};

TEST(ClassicBattleNatives, AFreeTileIsOnTheGridUnblockedAndUnheld)
{
    ClassicScene scene;
    scene.startBattle(4, 3);
    // One entry for each tile of the 4 by 3 grid, stored row after row, so the size has to follow
    // the numbers given to startBattle.
    scene.world.battle.walkBlocks.assign(12, 0);
    scene.world.battle.walkBlocks[1] = 1;  // column 1, row 0
    scene.fighter(*scene.actor("rat"), BattleSide::Enemy, 2, 0);
    struct Row {
        int32_t column, row;
        std::string_view answer;
    };
    // Column 1 is blocked and column 2 is held by the rat. Tile 3,2 is the last one on the grid,
    // while 4,0 and 0,3 are the first ones past its edges.
    const Row rows[] = {{0, 0, "1"}, {1, 0, "0"}, {2, 0, "0"}, {3, 2, "1"}, {-1, 0, "0"}, {4, 0, "0"}, {0, 3, "0"}};
    for (const Row& row : rows)
        EXPECT_EQ(scene.printed("AIFreeTile", {Value::ofInt(row.column), Value::ofInt(row.row)}), row.answer)
            << row.column << "," << row.row;
    EXPECT_EQ(scene.printed("AIFreeTile", {Value::ofInt(0)}), "0");
    // Tile 0,0 was free a moment ago and nothing on the grid has changed, so the 0 that follows
    // comes from the battle being over.
    scene.world.battle.active = 0;
    EXPECT_EQ(scene.printed("AIFreeTile", {Value::ofInt(0), Value::ofInt(0)}), "0");
}

TEST(ClassicBattleNatives, APropStandsOnAGridPointOnlyWithAGrid)
{
    ClassicScene scene;
    // The placement is read back from these variables, so the crate is given all four of them.
    Object* const crate = scene.actor("crate", {{"x", Value::ofFloat(0)}, {"y", Value::ofFloat(0)},
                                                {"z", Value::ofFloat(0)}, {"angle", Value::ofFloat(0)}});
    const std::vector<Value> args = {text("crate"), Value::ofFloat(1.5f), Value::ofInt(2), Value::ofInt(90)};
    // Without a grid there is nothing to turn the point into a position, so the call answers 0 and
    // the actor stays unplaced.
    EXPECT_EQ(scene.printed("PlaceCombatActor", args), "0");
    EXPECT_EQ(crate->host->actor.placed, 0);
    LevelGrid grid;
    grid.centerX = 100;
    grid.centerY = 200;
    grid.centerZ = 7;
    grid.xSize = 10;
    grid.ySize = 20;
    scene.world.geometry.grid = grid;
    EXPECT_EQ(scene.printed("PlaceCombatActor", args), "1");
    EXPECT_EQ(crate->host->actor.placed, 1);
    const objectVars::Position at = objectVars::position(*crate);
    // The point is scaled by the tile size and added to the centre: 100 + 1.5 * 10 = 115 and 200 +
    // 2 * 20 = 240. No half tile is added, unlike for a large time bomb. The height is the grid's
    // own centerZ.
    EXPECT_FLOAT_EQ(at.x, 115.0f);
    EXPECT_FLOAT_EQ(at.y, 240.0f);
    EXPECT_FLOAT_EQ(at.z, 7.0f);
    // The argument is in degrees and the variable in radians, so 90 becomes half of pi.
    EXPECT_NEAR(objectVars::angle(*crate)->value.asFloat(), 1.5707964f, 1e-6f);
    // An item is refused even though the grid is now in place.
    scene.harness.make("sign", HostKind::Item);
    EXPECT_EQ(scene.printed("PlaceCombatActor", {text("sign"), Value::ofInt(0), Value::ofInt(0), Value::ofInt(0)}),
              "0");
    EXPECT_EQ(scene.printed("PlaceCombatActor", {text("crate"), Value::ofInt(0), Value::ofInt(0)}), "0");
}

TEST(ClassicBattleNatives, HealthIsReadAndSetFromIntsOnly)
{
    ClassicScene scene;
    scene.startBattle();
    Object* const rat = scene.actor("rat", {{"hp", Value::ofInt(12)}});
    struct Row {
        std::string_view label;
        std::vector<Value> args;
        std::string_view hp;
    };
    // The rows share one rat and run in order. The first takes hp from 12 to -4, which also shows
    // that a negative value is not raised to 0, and the later ones must leave that -4 alone.
    const Row rows[] = {
        {"an int", {text("rat"), Value::ofInt(-4)}, "-4"},
        {"a float does nothing", {text("rat"), Value::ofFloat(10.0f)}, "-4"},
        {"a text does nothing", {text("rat"), text("10")}, "-4"},
        {"one argument does nothing", {text("rat")}, "-4"},
    };
    for (const Row& row : rows) {
        // The answer is 0 whether or not the health changed, so only the variable tells the two
        // cases apart.
        EXPECT_EQ(scene.printed("FighterSetHp", row.args), "0") << row.label;
        EXPECT_EQ(scene.var(*rat, "hp"), row.hp) << row.label;
    }
    // The name is matched without regard to case. An unknown name answers 0, which a caller cannot
    // tell from a fighter whose hp is 0.
    EXPECT_EQ(scene.printed("FighterGetHp", {text("RAT")}), "-4");
    EXPECT_EQ(scene.printed("FighterGetHp", {text("nobody")}), "0");
    // Only a bound call (from module code) is logged.
    EXPECT_EQ(scene.logText, "");
    // Set by hand to stand for a call from module code, because printed() runs the function
    // directly. The same native left the log empty until now.
    scene.world.runtime.inNative = true;
    EXPECT_EQ(scene.printed("FighterSetHp", {text("rat"), Value::ofInt(30)}), "0");
    EXPECT_EQ(scene.logText, "  rat: hp set 30\n");
}

TEST(ClassicBattleNatives, WeaponSkillsAreKeyedByTheWeaponsClassicId)
{
    ClassicScene scene;
    Object* const ayla = scene.actor("ayla");
    EXPECT_EQ(scene.printed("FighterSetWeaponSkillLevel", {text("ayla"), Value::ofInt(101), Value::ofInt(2)}), "0");
    EXPECT_EQ(scene.printed("FighterSetWeaponSkillLevel", {text("ayla"), Value::ofInt(102), Value::ofInt(1)}), "0");
    // Setting 101 again replaces its level instead of adding a second entry, and the entry keeps
    // its place ahead of 102. The next call lacks a level, so 103 never appears.
    EXPECT_EQ(scene.printed("FighterSetWeaponSkillLevel", {text("ayla"), Value::ofInt(101), Value::ofInt(5)}), "0");
    EXPECT_EQ(scene.printed("FighterSetWeaponSkillLevel", {text("ayla"), Value::ofInt(103)}), "0");
    std::string skills;
    for (const WeaponSkill& skill : ayla->host->weaponSkills)
        skills += std::to_string(skill.classicId) + ":" + std::to_string(skill.level) + ";";
    EXPECT_EQ(skills, "101:5;102:1;");
}

TEST(ClassicBattleNatives, ALevelTakesTheExperienceOfItsRow)
{
    ClassicScene scene;
    std::vector<rows::ExpLevelRow> levels(2);
    levels[0].level = 2;
    levels[0].exp = 100;
    levels[1].level = 3;
    levels[1].exp = 250;
    rows::RowTables tables;
    // The entry points into the vector's own storage and counts rows, not bytes. levels must
    // therefore stay alive and keep its size for as long as the table is read.
    tables.lists[static_cast<size_t>(rows::ExpLevelRow::kSlot)] = {
        reinterpret_cast<const std::byte*>(levels.data()), static_cast<uint32_t>(levels.size())};
    ASSERT_TRUE(scene.harness.rules.publishLookup(tables).ok());
    Object* const ayla = scene.actor("ayla", {{"level", Value::ofInt(1)}, {"experience", Value::ofFloat(5)}});
    struct Row {
        int32_t level;
        std::string_view experience;
    };
    // Level 99 has no row: the level is still set, but experience becomes 0 rather than keeping
    // the 250 from the row before. Going down to 2 afterwards works like going up.
    const Row rows[] = {{3, "250"}, {99, "0"}, {2, "100"}};
    for (const Row& row : rows) {
        EXPECT_EQ(scene.printed("FighterSetLevel", {text("ayla"), Value::ofInt(row.level)}), "0");
        EXPECT_EQ(scene.var(*ayla, "level"), std::to_string(row.level));
        EXPECT_EQ(scene.var(*ayla, "experience"), row.experience) << row.level;
    }
}

TEST(ClassicBattleNatives, NearestIsTheClosestLivingFighterOfTheSide)
{
    ClassicScene scene;
    scene.startBattle();
    scene.world.battle.turn = 4;
    scene.fighter(*scene.actor("ayla"), BattleSide::Hero, 0, 0);
    // Stands exactly on the point searched from, so it would win at distance 0 if removed fighters
    // were counted.
    scene.fighter(*scene.actor("dead"), BattleSide::Enemy, 5, 5).removed = 1;
    scene.fighter(*scene.actor("west"), BattleSide::Enemy, 3, 5);
    scene.fighter(*scene.actor("east"), BattleSide::Enemy, 7, 5);
    // One tile from 5,5 and so closer than west or east, which are both two tiles away. The search
    // for an enemy has to pass it over because of its side.
    scene.fighter(*scene.actor("crate"), BattleSide::Neutral, 5, 6);
    std::vector<Value> items = {Value::ofInt(5), Value::ofInt(5)};
    std::vector<Value> one = {Value::ofInt(2)};
    std::vector<Value> texts = {text("1"), text(" 1 ")};
    struct Row {
        std::string_view label;
        std::vector<Value> args;
        std::string_view answer;
    };
    // Texts in the list are read as numbers with the spaces ignored, so "1" and " 1 " mean the
    // point 1,1. A point needs two elements. A side with no fighter in the battle answers nil,
    // just as a malformed call does.
    const Row rows[] = {
        {"a tie goes to the first listed", {Value::ofList(items), text("enemy")}, "@west"},
        {"side words ignore case", {Value::ofList(items), text("NEUTRAL")}, "@crate"},
        {"numbers from texts", {Value::ofList(texts), text("hero")}, "@ayla"},
        {"a list of one element", {Value::ofList(one), text("hero")}, "nil"},
        {"no list", {Value::ofInt(5), text("hero")}, "nil"},
        {"no such side", {Value::ofList(items), text("civilian")}, "nil"},
        {"one argument", {Value::ofList(items)}, "nil"},
    };
    for (const Row& row : rows) EXPECT_EQ(scene.printed("BattleNearest", row.args), row.answer) << row.label;
    EXPECT_EQ(scene.printed("AIGetTurnNo", {}), "4");
    // The fighters and the turn number 4 are still stored, yet both natives stop reporting them
    // once the battle is inactive.
    scene.world.battle.active = 0;
    EXPECT_EQ(scene.printed("BattleNearest", {Value::ofList(items), text("enemy")}), "nil");
    EXPECT_EQ(scene.printed("AIGetTurnNo", {}), "0");
}

TEST(ClassicBattleNatives, ALockedEnemyKeepsTheTargetsNameAndTheTargetMode)
{
    ClassicScene scene;
    Object* const rat = scene.actor("rat", {{"ai_mode", Value::ofFloat(0)}});
    // A text mode makes an unwanted write easy to see: the call with one argument must leave both
    // this word and the empty target name as they were.
    Object* const bat = scene.actor("bat", {{"ai_mode", text("free")}});
    std::string name = "ayla";
    EXPECT_EQ(scene.printed("AITargetLock", {text("rat"), text(name)}), "0");
    name = "bram";  // the name is a copy
    EXPECT_EQ(rat->host->forcedTargetName, "ayla");
    EXPECT_EQ(scene.var(*rat, "ai_mode"), "1");
    EXPECT_EQ(scene.printed("AITargetLock", {text("bat")}), "0");
    EXPECT_EQ(bat->host->forcedTargetName, "");
    EXPECT_EQ(scene.var(*bat, "ai_mode"), "\"free\"");
}

TEST(ClassicBattleNatives, AnAppearingFighterRecordsItsRequestAndStandsOnAGrid)
{
    struct Row {
        std::string_view label;
        int32_t footprint;
        bool grid;
        std::array<float, 2> at;  // x, y after the call
    };
    // With tiles of size 1 the position is the tile plus half the side of the footprint. One tile
    // gives 2 + 0.5 = 2.5, footprint 4 is two tiles wide and gives 2 + 1 = 3, and footprint 9 is
    // three wide and gives 2 + 1.5 = 3.5.
    const Row rows[] = {
        {"no grid: only the request", 1, false, {0, 0}},
        {"one tile", 1, true, {2.5f, 3.5f}},
        {"footprint 4", 4, true, {3.0f, 4.0f}},
        {"footprint 9", 9, true, {3.5f, 4.5f}},
    };
    for (const Row& row : rows) {
        ClassicScene scene;
        if (row.grid) {
            LevelGrid grid;
            grid.xSize = 1;
            grid.ySize = 1;
            scene.world.geometry.grid = grid;
        }
        Object* const rat = scene.actor("rat", {{"x", Value::ofFloat(0)}, {"y", Value::ofFloat(0)},
                                                {"footprint_tiles", Value::ofInt(row.footprint)}});
        EXPECT_EQ(scene.printed("AIEnemyAppear", {text("rat"), Value::ofInt(2), Value::ofInt(3), Value::ofInt(-1),
                                                  Value::ofInt(7)}),
                  "0")
            << row.label;
        // The request is recorded with or without a grid; only the placing depends on one. The
        // last two arguments are kept unchanged and in order, including the -1.
        const AppearRequest& request = rat->host->appear;
        EXPECT_EQ(request.set, 1) << row.label;
        EXPECT_EQ(request.column, 2) << row.label;
        EXPECT_EQ(request.row, 3) << row.label;
        EXPECT_EQ(request.numbers, (std::array<int32_t, 2>{-1, 7})) << row.label;
        EXPECT_EQ(rat->host->actor.placed, row.grid ? 1 : 0) << row.label;
        EXPECT_FLOAT_EQ(objectVars::position(*rat).x, row.at[0]) << row.label;
        EXPECT_FLOAT_EQ(objectVars::position(*rat).y, row.at[1]) << row.label;
    }
    ClassicScene scene;
    Object* const rat = scene.actor("rat");
    // One argument short, so not even a partial request is recorded.
    EXPECT_EQ(scene.printed("AIEnemyAppear", {text("rat"), Value::ofInt(2), Value::ofInt(3), Value::ofInt(0)}), "0");
    EXPECT_EQ(rat->host->appear.set, 0);
}

TEST(ClassicBattleNatives, EndTurnWaitsForARunningHeroAction)
{
    struct Row {
        std::string_view label;
        bool active;
        BattlePhase phase;
        BattleActionKind action;
        std::vector<std::string> calls;
        uint8_t requested;
    };
    // Only an action running in the heroes' phase delays the end of the turn: it sets the request
    // flag and leaves the battle uncalled. In the enemies' phase a running attack does not hold it
    // back. Without a battle neither happens.
    const Row rows[] = {
        {"the heroes' turn, nothing running", true, BattlePhase::Player, BattleActionKind::None, {"end turn"}, 0},
        {"the heroes' turn, a walk running", true, BattlePhase::Player, BattleActionKind::Walk, {}, 1},
        {"the enemies' turn ends the heroes' at once", true, BattlePhase::Enemy, BattleActionKind::Attack,
         {"end turn"}, 0},
        {"no battle", false, BattlePhase::Player, BattleActionKind::None, {}, 0},
    };
    for (const Row& row : rows) {
        ClassicScene scene;
        testing::BattleActionsDouble actions(scene.harness);
        scene.world.services.battleActions = &actions;
        scene.world.battle.active = row.active ? 1 : 0;
        scene.world.battle.phase = row.phase;
        scene.world.battle.action.kind = row.action;
        // The answer is 0 in every case, so the recorded calls and the flag carry the result.
        EXPECT_EQ(scene.printed("EndTurnGlobal", {}), "0") << row.label;
        EXPECT_EQ(actions.calls, row.calls) << row.label;
        EXPECT_EQ(scene.world.battle.endTurnRequested, row.requested) << row.label;
    }
}

TEST(ClassicBattleNatives, LargeTimeBombsAreNumberedInTurnOnTheGrid)
{
    ClassicScene scene;
    // The native makes its bomb from this class file, and the three floats are there to receive
    // the position.
    scene.harness.classFiles["ft_time_bomb_large.ss"] =
        scene.harness.makeClass("bomb", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
    const std::vector<Value> tile = {Value::ofInt(1), Value::ofInt(2)};
    EXPECT_EQ(scene.printed("PutLargeTimeBomb", tile), "0") << "no battle grid";
    LevelGrid grid;
    grid.width = 4;
    grid.height = 3;
    grid.xSize = 10;
    grid.ySize = 10;
    scene.world.geometry.grid = grid;
    // The counter is raised before it is used, so starting from 4 the two bombs are numbered 5 and
    // 6.
    scene.world.battle.spawnCounter = 4;  // the battle's own spawns share the numbers
    EXPECT_EQ(scene.printed("PutLargeTimeBomb", tile), "1");
    EXPECT_EQ(scene.printed("PutLargeTimeBomb", {Value::ofInt(0), Value::ofInt(0)}), "1");
    struct Row {
        std::vector<Value> args;
    };
    // Column 4 is the first one past a width of 4, row -1 lies before the grid, and the last call
    // has no row at all. None of them may use up a number, which is why the counter is still 6
    // below.
    const Row refused[] = {{{Value::ofInt(4), Value::ofInt(0)}}, {{Value::ofInt(0), Value::ofInt(-1)}},
                           {{Value::ofInt(0)}}};
    for (const Row& row : refused) EXPECT_EQ(scene.printed("PutLargeTimeBomb", row.args), "0");
    Object* const first = scene.world.runtime.findObject("TimeBombLarge5");
    Object* const second = scene.world.runtime.findObject("TimeBombLarge6");
    // Fatal checks, because both lookups must have found an object before the first one is
    // dereferenced.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(scene.world.battle.spawnCounter, 6u);
    EXPECT_EQ(first->host->timed.turnCounter, 6);
    EXPECT_EQ(first->host->actor.placed, 1);
    EXPECT_EQ(first->host->kind, HostKind::Actor) << "drawn by the level";
    // The bomb stands in the middle of its tile: 1 * 10 + 5 = 15 across and 2 * 10 + 5 = 25 along
    // the rows.
    EXPECT_FLOAT_EQ(objectVars::position(*first).x, 15.0f);
    EXPECT_FLOAT_EQ(objectVars::position(*first).y, 25.0f);
}

} // namespace
} // namespace qm::classicBattleNativesTest
