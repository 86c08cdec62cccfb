// The natives that steer a battle as a whole: the declared outcome, and the
// battle variables with what they store, answer, log and whom they tell.
#include "core/natives/natives.h"

#include "core/battle_actions_double.h"
#include "core/world_harness.h"
#include "core/world/battle_state.h"
#include "script/runtime/runtime_harness.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::battleNativesTest {
namespace {

using testing::ScriptHarness;

// Shared between hear, which appends to it, and the tests, which read it. The VariableBattle
// constructor empties it, so a test sees just the calls made since its own fixture was built.
std::string heard;

void hear(NativeResult& result, void*, Runtime&, Object*, const Value* args, uint32_t count)
{
    // Arguments are joined by single spaces in their printed form, so an Ears component hearing
    // wave set to 1 leaves @ayla_ears "wave" 1 followed by a semicolon. Strings keep their quotes,
    // which tells the text "level" apart from an object reference.
    for (uint32_t i = 0; i < count; ++i) heard += (i == 0 ? "" : " ") + ScriptHarness::printed(args[i]);
    heard += ";";
    result.value = Value::ofInt(0);
}

// Ears passes self, so an entry shows which fighter's component was told, while Hall passes a
// fixed word because there is a single level. Both run the same native, so the order of entries is
// the order in which the handlers ran.
constexpr std::string_view kModule = "component Probe for fighter { }\n"
                                     "component Ears for fighter { fn OnVar(name, value) { test::hear(self, name, value); } }\n"
                                     "component Hall for battle { fn OnVar(name, value) { test::hear(\"level\", name, value); } }\n";

// Gives a test its own world, script runtime and battle log. The battle is not running until
// start() is called, which lets a test check the natives outside a battle first.
class VariableBattle {
public:
    VariableBattle()
    {
        EXPECT_TRUE(natives::registerAll(script.runtime, &harness.world));
        // The module text calls test::hear, so the native is registered before the module is
        // loaded. These checks are EXPECT because the fatal ASSERT forms of GoogleTest cannot be
        // used in a constructor.
        EXPECT_TRUE(script.runtime.registerNative("Hear", nullptr, hear,
                                                  NativeDescriptor{"int(any a, any b, any c)", "test::hear", {}}));
        EXPECT_TRUE(script.load(kModule)) << script.loadError;
        harness.world.battle.battleLog = &log;
        heard.clear();
    }

    void start() { harness.world.battle.active = 1; }

    // Appends to the battle's fighter list, so the order of the calls to this method is the order
    // of the list, which the notification test depends on. A removed fighter stays in the list and
    // is only marked. The component's name, such as ayla_ears, is what appears in heard.
    Object& fighter(std::string_view name, BattleSide side, bool listens, bool removed = false)
    {
        Object& object = *script.addObject(name);
        if (listens) script.attachComponent(object, "Ears", std::string(name) + "_ears");
        BattleFighter entry;
        entry.object = &object;
        entry.side = side;
        entry.removed = removed ? 1 : 0;
        harness.world.battle.fighters.push_back(entry);
        return object;
    }

    // Runs the registered function directly with its own context and no calling object. The native
    // must already be registered, since the result of the name lookup is dereferenced at once. An
    // error fails the test here, so a test that wants an error has to call the entry itself.
    Value call(std::string_view native, const std::vector<Value>& args)
    {
        const NativeEntry& entry = script.runtime.natives.at(*names::find(native));
        NativeResult result;
        entry.fn(result, entry.context, script.runtime, nullptr, args.data(), static_cast<uint32_t>(args.size()));
        EXPECT_EQ(result.error, Error::None) << native;
        return result.value;
    }

    // Comparing text keeps apart answers that a numeric check could blur, such as nil, 0 and a
    // quoted string.
    std::string printed(std::string_view native, const std::vector<Value>& args)
    {
        return ScriptHarness::printed(call(native, args));
    }

