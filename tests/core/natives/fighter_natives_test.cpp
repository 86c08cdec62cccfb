// The natives that act on one fighter: states set (not added), the forced
// target and the last attacker, side and life, popups, the classic marks
// found by exact name, and how each finds its fighter (or counts the name
// as missing).
#include "core/natives/natives.h"

#include "core/battle/classic_marks.h"
#include "core/battle_actions_double.h"
#include "core/battle_scene.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::fighterNativesTest {
namespace {

using testing::BattleScene;

// Records the fighters' morphs, one line each.
class MorphRecorder final : public ActorMorphs {
public:
    // One entry per morph, in the order asked for. Tests compare the whole list, so an unexpected
    // morph fails them as well as a missing one.
    std::vector<std::string> calls;
    Status start(World&, Object&, std::string_view, std::string_view, std::string_view) override
    {
        return success();
    }
    Status morphObject(BattleState&, World&, Object& actor, std::string_view archetype, std::string_view mesh,
                       std::string_view animation, std::optional<std::string_view> sound, bool keepHp) override
    {
        // Left-out mesh and animation arrive as empty strings and show as doubled spaces, whereas
        // an absent sound shows as "-". That keeps a missing sound apart from an empty one.
        calls.push_back(std::string(actor.name) + " into " + std::string(archetype) + " mesh " + std::string(mesh) +
                        " anim " + std::string(animation) + " sound " + std::string(sound.value_or("-")) +
                        (keepHp ? " keeps hp" : ""));
        return success();
    }
};

// A running battle with a hero, an enemy, a neutral fighter and a removed enemy, plus an actor who
// does not fight. The battle log and the services point at members of the scene, so the text and
// the recorded calls can be read after each native.
class FighterScene : public BattleScene {
public:
    testing::BattleActionsDouble actions{harness};
    MorphRecorder morphs;
    Object* ayla = nullptr;
    Object* rat = nullptr;
    Object* barrel = nullptr;
    Object* ghost = nullptr;
    // Declared before logWriter, which is built on this string; members are initialised in the
    // order of their declaration.
    std::string logText;
    StringWriter logWriter{logText};

    FighterScene()
    {
        startBattle();
        ayla = actor("ayla");
        rat = actor("rat");
        barrel = actor("barrel");
        ghost = actor("ghost");
        // The order of these calls fixes the fighters' indexes, which the tests compare as plain
        // numbers: ayla is 0, rat 1, barrel 2 and ghost 3.
        fighter(*ayla, BattleSide::Hero, 1, 1);
        fighter(*rat, BattleSide::Enemy, 2, 1);
        fighter(*barrel, BattleSide::Neutral, 3, 1);
        // A removed fighter keeps its entry in the list, so natives have to look at the flag and
        // cannot rely on the fighter not being found.
        fighter(*ghost, BattleSide::Enemy, 4, 1).removed = 1;
        actor("bystander");  // no fighter
        world.battle.battleLog = &logWriter;
        world.services.battleActions = &actions;
        world.services.morphs = &morphs;
    }

    NativeResult call(std::string_view native, const std::vector<Value>& args)
    {
        NativeResult result;
        // Set beforehand so that a name no registration carries comes back as an error and not as
        // an empty success. A native has to clear it for its value to be read.
        result.error = Error::ScriptFault;
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &world, world.runtime, nullptr, args.data(),
                                static_cast<uint32_t>(args.size()));
        return result;
    }

    // Strings are printed with quotes and objects with @, so a row expects "\"hero\"" for a
    // string, "@ayla" for an object and the bare error name for a failure.
    std::string printed(std::string_view native, const std::vector<Value>& args)
    {
        const NativeResult result = call(native, args);
        if (result.error != Error::None) return std::string(errorName(result.error));
        return BattleScene::printed(result.value);
    }

