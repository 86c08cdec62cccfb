// The hooks a World installs in its Runtime: the fighter fields scripts
// read, the action words they store, the role methods the engine answers,
// and the marks' answers reaching engine events.
#include "core/battle_scene.h"

#include "core/battle/classic_marks.h"
#include "core/hooks/host_fields.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "rules/rows/game_constant.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::BattleScene;

// The boss fights on (5, 5) for the enemies; the hero, a party hero, on (3, 5).
class Scene : public BattleScene {
public:
    // The reward cases rest on this 50: with KillExpPm published as 500 the boss is worth 25,
    // which is 50 * 500 / 1000, and without a published value it is worth 10.
    Object* boss = actor("boss", {{"max_hp", Value::ofInt(50)}});
    Object* hero = actor("hero");

    Scene()
    {
        // Being a party hero, not merely fighting on the heroes' side, is what gives the hero a
        // party_slot; the boss, without the flag, answers nil.
        hero->host->heroFlags = 1;
        startBattle();
        // The order of these two calls fixes the indexes used below: the boss is fighter 0 and the
        // hero is fighter 1, so an avengeTarget of 1 means the hero.
        fighter(*boss, BattleSide::Enemy, 5, 5);
        fighter(*hero, BattleSide::Hero, 3, 5);
    }

    // Holds only while the boss is still the first fighter. The case that erases that entry must
    // not ask for it afterwards.
    BattleFighter& bossFighter() { return world.battle.fighters[0]; }

    // The owner is a whole Value because the cases need both a name and a plain number there. The
    // object is returned so that a case can go on to change it, for example mark it deleted.
    Object* item(std::string_view name, HostKind kind, Value owner, int32_t place)
    {
        Object* object = harness.make(name, kind);
        setVar(*object, "owner", owner);
        setVar(*object, "place", Value::ofInt(place));
        return object;
    }
};

TEST(HostHooks, FighterFieldsInABattle)
{
    struct Case {
        // A plain function pointer, so the lambdas capture nothing and reach the battle only
        // through the Scene they are given.
        void (*arrange)(Scene&);
        std::string_view field;
        // "none" means the hook gave no answer at all, while "nil" is an answer whose value is
        // nil. The avenging field of an idle fighter is nil, but a field the hook does not know is
        // none.
        std::string_view answer;  // printed, or "none"
    };
    // Field names are matched with case, so "Side" is none. A side outside the enum, here 7, still
    // reads as "hero", and a fighter missing from the battle, or an inactive battle, gives none
    // rather than a default.
    const Case cases[] = {
        {[](Scene&) {}, "side", "\"enemy\""},
        {[](Scene& s) { s.bossFighter().side = BattleSide::Hero; }, "side", "\"hero\""},
        {[](Scene& s) { s.bossFighter().side = BattleSide::Neutral; }, "side", "\"neutral\""},
        {[](Scene& s) { s.bossFighter().side = BattleSide::Civilian; }, "side", "\"civilian\""},
        {[](Scene& s) { s.bossFighter().side = static_cast<BattleSide>(7); }, "side", "\"hero\""},
        {[](Scene& s) { s.world.battle.active = 0; }, "side", "none"},
        {[](Scene& s) { s.world.battle.fighters.erase(s.world.battle.fighters.begin()); }, "side", "none"},
        {[](Scene&) {}, "Side", "none"},
        {[](Scene&) {}, "alive", "true"},
        {[](Scene& s) { s.bossFighter().removed = 1; }, "alive", "false"},
        {[](Scene&) {}, "tile", "[5, 5]"},
        {[](Scene&) {}, "asleep", "false"},
        {[](Scene& s) { s.bossFighter().sleepTurns = 2; }, "asleep", "true"},
        {[](Scene& s) { s.bossFighter().secondTurn = 1; }, "second_turn", "true"},
        {[](Scene&) {}, "avenging", "nil"},
        {[](Scene& s) { s.bossFighter().avengeTarget = 1; s.bossFighter().avenging = 1; }, "avenging", "@hero"},
        {[](Scene&) {}, "hp", "none"},
    };
    for (const Case& c : cases) {
        // Each case changes the battle, so each gets a Scene of its own.
        Scene scene;
        c.arrange(scene);
        Runtime& runtime = scene.world.runtime;
        ASSERT_TRUE(runtime.fieldHooksInstalled);
        // The hook is called through the Runtime's own pointer and context, without a script, so
        // an unanswered field shows up as an empty optional.
        const std::optional<Value> answer =
            runtime.engineFieldRead(runtime.fieldHookContext, runtime, *scene.boss, c.field);
        EXPECT_EQ(answer ? Scene::printed(*answer) : "none", c.answer) << c.field;
    }
}

