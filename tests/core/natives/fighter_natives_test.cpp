// The natives that act on one fighter: states set (not added), the forced
// target and the last attacker, side and life, popups, the classic marks
// found by exact name, and how each finds its fighter (or counts the name
// as missing).
#include "core/natives/natives.h"

#include "core/battle/classic_marks.h"
#include "core/battle_scene.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::fighterNativesTest {
namespace {

using testing::BattleScene;

class FighterScene : public BattleScene {
public:
    Object* ayla = nullptr;
    Object* rat = nullptr;
    Object* barrel = nullptr;
    Object* ghost = nullptr;
    std::string logText;
    StringWriter logWriter{logText};

    FighterScene()
    {
        startBattle();
        ayla = actor("ayla");
        rat = actor("rat");
        barrel = actor("barrel");
        ghost = actor("ghost");
        fighter(*ayla, BattleSide::Hero, 1, 1);
        fighter(*rat, BattleSide::Enemy, 2, 1);
        fighter(*barrel, BattleSide::Neutral, 3, 1);
        fighter(*ghost, BattleSide::Enemy, 4, 1).removed = 1;
        actor("bystander");  // no fighter
        world.battle.battleLog = &logWriter;
    }

    NativeResult call(std::string_view native, const std::vector<Value>& args)
    {
        NativeResult result;
        result.error = Error::ScriptFault;
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &world, world.runtime, nullptr, args.data(),
                                static_cast<uint32_t>(args.size()));
        return result;
    }

    std::string printed(std::string_view native, const std::vector<Value>& args)
    {
        const NativeResult result = call(native, args);
        if (result.error != Error::None) return std::string(errorName(result.error));
        return BattleScene::printed(result.value);
    }

    BattleFighter& of(const Object* object)
    {
        for (BattleFighter& one : world.battle.fighters)
            if (one.object == object) return one;
        return world.battle.fighters.front();
    }
};

Value text(std::string_view value) { return Value::ofString(value); }

TEST(FighterNatives, AddStateSetsOneCounterByItsWord)
{
    struct Row {
        std::string_view label;
        std::vector<Value> args;
        std::string_view answer;
        int32_t sleep, gas, defending;
        std::string_view log;
    };
    const Row rows[] = {
        {"set, not added", {text("ayla"), text("SLEEP"), Value::ofInt(3)}, "1", 3, 0, 1, "  ayla: SLEEP 3\n"},
        {"two arguments set 1", {text("ayla"), text("gas")}, "1", 5, 1, 1, "  ayla: gas 1\n"},
        {"defend 0 clears the flag", {text("ayla"), text("defend"), Value::ofInt(0)}, "1", 5, 0, 0,
         "  ayla: defend 0\n"},
        {"defend 2 sets it", {text("ayla"), text("Defend"), Value::ofInt(2)}, "1", 5, 0, 1, "  ayla: Defend 2\n"},
        {"an unknown word", {text("ayla"), text("poison"), Value::ofInt(2)}, "0", 5, 0, 1, ""},
        {"a word that only starts alike", {text("ayla"), text("sleepy"), Value::ofInt(2)}, "0", 5, 0, 1, ""},
        {"no fighter", {text("bystander"), text("sleep"), Value::ofInt(2)}, "0", 5, 0, 1, ""},
        {"an object value finds its fighter", {Value::nil(), text("sleep"), Value::ofInt(4)}, "0", 5, 0, 1, ""},
    };
    for (const Row& row : rows) {
        FighterScene scene;
        scene.of(scene.ayla).sleepTurns = 5;
        scene.of(scene.ayla).defending = 1;
        EXPECT_EQ(scene.printed("FighterAddState", row.args), row.answer) << row.label;
        EXPECT_EQ(scene.of(scene.ayla).sleepTurns, row.sleep) << row.label;
        EXPECT_EQ(scene.of(scene.ayla).gasTurns, row.gas) << row.label;
        EXPECT_EQ(scene.of(scene.ayla).defending, row.defending) << row.label;
        EXPECT_EQ(scene.logText, row.log) << row.label;
    }
    FighterScene scene;
    EXPECT_EQ(scene.printed("FighterAddState", {scene.rat->asValue(), text("burn"), Value::ofInt(2)}), "1");
    EXPECT_EQ(scene.of(scene.rat).burnTurns, 2);
    scene.world.battle.active = 0;
    EXPECT_EQ(scene.printed("FighterAddState", {text("rat"), text("burn"), Value::ofInt(6)}), "0");
    EXPECT_EQ(scene.of(scene.rat).burnTurns, 2);
}