    // Answers the first fighter, ayla, when the object has no entry or is nullptr. A check made
    // through it on a non-fighter therefore looks at ayla; the list must not be empty.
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
    // Every row starts with sleep 5 and defending 1, so untouched fields read 5, 0, 1. Sleep 3
    // gives 3 and not 8, a missing amount counts as 1, and defend is a flag that stores 1 for 2.
    // Words match in any case but only whole, and the log repeats them as they were written.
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
    // The fighter can also be given as an object value; the result is the same as by name.
    EXPECT_EQ(scene.printed("FighterAddState", {scene.rat->asValue(), text("burn"), Value::ofInt(2)}), "1");
    EXPECT_EQ(scene.of(scene.rat).burnTurns, 2);
    // Outside a battle the native answers 0 and changes nothing, although rat is still in the
    // list: burn stays 2 and does not become 6.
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
    // The answer is 1 in all three cases, also when the target is cleared, so the difference shows
    // in the flag and in the log. "AYLA" finds the fighter in any case, and the log writes the
    // object's own name.
    const Row rows[] = {
        {"a fighter", {text("rat"), text("AYLA")}, 1, 0, "  rat: target ayla\n"},
        {"one argument clears", {text("rat")}, 0, 0, "  rat: target -\n"},
        {"no fighter to aim at clears", {text("rat"), text("bystander")}, 0, 0, "  rat: target -\n"},
    };
    for (const Row& row : rows) {
        FighterScene scene;
        // Starts with a forced target other than ayla, so that both setting index 0 and clearing
        // have something to change.
        scene.of(scene.rat).avenging = 1;
        scene.of(scene.rat).avengeTarget = 2;
        EXPECT_EQ(scene.printed("FighterSetTarget", row.args), "1") << row.label;
        EXPECT_EQ(scene.of(scene.rat).avenging, row.avenging) << row.label;
        // The index means something only while the flag is set, so nothing is asked of it after a
        // clear.
        if (row.avenging) {
            EXPECT_EQ(scene.of(scene.rat).avengeTarget, row.target) << row.label;
        }
        EXPECT_EQ(scene.logText, row.log) << row.label;
    }
}

TEST(FighterNatives, QueriesAnswerForFightersAndNothingElse)
{
    FighterScene scene;
    // 0 is a real index, ayla's, so it cannot stand for "nobody"; hasLastAttacker tells the two
    // apart. ayla's own flag is unset, and her row answers nil.
    scene.of(scene.rat).lastAttacker = 0;
    scene.of(scene.rat).hasLastAttacker = 1;
    struct Row {
        std::string_view native;
        std::vector<Value> args;
        std::string_view answer;
    };
    // Someone who does not fight gets an empty answer of the native's own type: nil for the
    // attacker, an empty string for the side, 0 for alive and popup. ghost is in the list but
    // removed, so it is not alive.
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
    // Comparing the whole list also shows that the popup asked for bystander left no line.
    EXPECT_EQ(scene.recorder.lines, std::vector<std::string>{"rat shows Ouch as 5"});
    // The fighters stay in the list when the battle ends, so these answers depend on the active
    // flag and not on finding rat.
    scene.world.battle.active = 0;
    EXPECT_EQ(scene.printed("FighterSide", {text("rat")}), "\"\"");
    EXPECT_EQ(scene.printed("FighterAlive", {text("rat")}), "0");
    EXPECT_EQ(scene.printed("FighterGetLastAttacker", {text("rat")}), "nil");
}