TEST(HostHooks, ActionWordsStoredIntoActionVariables)
{
    std::array<rows::ActionRow, 3> actions{};
    // The names differ in case from some of the texts asked for below. The third row keeps an
    // empty name, which is how the empty text finds code 9.
    actions[0].name = "walk";
    actions[0].classicId = 12;
    actions[1].name = "Open";
    actions[1].classicId = 3;
    actions[2].classicId = 9;
    struct Case {
        std::string_view variable;
        std::string_view text;
        std::optional<int32_t> code;
    };
    // The variable may be "action" in any case, alone or with one digit; "action12", "actions" and
    // "reaction" are refused. The exact words "none" and "walk" give 0 and -1 without the table.
    // In other spellings the table decides: "Walk" finds the row with 12, and "None" finds
    // nothing.
    const Case cases[] = {
        {"action", "none", 0},   {"ACTION7", "walk", -1},     {"action3", "Walk", 12},
        {"Action", "OPEN", 3},   {"action", "", 9},           {"action", "None", std::nullopt},
        {"action", "opens", std::nullopt}, {"actions", "none", std::nullopt}, {"action12", "walk", std::nullopt},
        {"act", "walk", std::nullopt},     {"reaction", "walk", std::nullopt},
    };
    Scene scene;
    rows::RowTables tables;
    // The list is only a pointer and a row count. The rows are declared before the scene, so they
    // are destroyed after it.
    tables.lists[static_cast<size_t>(rows::LookupSlot::Action)] = {
        reinterpret_cast<const std::byte*>(actions.data()), actions.size()};
    ASSERT_TRUE(scene.harness.rules.publishLookup(tables));
    Runtime& runtime = scene.world.runtime;
    for (const Case& c : cases)
        EXPECT_EQ(runtime.stringToInt(runtime.fieldHookContext, c.variable, c.text), c.code)
            << c.variable << " " << c.text;
}

TEST(HostHooks, RoleMethodsTheEngineAnswers)
{
    struct Case {
        void (*arrange)(Scene&, std::vector<Value>& args);
        // A pointer to member lets the table pick the boss or the hero before any Scene exists.
        Object* Scene::*self;
        std::string_view method;
        std::string_view answer;  // printed, or the error's name
    };
    // Place names are matched with case, so "Hand" is an error, as is a number. A known place with
    // nothing in it is nil, not an error.
    const Case cases[] = {
        {[](Scene& s, std::vector<Value>& a) { a = {Value::ofString("Hand")}; }, &Scene::boss, "equipped",
         "NoSuchPlace"},
        {[](Scene&, std::vector<Value>& a) { a = {Value::ofInt(11)}; }, &Scene::boss, "equipped", "NoSuchPlace"},
        {[](Scene& s, std::vector<Value>& a) {
             s.item("club", HostKind::Weapon, Value::ofString("boss"), inventory::kInHand);
             a = {Value::ofString("hand")};
         },
         &Scene::boss, "equipped", "@club"},
        {[](Scene&, std::vector<Value>& a) { a = {Value::ofString("armor")}; }, &Scene::boss, "equipped", "nil"},

        {[](Scene& s, std::vector<Value>&) {
             // Only the sword and the ring count: owner names ignore case, and places 11 and 200
             // both qualify. Left out are place 0, a deleted item, another's item, an owner that
             // is not a name, and an actor.
             s.item("sword", HostKind::Weapon, Value::ofString("BOSS"), 11);
             s.item("potion", HostKind::Item, Value::ofString("boss"), 0);
             s.item("coin", HostKind::Item, Value::ofString("boss"), 3)->host->deleted = 1;
             s.item("shield", HostKind::Item, Value::ofString("hero"), 3);
             s.item("helmet", HostKind::Item, Value::ofInt(0), 3);
             s.item("statue", HostKind::Actor, Value::ofString("boss"), 3);
             s.item("ring", HostKind::Item, Value::ofString("boss"), 200);
         },
         &Scene::boss, "inventory", "[@sword, @ring]"},

        {[](Scene&, std::vector<Value>&) {}, &Scene::hero, "party_slot", "0"},
        {[](Scene&, std::vector<Value>&) {}, &Scene::boss, "party_slot", "nil"},

        {[](Scene& s, std::vector<Value>& a) {
             // Two entries carry 7, the gun's classic_id, and the first one wins, so the answer is
             // 3 and not 9.
             static const std::array<WeaponSkill, 3> skills{{{5, 1, 0}, {7, 3, 0}, {7, 9, 0}}};
             for (const WeaponSkill& skill : skills)
                 ASSERT_TRUE(s.boss->host->weaponSkills.push(s.world.runtime.worldArena(), skill).ok());
             Object* gun = s.actor("gun", {{"classic_id", Value::ofInt(7)}});
             a = {gun->asValue()};
         },
         &Scene::boss, "skill", "3"},
        {[](Scene& s, std::vector<Value>& a) { a = {s.hero->asValue()}; }, &Scene::boss, "skill", "nil"},
        {[](Scene&, std::vector<Value>& a) { a = {Value::ofInt(7)}; }, &Scene::boss, "skill", "NotAWeapon"},

        {[](Scene&, std::vector<Value>&) {}, &Scene::boss, "reward", "10"},
        {[](Scene& s, std::vector<Value>&) {
             // Static, because the published table points at these rows and is read after the
             // lambda has returned.
             static const std::array<rows::ValueRow, 2> values{
                 {{static_cast<uint8_t>(rows::GameConstant::PartyMax), 4},
                  {static_cast<uint8_t>(rows::GameConstant::KillExpPm), 500}}};
             rows::RowTables tables;
             tables.lists[static_cast<size_t>(rows::LookupSlot::Value)] = {
                 reinterpret_cast<const std::byte*>(values.data()), values.size()};
             (void)s.harness.rules.publishLookup(tables);
         },
         &Scene::boss, "reward", "25"},
        {[](Scene& s, std::vector<Value>&) {
             // The row must be published before the marks are attached, since they are made from
             // it. Without kill credit the reward is 0, not nil.
             rows::AbilitiesRow row;
             row.killCredit = false;
             s.publishAbilities({row});
             (void)core::attachClassicMarks(s.world, *s.boss);
         },
         &Scene::boss, "reward", "0"},
        {[](Scene&, std::vector<Value>&) {}, &Scene::hero, "reward", "0"},
        {[](Scene& s, std::vector<Value>&) { s.world.battle.active = 0; }, &Scene::boss, "reward", "nil"},

        {[](Scene&, std::vector<Value>&) {}, &Scene::boss, "forced_target", "nil"},
        {[](Scene& s, std::vector<Value>&) {
             s.bossFighter().avengeTarget = 1;
             s.bossFighter().avenging = 1;
         },
         &Scene::boss, "forced_target",
         "@hero"},
        {[](Scene& s, std::vector<Value>&) {
             // Fighter 0 is the boss itself, so the answer @hero can only come from the forced
             // name, which goes before the avenge target and ignores case.
             s.bossFighter().avengeTarget = 0;
             s.bossFighter().avenging = 1;
             s.boss->host->forcedTargetName = "HERO";
         },
         &Scene::boss, "forced_target", "@hero"},
        {[](Scene& s, std::vector<Value>&) {
             // A forced name that finds nobody gives nil. It does not fall back to the avenge
             // target, though that points at the hero.
             s.bossFighter().avengeTarget = 1;
             s.bossFighter().avenging = 1;
             s.boss->host->forcedTargetName = "nobody";
         },
         &Scene::boss, "forced_target", "nil"},
        {[](Scene& s, std::vector<Value>&) { s.world.battle.active = 0; }, &Scene::boss, "forced_target", "nil"},

        {[](Scene& s, std::vector<Value>&) { s.world.battle.active = 0; }, &Scene::boss, "ai_profile", "nil"},
        {[](Scene&, std::vector<Value>&) {}, &Scene::boss, "rewards", "NoSuchNative"},
    };
    for (const Case& c : cases) {
        Scene scene;
        std::vector<Value> args;
        c.arrange(scene, args);
        Runtime& runtime = scene.world.runtime;
        ASSERT_TRUE(runtime.methodHookInstalled);
        NativeResult result;
        runtime.nativeMethod(result, runtime.methodHookContext, runtime, *(scene.*c.self), c.method, args.data(),
                             static_cast<uint32_t>(args.size()));
        // Errors and values share one column: an error is compared by its name, and only a result
        // without an error is printed.
        EXPECT_EQ(result.error == Error::None ? Scene::printed(result.value) : std::string(errorName(result.error)),
                  c.answer)
            << c.method;
    }
}