TEST(FighterNatives, SetTargetForcesOrClearsAndLogs)
{
    struct Row {
        std::string_view label;
        std::vector<Value> args;
        uint8_t avenging;
        uint16_t target;
        std::string_view log;
    };
    const Row rows[] = {
        {"a fighter", {text("rat"), text("AYLA")}, 1, 0, "  rat: target ayla\n"},
        {"one argument clears", {text("rat")}, 0, 0, "  rat: target -\n"},
        {"no fighter to aim at clears", {text("rat"), text("bystander")}, 0, 0, "  rat: target -\n"},
    };
    for (const Row& row : rows) {
        FighterScene scene;
        scene.of(scene.rat).avenging = 1;
        scene.of(scene.rat).avengeTarget = 2;
        EXPECT_EQ(scene.printed("FighterSetTarget", row.args), "1") << row.label;
        EXPECT_EQ(scene.of(scene.rat).avenging, row.avenging) << row.label;
        if (row.avenging) {
            EXPECT_EQ(scene.of(scene.rat).avengeTarget, row.target) << row.label;
        }
        EXPECT_EQ(scene.logText, row.log) << row.label;
    }
}

TEST(FighterNatives, QueriesAnswerForFightersAndNothingElse)
{
    FighterScene scene;
    scene.of(scene.rat).lastAttacker = 0;
    scene.of(scene.rat).hasLastAttacker = 1;
    struct Row {
        std::string_view native;
        std::vector<Value> args;
        std::string_view answer;
    };
    const Row rows[] = {
        {"FighterGetLastAttacker", {text("rat")}, "@ayla"},
        {"FighterGetLastAttacker", {text("ayla")}, "nil"},
        {"FighterGetLastAttacker", {text("bystander")}, "nil"},
        {"FighterSide", {text("Ayla")}, "\"hero\""},
        {"FighterSide", {text("rat")}, "\"enemy\""},
        {"FighterSide", {text("barrel")}, "\"neutral\""},
        {"FighterSide", {text("bystander")}, "\"\""},
        {"FighterSide", {text("nobody")}, "\"\""},
        {"FighterAlive", {text("rat")}, "1"},
        {"FighterAlive", {text("ghost")}, "0"},
        {"FighterAlive", {text("bystander")}, "0"},
        {"FighterAlive", {text("somebody")}, "0"},
        {"FighterPopup", {text("rat"), text("Ouch")}, "1"},
        {"FighterPopup", {text("bystander"), text("Ouch")}, "0"},
    };
    for (const Row& row : rows) EXPECT_EQ(scene.printed(row.native, row.args), row.answer) << row.native;
    // Side counts a name no object has; IsAlive finds by object and counts nothing.
    EXPECT_EQ(scene.world.missingNames.at("nobody"), 1u);
    EXPECT_FALSE(scene.world.missingNames.contains("somebody"));
    EXPECT_EQ(scene.recorder.lines, std::vector<std::string>{"rat shows Ouch as 5"});
    scene.world.battle.active = 0;
    EXPECT_EQ(scene.printed("FighterSide", {text("rat")}), "\"\"");
    EXPECT_EQ(scene.printed("FighterAlive", {text("rat")}), "0");
    EXPECT_EQ(scene.printed("FighterGetLastAttacker", {text("rat")}), "nil");
}

TEST(FighterNatives, NativeFindsAClassicMarkByItsExactName)
{
    FighterScene scene;
    Class* const avenger = *core::markClass(scene.world, core::ClassicMark::Avenger);
    Object* const mark = *Object::make(scene.world.runtime.worldArena(), "avenger_of_rat", avenger);
    ASSERT_TRUE(scene.rat->attach(scene.world.runtime.worldArena(), *mark));
    struct Row {
        std::vector<Value> args;
        std::string_view answer;
    };
    const Row rows[] = {
        {{text("rat"), text("Avenger")}, "@avenger_of_rat"},
        {{text("rat"), text("avenger")}, "nil"},
        {{text("rat"), text("Guard")}, "nil"},
        {{text("rat")}, "nil"},
        {{text("ayla"), text("Avenger")}, "nil"},
    };
    for (const Row& row : rows) EXPECT_EQ(scene.printed("FighterNative", row.args), row.answer);
    // No battle is needed.
    scene.world.battle.active = 0;
    EXPECT_EQ(scene.printed("FighterNative", {text("rat"), text("Avenger")}), "@avenger_of_rat");
}

} // namespace
} // namespace qm::fighterNativesTest