TEST(FighterNatives, NativeFindsAClassicMarkByItsExactName)
{
    FighterScene scene;
    Class* const avenger = *core::markClass(scene.world, core::ClassicMark::Avenger);
    // The object's own name is deliberately not "Avenger", so the first row can only succeed
    // through the mark's class.
    Object* const mark = *Object::make(scene.world.runtime.worldArena(), "avenger_of_rat", avenger);
    ASSERT_TRUE(scene.rat->attach(scene.world.runtime.worldArena(), *mark));
    struct Row {
        std::vector<Value> args;
        std::string_view answer;
    };
    // Unlike fighter names, the mark's name must match in case: "avenger" finds nothing. A mark
    // that rat does not carry, a missing second argument and a fighter without marks all answer
    // nil, not an error.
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

TEST(FighterNatives, DamageGoesThroughTheBattleAndSetsTheLastAttacker)
{
    struct Row {
        std::string_view label;
        std::vector<Value> args;
        std::string_view answer;
        std::vector<std::string> calls;
        std::string_view log;
        int16_t lastAttacker;  // -1: not set
    };
    // In "damage 1 7 bonus 0" the 1 is rat's index and the 7 the amount; -3 is passed on with its
    // sign. A missing or empty kind is logged as script. Neutral and removed fighters answer 1
    // although no call and no log line follows, while a missing amount or a non-fighter answers 0.
    const Row rows[] = {
        {"from a fighter", {text("rat"), Value::ofInt(7), text("fire"), text("ayla")}, "1", {"damage 1 7 bonus 0"},
         "  rat: fire damage 7\n", 0},
        {"no kind is script", {text("rat"), Value::ofInt(-3)}, "1", {"damage 1 -3 bonus 0"},
         "  rat: script damage -3\n", -1},
        {"from an object outside the battle", {text("rat"), Value::ofInt(2), text(""), text("bystander")}, "1",
         {"damage 1 2 bonus 0"}, "  rat: script damage 2\n", -1},
        {"a neutral fighter takes nothing", {text("barrel"), Value::ofInt(9), text("fire"), text("ayla")}, "1", {}, "",
         -1},
        {"a removed fighter takes nothing", {text("ghost"), Value::ofInt(9)}, "1", {}, "", -1},
        {"one argument", {text("rat")}, "0", {}, "", -1},
        {"no fighter", {text("bystander"), Value::ofInt(9)}, "0", {}, "", -1},
    };
    for (const Row& row : rows) {
        FighterScene scene;
        EXPECT_EQ(scene.printed("FighterDamage", row.args), row.answer) << row.label;
        EXPECT_EQ(scene.actions.calls, row.calls) << row.label;
        EXPECT_EQ(scene.logText, row.log) << row.label;
        // For bystander, of() falls back to ayla, so that row checks that no attacker was set on
        // her.
        const BattleFighter& struck = scene.of(scene.world.runtime.findObject(row.args[0].isString() ? row.args[0].asString() : ""));
        // The unset flag is turned into -1, because an index of 0 would read as ayla.
        EXPECT_EQ(struck.hasLastAttacker ? struck.lastAttacker : -1, row.lastAttacker) << row.label;
    }
}

TEST(FighterNatives, TransformChecksClassicClassesButNotBlockPaths)
{
    struct Row {
        std::string_view label;
        std::vector<Value> args;
        std::string_view answer;
        std::vector<std::string> morphs;
        std::vector<std::string> calls;  // of the battle's actions
    };
    // The form of the name decides the way. One with :: goes on unchecked, one ending in .ftr has
    // to load, and a bare name first asks the battle actions for a script and then uses qm_spawn_
    // + name + .ftr, so "chars/wolf/" becomes "qm_spawn_chars/wolf/.ftr". Each morph made here
    // keeps the hit points.
    const Row rows[] = {
        {"a block path is used as it stands",
         {text("rat"), text("monsters::wolf"), text("wolf_mesh"), text("howl"), text("growl")}, "1",
         {"rat into monsters::wolf mesh wolf_mesh anim howl sound growl keeps hp"}, {}},
        {"a classic file that loads", {text("rat"), text("chars/wolf.ftr")}, "1",
         {"rat into chars/wolf.ftr mesh  anim  sound - keeps hp"}, {}},
        {"a classic file that does not load", {text("rat"), text("bear.ftr")}, "0", {}, {}},
        {"a bare name uses its generated file", {text("rat"), text("chars/wolf/")}, "1",
         {"rat into qm_spawn_chars/wolf/.ftr mesh  anim  sound - keeps hp"}, {"script chars/wolf/"}},
        {"a bare name without a script", {text("rat"), text("ghoul")}, "0", {}, {"script ghoul"}},
        {"a path that climbs out", {text("rat"), text("../wolf.ftr")}, "0", {}, {}},
        {"an absolute path", {text("rat"), text("/etc/wolf.ftr")}, "0", {}, {}},
        {"an empty into", {text("rat"), text("")}, "0", {}, {}},
        {"no fighter", {text("bystander"), text("monsters::wolf")}, "0", {}, {}},
    };
    for (const Row& row : rows) {
        FighterScene scene;
        Class* const wolf = scene.harness.makeClass("wolf");
        // "monsters::wolf" is left out on purpose, since a block path must pass without a class
        // file; so is bear.ftr, which must fail to load.
        scene.harness.classFiles["chars/wolf.ftr"] = wolf;
        scene.harness.classFiles["qm_spawn_chars/wolf/.ftr"] = wolf;
        // Both refused paths would load if they were tried, so the 0 in their rows comes from the
        // check of the path and not from a missing file.
        scene.harness.classFiles["../wolf.ftr"] = wolf;
        scene.harness.classFiles["/etc/wolf.ftr"] = wolf;
        // The request for ghoul's script is still recorded, but it fails, and no morph follows.
        scene.actions.missingScripts.insert("ghoul");
        EXPECT_EQ(scene.printed("FighterTransform", row.args), row.answer) << row.label;
        EXPECT_EQ(scene.morphs.calls, row.morphs) << row.label;
        EXPECT_EQ(scene.actions.calls, row.calls) << row.label;
    }
}

TEST(FighterNatives, GuardTileSetsTheActorsTileAndGuardMode)
{
    FighterScene scene;
    // The type of ai_mode decides whether it is changed: guard holds a number, which becomes 3,
    // while post holds text, which is kept. Both are set guarding all the same.
    Object* const guard = scene.actor("guard", {{"ai_mode", Value::ofFloat(0)}});
    Object* const post = scene.actor("post", {{"ai_mode", text("free")}});
    Object* const lamp = scene.harness.make("lamp", HostKind::Item);
    scene.world.battle.active = 0;  // no battle needed
    // The second coordinate is given as text and read as the number 5. The native answers 0
    // whether it did something or not, so the test has to look at the fields.
    EXPECT_EQ(scene.printed("AIGuardPoint", {text("guard"), Value::ofInt(4), text("5")}), "0");
    EXPECT_EQ(guard->host->guarding, 1);
    EXPECT_EQ(guard->host->guardTile, (std::array<int32_t, 2>{4, 5}));
    const Value mode = guard->varById(*names::intern("ai_mode"))->value;
    EXPECT_TRUE(mode.isFloat() && mode.asFloat() == 3.0f);
    EXPECT_EQ(scene.printed("AIGuardPoint", {text("post"), Value::ofInt(1), Value::ofInt(1)}), "0");
    EXPECT_EQ(BattleScene::printed(post->varById(*names::intern("ai_mode"))->value), "\"free\"");
    EXPECT_EQ(post->host->guarding, 1);
    // lamp is an item and not an actor, so it is left alone.
    EXPECT_EQ(scene.printed("AIGuardPoint", {text("lamp"), Value::ofInt(1), Value::ofInt(1)}), "0");
    EXPECT_EQ(lamp->host->guarding, 0);
    // With one coordinate missing nothing is set: rat does not start guarding.
    EXPECT_EQ(scene.printed("AIGuardPoint", {text("rat"), Value::ofInt(1)}), "0");
    EXPECT_EQ(scene.of(scene.rat).object->host->guarding, 0);
}

} // namespace
} // namespace qm::fighterNativesTest