TEST(HostHooks, AnEnemyInABattleHasAnAiProfileName)
{
    Scene scene;
    NativeResult result;
    Runtime& runtime = scene.world.runtime;
    runtime.nativeMethod(result, runtime.methodHookContext, runtime, *scene.boss, "ai_profile", nullptr, 0);
    ASSERT_EQ(result.error, Error::None);
    ASSERT_TRUE(result.value.isString());
    // Only a non-empty name is asked for, so profiles can be renamed without touching this test.
    EXPECT_FALSE(result.value.asString().empty());
}

TEST(HostHooks, MarksAnswerTheEventsOfTheirFighter)
{
    Scene scene;
    rows::AbilitiesRow row;
    row.noPush = true;
    row.stand = 1.5f;
    scene.publishAbilities({row});
    ASSERT_TRUE(core::attachClassicMarks(scene.world, *scene.boss));
    // The two answers differ because the mark hangs on the boss alone; the hero has none and keeps
    // the default, which allows a push.
    EXPECT_FALSE(*hooks::fighterCanPush(scene.world.runtime, *scene.boss));
    EXPECT_TRUE(*hooks::fighterCanPush(scene.world.runtime, *scene.hero));
    // The argument says that the fighter has not just moved, which is when a stand angle applies.
    // 1.5 is exact in binary, so it prints without rounding.
    Value afterMove[] = {Value::ofBool(false)};
    const CallResult angle =
        scene.world.runtime.callEvent(*scene.boss, traits::hookMethod<"Fighter.StandAngle">(), afterMove);
    EXPECT_EQ(Scene::printed(angle.value), "1.5");
}

} // namespace
} // namespace qm