    testing::WorldHarness harness;
    ScriptHarness script;
    // Declared before log because members are built in declaration order and log is constructed
    // over this string.
    std::string logText;
    StringWriter log{logText};
};

Value text(std::string_view value) { return Value::ofString(value); }

TEST(BattleNatives, OutsideABattleNothingIsKeptOrDeclared)
{
    VariableBattle battle;
    struct Row {
        std::string_view native;
        std::vector<Value> args;
        std::string_view answer;
    };
    // Reading answers nil, the same as for a variable that was never set, while the natives that
    // would change something answer 0.
    const Row rows[] = {
        {"BattleWin", {}, "0"},
        {"BattleLose", {}, "0"},
        {"BattleGetVar", {text("wave")}, "nil"},
        {"BattleSetVar", {text("wave"), Value::ofInt(1)}, "0"},
        {"BattleAddVar", {text("wave"), Value::ofInt(1)}, "0"},
    };
    for (const Row& row : rows) EXPECT_EQ(battle.printed(row.native, row.args), row.answer) << row.native;
    // The answers alone would not reveal a value stored or an outcome declared in spite of the 0,
    // so the state is checked too.
    EXPECT_TRUE(battle.harness.world.battle.variables.empty());
    EXPECT_EQ(battle.harness.world.battle.declaredOutcome.declared, 0);
    EXPECT_EQ(battle.logText, "");
}

TEST(BattleNatives, VariablesStoreAddAndAnswer)
{
    struct Step {
        std::string_view native;
        std::vector<Value> args;
        std::string_view answer;
    };
    struct Row {
        std::string_view name;
        std::vector<Step> steps;
        std::string_view log;
    };
    // Only a set or an add that took effect writes a line, and reading writes none. An add logs
    // and answers the new total, not the amount: 2 and then 1.5 more gives 3.5 in both places.
    // Setting nil answers nil, which a missing variable also gives, so the log line is what shows
    // that the set happened.
    const Row rows[] = {
        {"adding to a missing variable starts from 0",
         {{"BattleAddVar", {text("x"), Value::ofInt(3)}, "3"}, {"BattleGetVar", {text("x")}, "3"}},
         "  var x = 3\n"},
        {"an int and a float add as floats",
         {{"BattleSetVar", {text("x"), Value::ofInt(2)}, "2"},
          {"BattleAddVar", {text("x"), Value::ofFloat(1.5f)}, "3.5"},
          {"BattleGetVar", {text("x")}, "3.5"}},
         "  var x = 2\n  var x = 3.5\n"},
        {"a nil value counts as 0",
         {{"BattleSetVar", {text("x"), Value::nil()}, "nil"}, {"BattleAddVar", {text("x"), Value::ofInt(4)}, "4"}},
         "  var x = nil\n  var x = 4\n"},
        {"names are exact bytes",
         {{"BattleSetVar", {text("Wave"), Value::ofInt(1)}, "1"}, {"BattleGetVar", {text("wave")}, "nil"}},
         "  var Wave = 1\n"},
        {"too few arguments change nothing",
         {{"BattleSetVar", {text("x")}, "0"}, {"BattleAddVar", {text("x")}, "0"}, {"BattleGetVar", {text("x")}, "nil"}},
         ""},
        {"a name that is not a string is the empty name",
         {{"BattleSetVar", {Value::ofInt(7), text("seven")}, "\"seven\""}, {"BattleGetVar", {text("")}, "\"seven\""}},
         "  var  = \"seven\"\n"},
    };
    for (const Row& row : rows) {
        // A new battle for each row keeps x from carrying over; the first row needs it to be
        // missing.
        VariableBattle battle;
        battle.start();
        for (const Step& step : row.steps)
            EXPECT_EQ(battle.printed(step.native, step.args), step.answer) << row.name << ": " << step.native;
        EXPECT_EQ(battle.logText, row.log) << row.name;
    }
}

TEST(BattleNatives, AListIsStoredAsACopy)
{
    VariableBattle battle;
    battle.start();
    std::vector<Value> items = {Value::ofInt(1), Value::ofInt(2)};
    const Value list = Value::ofList(items);
    battle.call("BattleSetVar", {text("xs"), list});
    // Changed after the call on purpose: a variable that still referred to this vector would print
    // [9, 2].
    items[0] = Value::ofInt(9);
    EXPECT_EQ(battle.printed("BattleGetVar", {text("xs")}), "[1, 2]");
}

TEST(BattleNatives, TheLastDeclarationInATickHolds)
{
    VariableBattle battle;
    battle.start();
    EXPECT_EQ(battle.printed("BattleWin", {}), "1");
    EXPECT_EQ(battle.printed("BattleLose", {}), "1");
    // won at 0 means a loss only together with declared at 1. Both calls answered 1, so the later
    // one replaced the win rather than being refused.
    EXPECT_EQ(battle.harness.world.battle.declaredOutcome.declared, 1);
    EXPECT_EQ(battle.harness.world.battle.declaredOutcome.won, 0);
}

TEST(BattleNatives, ListeningFightersHearTheChangeBeforeTheLevel)
{
    VariableBattle battle;
    battle.start();
    Object& level = *battle.script.addObject("arena");
    battle.script.attachComponent(level, "Hall");
    // The level is not in the fighter list; it is reached through this pointer.
    battle.harness.world.currentLevel = &level;
    battle.fighter("ayla", BattleSide::Hero, true);
    battle.fighter("barrel", BattleSide::Neutral, true);
    battle.fighter("ghost", BattleSide::Enemy, true, true);
    battle.fighter("deaf", BattleSide::Enemy, false);
    battle.fighter("rat", BattleSide::Enemy, true);
    battle.fighter("monk", BattleSide::Civilian, true);
    EXPECT_EQ(battle.printed("BattleSetVar", {text("wave"), Value::ofInt(1)}), "1");
    // Fighters are told in list order, and the level comes last although its object was made
    // first. The barrel is silent for being neutral and the ghost for being removed, though both
    // have ears; deaf has no component to call.
    EXPECT_EQ(heard, "@ayla_ears \"wave\" 1;@rat_ears \"wave\" 1;@monk_ears \"wave\" 1;\"level\" \"wave\" 1;");
}

TEST(BattleNatives, SpawnsAskTheBattleAndLogWhatItMade)
{
    struct Row {
        std::string_view label;
        std::string_view native;
        std::vector<Value> args;
        std::string_view answer;
        std::string_view call;  // empty: the battle was not asked
        std::string_view log;
    };
    // Coordinates are converted to whole numbers: the text " 1" becomes 1 and -2.7 is cut towards
    // zero to -2. A taken tile is refused by the battle, so the call is recorded but nothing is
    // logged. An unknown ai word or a missing argument is refused earlier, before the battle is
    // asked.
    const Row rows[] = {
        {"an enemy", "BattleSpawnEnemy", {text("rat"), Value::ofInt(6), Value::ofInt(2)}, "\"rat_1\"",
         "add rat 6,2 side 1", "  spawn rat_1 enemy at 6,2 on turn 3\n"},
        {"a hero, numbers from texts", "BattleSpawnHero", {text("ayla"), text(" 1"), Value::ofFloat(-2.7f)},
         "\"ayla_1\"", "add ayla 1,-2 side 0", "  spawn ayla_1 hero at 1,-2 on turn 3\n"},
        {"a civilian is passive", "BattleSpawnCivilian", {text("monk"), Value::ofInt(0), Value::ofInt(0)},
         "\"monk_1\"", "add monk 0,0 side 3 passive", "  spawn monk_1 civilian at 0,0 on turn 3\n"},
        {"dummy is passive", "BattleSpawnCivilian",
         {text("monk"), Value::ofInt(0), Value::ofInt(0), text("dummy")}, "\"monk_1\"",
         "add monk 0,0 side 3 passive", "  spawn monk_1 civilian at 0,0 on turn 3\n"},
        {"normal keeps its own ways", "BattleSpawnCivilian",
         {text("monk"), Value::ofInt(0), Value::ofInt(0), text("normal")}, "\"monk_1\"", "add monk 0,0 side 3",
         "  spawn monk_1 civilian at 0,0 on turn 3\n"},
        {"an empty ai word is passive", "BattleSpawnCivilian",
         {text("monk"), Value::ofInt(0), Value::ofInt(0), text("")}, "\"monk_1\"", "add monk 0,0 side 3 passive",
         "  spawn monk_1 civilian at 0,0 on turn 3\n"},
        {"Dummy is another word", "BattleSpawnCivilian",
         {text("monk"), Value::ofInt(0), Value::ofInt(0), text("Dummy")}, "nil", "", ""},
        {"a taken tile", "BattleSpawnEnemy", {text("rat"), Value::ofInt(4), Value::ofInt(4)}, "nil",
         "add rat 4,4 side 1", ""},
        {"too few arguments", "BattleSpawnEnemy", {text("rat"), Value::ofInt(6)}, "nil", "", ""},
        {"a name that is not a string", "BattleSpawnEnemy", {Value::ofInt(5), Value::ofInt(6), Value::ofInt(2)},
         "\"_1\"", "add  6,2 side 1", "  spawn _1 enemy at 6,2 on turn 3\n"},
    };
    for (const Row& row : rows) {
        // Fresh for each row, so that every fighter made gets the suffix _1 whatever the earlier
        // rows spawned.
        VariableBattle battle;
        testing::BattleActionsDouble actions(battle.harness);
        actions.takenTiles.insert({4, 4});
        battle.harness.world.services.battleActions = &actions;
        battle.start();
        battle.harness.world.battle.turn = 3;
        EXPECT_EQ(battle.printed(row.native, row.args), row.answer) << row.label;
        EXPECT_EQ(actions.calls, row.call.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{std::string(row.call)})
            << row.label;
        EXPECT_EQ(battle.logText, row.log) << row.label;
    }
}

TEST(BattleNatives, SpawnsOutsideABattleOrFailingAskNothingOrPassTheError)
{
    VariableBattle battle;
    testing::BattleActionsDouble actions(battle.harness);
    battle.harness.world.services.battleActions = &actions;
    // The actions are connected but the battle has not started, so the empty call list shows that
    // the native stops before reaching them.
    EXPECT_EQ(battle.printed("BattleSpawnEnemy", {text("rat"), Value::ofInt(6), Value::ofInt(2)}), "nil");
    EXPECT_TRUE(actions.calls.empty());
    battle.start();
    actions.failWith = Error::ScriptFault;
    // Called without the fixture's call(), which would fail the test on the error that is expected
    // here.
    const NativeEntry& entry = battle.script.runtime.natives.at(*names::find("BattleSpawnHero"));
    const Value args[] = {text("rat"), Value::ofInt(6), Value::ofInt(2)};
    NativeResult result;
    entry.fn(result, entry.context, battle.script.runtime, nullptr, args, 3);
    EXPECT_EQ(result.error, Error::ScriptFault);
    EXPECT_EQ(battle.logText, "");
}

} // namespace
} // namespace qm::battleNativesTest
