// The attack timeline of an attacker and its weapon: the built-in HeroAttack
// rows, the generic class, the weapon's overrides, and the attack animation.
#include "battle/rules/attack_timeline.h"

#include "core/battle_scene.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Makes the attackers and weapons of these tests. Both helpers draw numbers from one counter, so a
// hero made first is "hero1" and the weapon made after it is "weapon2"; no two made objects share
// a name.
struct TimelineScene : testing::BattleScene {
    // The given variables go in with the actor and classic_id is written afterwards, so the id
    // argument is the last word on that variable.
    Object* hero(int32_t classicId, std::initializer_list<std::pair<std::string_view, Value>> vars = {})
    {
        Object* object = actor("hero" + std::to_string(++made), vars);
        setVar(*object, "classic_id", Value::ofInt(classicId));
        return object;
    }
    Object* weapon(int32_t classicId, std::initializer_list<std::pair<std::string_view, Value>> vars = {})
    {
        Object* object = actor("weapon" + std::to_string(++made), vars);
        setVar(*object, "classic_id", Value::ofInt(classicId));
        return object;
    }
    int made = 0;
};

TEST(AttackTimeline, BuiltInHeroRows)
{
    // One attacker and weapon pair with the hero form it must get. thenAnim and untilEnd are
    // filled only in the pickup row, where a second animation follows the first.
    struct Case {
        int32_t weapon;
        int32_t hero;
        std::string_view anim;
        int32_t wait;
        int32_t extra;
        int32_t after;
        std::string_view thenAnim;
        bool untilEnd;
    };
    // Weapon 86 shows the order of choice: hero 29 has a row of his own (attack_molotov, wait 75),
    // while heroes 24 and 5 both get the weapon's general row (attack_stone, wait 32). Weapons 999
    // and 0 match nothing and get attack_rifle with 59.
    const Case cases[] = {
        {86, 29, "attack_molotov", 75, 0, 0, "", false},   // the hero's own row first
        {86, 24, "attack_stone", 32, 0, 0, "", false},
        {86, 5, "attack_stone", 32, 0, 0, "", false},
        {1032, 29, "attack_molotov", 75, 0, 0, "", false},
        {34, 24, "attack_timebomb", 50, 0, 0, "", false},
        {34, 7, "pickup_start", 0, 0, 0, "pickup_end", true},
        {48, 24, "attack_boxing", 50, -12, 0, "", false},   // a waiting hero's extra wait
        {48, 5, "attack_boxing", 50, 0, 0, "", false},      // others wait no extra
        {33, 29, "attack_grenade", 37, 36, 0, "", false},
        {49, 29, "attack_gun", 40, 3, 5, "", false},
        {1022, 3, "attack_chaingun", 40, 0, 80, "", false},
        {1029, 3, "attack_ionrifle", 58, 0, 14, "", false},
        {1038, 3, "ude_radio", 0, 0, 0, "", false},        // as the classic game spells it
        {1039, 3, "ude_radio", 0, 0, 0, "", false},
        {1040, 3, "use_radio", 0, 0, 0, "", false},
        {999, 3, "attack_rifle", 59, 0, 0, "", false},     // no row: the default row
        {0, 3, "attack_rifle", 59, 0, 0, "", false},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps the objects and state of one row out of the next.
        TimelineScene scene;
        // C++ leaves open which of the two arguments is made first, so the generated names may be
        // hero1 and weapon2 or hero2 and weapon1. Nothing here may depend on them.
        const battle::AttackTimeline timeline =
            battle::playAttackTimeline(scene.world, *scene.hero(c.hero), scene.weapon(c.weapon));
        // Index 0 is the hero form. The assertion ends the test before std::get, which would throw
        // if the variant held the monster form.
        ASSERT_EQ(timeline.index(), 0u) << c.weapon;
        const battle::HeroTimeline& hero = std::get<battle::HeroTimeline>(timeline);
        EXPECT_EQ(hero.anim, c.anim) << c.weapon << " " << c.hero;
        EXPECT_EQ(hero.wait, c.wait) << c.weapon << " " << c.hero;
        EXPECT_EQ(hero.extra, c.extra) << c.weapon << " " << c.hero;
        EXPECT_EQ(hero.after, c.after) << c.weapon << " " << c.hero;
        EXPECT_EQ(hero.thenAnim, c.thenAnim) << c.weapon << " " << c.hero;
        EXPECT_EQ(hero.untilEnd, c.untilEnd) << c.weapon << " " << c.hero;
        // The shot falls after wait plus extra, held at 0 or above: weapon 48 with hero 24 gives
        // 50 - 12 = 38, and weapon 33 with hero 29 gives 37 + 36 = 73. The after delay plays no
        // part in it.
        EXPECT_EQ(battle::shotCountdown(timeline), std::max(c.wait + c.extra, 0)) << c.weapon;
    }
}

TEST(AttackTimeline, PreOfTheEnergyWeapons)
{
    TimelineScene scene;
    // Each call adds another hero and weapon to the same scene. The lambda returns a copy of pre,
    // since the timeline it is read from is a temporary that dies with the return statement.
    const auto pre = [&](int32_t weapon) {
        return std::get<battle::HeroTimeline>(
                   battle::playAttackTimeline(scene.world, *scene.hero(3), scene.weapon(weapon)))
            .pre;
    };
    EXPECT_EQ(pre(1029), 35);
    EXPECT_EQ(pre(1037), 45);
    // An empty pre is not the same as 0: this weapon's timeline has no such delay at all.
    EXPECT_EQ(pre(1023), std::nullopt);
}

TEST(AttackTimeline, GenericClass)
{
    // The variables put on the weapon and the three values they must lead to. Without variables
    // the generic form is short_attack, hit after 15, 30 afterwards.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string_view, Value>> vars;
        std::string_view anim;
        int32_t hitDelay;
        int32_t afterDelay;
    };
    // long_attack counts as a number, whether it is a float or text with spaces around it. Zero
    // means "not set" for attackeffectdelay and hit_delay, so 15 stays, but a negative after_delay
    // does replace the 30 and is raised to 0.
    const std::vector<Case> cases = {
        {"no variables", {}, "short_attack", 15, 30},
        {"long attack", {{"long_attack", Value::ofFloat(1.5f)}}, "long_attack", 15, 30},
        {"long attack as text", {{"long_attack", Value::ofString(" 2 ")}}, "long_attack", 15, 30},
        {"a shot delay", {{"attackeffectdelay", Value::ofInt(7)}}, "short_attack", 7, 30},
        {"a shot delay of 0", {{"attackeffectdelay", Value::ofInt(0)}}, "short_attack", 15, 30},
        {"after_delay -5 gives 0", {{"after_delay", Value::ofInt(-5)}}, "short_attack", 15, 0},
        {"hit_delay 0 keeps the delay", {{"hit_delay", Value::ofInt(0)}}, "short_attack", 15, 30},
        {"hit_delay 1 replaces it", {{"hit_delay", Value::ofInt(1)}}, "short_attack", 1, 30},
        {"the weapon's animation", {{"attack_anim", Value::ofString("swing")}}, "swing", 15, 30},
    };
    for (const Case& c : cases) {
        TimelineScene scene;
        // The attackers in the tests above have no battle_class and get the hero form. With 100
        // here the result must be the monster form, index 1.
        Object* monster = scene.hero(200, {{"battle_class", Value::ofInt(100)}});
        Object* weapon = scene.weapon(1);
        // The variables belong on the weapon, not on the attacker: the overrides are read from
        // there.
        for (const auto& [name, value] : c.vars) scene.setVar(*weapon, name, value);
        const battle::AttackTimeline timeline = battle::playAttackTimeline(scene.world, *monster, weapon);
        ASSERT_EQ(timeline.index(), 1u) << c.what;
        const battle::MonsterTimeline& form = std::get<battle::MonsterTimeline>(timeline);
        EXPECT_EQ(form.anim, c.anim) << c.what;
        EXPECT_EQ(form.hitDelay, c.hitDelay) << c.what;
        EXPECT_EQ(form.afterDelay, c.afterDelay) << c.what;
        EXPECT_EQ(form.secondDelay, 0) << c.what;
        EXPECT_FALSE(form.hold.has_value()) << c.what;
        // In this form the countdown is the hit delay alone, 7 for the "a shot delay" case, with
        // no extra part to add as in the hero form.
        EXPECT_EQ(battle::shotCountdown(timeline), c.hitDelay) << c.what;
    }
}

TEST(AttackTimeline, WeaponOverridesOfHeroRowsUnderTheEngineRules)
{
    // The same hero and weapon in all cases, so the starting row is the 40, 3, 5 listed for weapon
    // 49 in BuiltInHeroRows. Only the rules switch and the weapon's variables differ.
    struct Case {
        const char* what;
        bool engineRules;
        std::vector<std::pair<std::string_view, Value>> vars;
        int32_t wait;
        int32_t extra;
        int32_t after;
        std::optional<int32_t> pre;
    };
    // The first case sets two variables that would change the row under the engine rules, and
    // under the classic rules they must do nothing. With the engine rules on, hit_delay 1 replaces
    // the whole 40 + 3 by 1 + 0, a float of 8.7 is cut to 8, and flash_delay lands in pre.
    const std::vector<Case> cases = {
        {"classic: no overrides", false, {{"hit_delay", Value::ofInt(9)}, {"after_delay", Value::ofInt(-5)}}, 40, 3, 5,
         std::nullopt},
        {"hit_delay 0 keeps the row", true, {{"hit_delay", Value::ofInt(0)}}, 40, 3, 5, std::nullopt},
        {"hit_delay 1 cancels the extra wait", true, {{"hit_delay", Value::ofInt(1)}}, 1, 0, 5, std::nullopt},
        {"after_delay -5 gives 0", true, {{"after_delay", Value::ofInt(-5)}}, 40, 3, 0, std::nullopt},
        {"after_delay as a float", true, {{"after_delay", Value::ofFloat(8.7f)}}, 40, 3, 8, std::nullopt},
        {"flash_delay", true, {{"flash_delay", Value::ofInt(4)}}, 40, 3, 5, 4},
    };
    for (const Case& c : cases) {
        TimelineScene scene;
        // The switch has to be set before the timeline is asked for, because it decides whether
        // the weapon's variables are looked at.
        scene.harness.rules.setProjectRules(c.engineRules);
        Object* hero = scene.hero(29);
        Object* weapon = scene.weapon(49);
        for (const auto& [name, value] : c.vars) scene.setVar(*weapon, name, value);
        // Taken by value on purpose: a reference from std::get would point into the returned
        // variant, which is gone at the end of this statement.
        const battle::HeroTimeline timeline =
            std::get<battle::HeroTimeline>(battle::playAttackTimeline(scene.world, *hero, weapon));
        EXPECT_EQ(timeline.wait, c.wait) << c.what;
        EXPECT_EQ(timeline.extra, c.extra) << c.what;
        EXPECT_EQ(timeline.after, c.after) << c.what;
        EXPECT_EQ(timeline.pre, c.pre) << c.what;
    }
}

TEST(AttackTimeline, MonsterOverrides)
{
    // The row is built by hand and given straight to applyWeaponOverrides, so no row lookup is
    // involved. The numeric fields hold different values, so a mix-up between two of them would
    // show.
    battle::MonsterTimeline row;
    row.anim = "bite";
    row.hitDelay = 20;
    row.afterDelay = 10;
    row.secondDelay = 5;
    row.reactDelay = 3;
    row.vanishDelay = 40;
    row.gas = true;
    row.hold = battle::AttackHold{.liftDelay = 4, .dropDelay = 6};
    TimelineScene scene;
    // Three overrides with three outcomes: second_delay 9 replaces the 5, react_delay -2 is
    // ignored and leaves 3, and flash_delay 2 fills a field the row left unset. A negative
    // react_delay is thus treated differently from a negative after_delay, which becomes 0.
    Object* weapon = scene.weapon(1, {{"second_delay", Value::ofInt(9)},
                                      {"react_delay", Value::ofInt(-2)},
                                      {"flash_delay", Value::ofInt(2)}});
    const battle::MonsterTimeline changed = battle::applyWeaponOverrides(row, *weapon);
    EXPECT_EQ(changed.anim, "bite");
    EXPECT_EQ(changed.hitDelay, 20);
    EXPECT_EQ(changed.afterDelay, 10);
    EXPECT_EQ(changed.secondDelay, 9);
    EXPECT_EQ(changed.reactDelay, 3);
    EXPECT_EQ(changed.flashDelay, 2);
    EXPECT_EQ(changed.vanishDelay, 40);
    EXPECT_TRUE(changed.gas);
    // Reading through an empty optional is undefined, so the test must stop here if the hold got
    // lost.
    ASSERT_TRUE(changed.hold.has_value());
    EXPECT_EQ(changed.hold->liftDelay, 4);
}

TEST(AttackTimeline, AttackAnimationEndsAFadeAndPlaysOnce)
{
    TimelineScene scene;
    // The hero has to be the first object made in this scene, because the expected line below
    // spells out "hero1".
    Object* hero = scene.hero(29);
    ActorState& state = hero->host->actor;
    // Puts the attacker in the middle of a fade, partly transparent. Starting the attack must end
    // that: alpha goes to 255, the mode to 2, and the fade sound is set.
    state.fadeMode = 3;
    state.fadeAlpha = 80;
    battle::playAttackAnimation(scene.world, *hero, BattleSide::Hero, scene.weapon(86));
    // Comparing the whole list also proves that the animation was played once and that nothing
    // else was recorded.
    EXPECT_EQ(scene.recorder.lines, std::vector<std::string>{"hero1 plays attack_molotov"});
    EXPECT_EQ(state.fadeMode, 2);
    EXPECT_EQ(state.fadeAlpha, 255);
    EXPECT_EQ(state.fadeSound, "in_fadein");
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Builds a row that matches by name and leaves the ids and delays at their defaults. A blank hero
// makes it a row for any hero.
rows::HeroAttackRow heroRow(std::string_view weapon, std::string_view hero, std::string_view anim)
{
    rows::HeroAttackRow row;
    row.weapon.name = weapon;
    row.hero.name = hero;
    row.anim = anim;
    return row;
}

TEST(AttackTimeline, ProjectHeroRowsByScore)
{
    // A project table and the animation that must win from it for hero "bob" with weapon "gun".
    struct Case {
        const char* what;
        std::vector<rows::HeroAttackRow> rows;
        std::string_view anim;
        uint32_t fallbacks;  // beyond those of the other lookups of a timeline
    };
    // Score comes before position: bob's own row wins although the general gun row stands after
    // it. Between rows of equal score the later one wins, so "second" beats "first". A row naming
    // only a hero never matches, and the built-in default is then used and counted as one
    // fallback.
    const std::vector<Case> cases = {
        {"the later of two weapon rows", {heroRow("gun", "", "first"), heroRow("gun", "", "second")}, "second", 0},
        {"the hero's row over the weapon's",
         {heroRow("gun", "bob", "own"), heroRow("gun", "", "any")}, "own", 0},
        {"a row of another hero is skipped", {heroRow("gun", "ann", "hers"), heroRow("gun", "", "any")}, "any", 0},
        {"the catch-all", {heroRow("", "", "catch-all"), heroRow("sword", "", "sword")}, "catch-all", 0},
        {"a hero row without a weapon is skipped", {heroRow("", "bob", "bare")}, "attack_rifle", 1},
        {"no row: the built-in default", {heroRow("sword", "", "sword")}, "attack_rifle", 1},
    };
    // Making a timeline involves other lookups that also count as fallbacks. Their number is taken
    // from the first case, so that case must be one that expects 0 fallbacks of its own; otherwise
    // all later sums would be off by one.
    std::optional<uint32_t> otherFallbacks;
    for (const Case& c : cases) {
        TimelineScene scene;
        rules::RulesState& rules = scene.harness.rules;
        rules.setProjectRules(true);
        rows::RowTables tables;
        // A list is an untyped pointer to the first row plus the number of rows, not of bytes. The
        // slot must therefore fit the row type, as the compiler can't check it. The rows stay
        // owned by the case, which outlives the scene.
        tables.lists[static_cast<size_t>(rows::LookupSlot::HeroAttack)] = {
            reinterpret_cast<const std::byte*>(c.rows.data()), static_cast<uint32_t>(c.rows.size())};
        ASSERT_TRUE(rules.publishLookup(tables).ok()) << c.what;
        // Made with actor directly, since the rows match on the exact names "bob" and "gun" and
        // the helpers would add a number.
        Object* bob = scene.actor("bob");
        Object* gun = scene.actor("gun");
        const battle::HeroTimeline timeline =
            std::get<battle::HeroTimeline>(battle::playAttackTimeline(scene.world, *bob, gun));
        EXPECT_EQ(timeline.anim, c.anim) << c.what;
        if (!otherFallbacks) otherFallbacks = rules.classicFallbacks();
        EXPECT_EQ(rules.classicFallbacks(), *otherFallbacks + c.fallbacks) << c.what;
    }
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(AttackTimeline, MonsterRowAndItsLinkedAnimation)
{
    TimelineScene scene;
    rules::RulesState& rules = scene.harness.rules;
    rules.setProjectRules(true);
    rows::MonsterAttackRow row;
    // This row matches by id instead of name: 200 and 1 are the classic_id values given to the
    // monster and the weapon below.
    row.fighter.id = 200;
    row.weapon.id = 1;
    row.anim = "maul";
    row.linkedAnim = "ride";
    row.reactDelay = 4;
    row.liftDelay = 6;
    row.dropDelay = 9;
    // A named vector keeps the row alive to the end of the test, while the table only points at
    // it.
    const std::vector<rows::MonsterAttackRow> monsterRows{row};
    rows::RowTables tables;
    tables.lists[static_cast<size_t>(rows::LookupSlot::MonsterAttack)] = {
        reinterpret_cast<const std::byte*>(monsterRows.data()), static_cast<uint32_t>(monsterRows.size())};
    ASSERT_TRUE(rules.publishLookup(tables).ok());
    rules.resetMemo();

    Object* monster = scene.hero(200);
    Object* weapon = scene.weapon(1, {{"react_delay", Value::ofInt(2)}});
    const battle::AttackTimeline timeline = battle::playAttackTimeline(scene.world, *monster, weapon);
    ASSERT_EQ(timeline.index(), 1u);
    const battle::MonsterTimeline& form = std::get<battle::MonsterTimeline>(timeline);
    EXPECT_EQ(form.anim, "maul");
    EXPECT_EQ(form.reactDelay, 2);  // the weapon's own delay
    // The flat lift and drop delays of the row come back gathered in a hold. Its point and height
    // offset were not set in the row, so they are filled in on the way.
    ASSERT_TRUE(form.hold.has_value());
    EXPECT_EQ(form.hold->point, "hand");
    EXPECT_EQ(form.hold->heightOffset, -400.0f);
    EXPECT_EQ(form.hold->liftDelay, 6);
    EXPECT_EQ(form.hold->dropDelay, 9);

    // Two riders: the second plays the linked animation.
    for (const char* name : {"first_rider", "second_rider"}) {
        // The link is stored on the rider and points at its carrier; the monster itself is not
        // changed. Both riders are linked alike, so only their order tells them apart.
        RiderLink& link = scene.actor(name)->host->actor.riderLink;
        link.carrier = monster;
        link.on = 1;
    }
    battle::playAttackAnimation(scene.world, *monster, BattleSide::Enemy, weapon);
    // The linked animation is started before the monster's own, and first_rider plays nothing.
    EXPECT_EQ(scene.recorder.lines,
              (std::vector<std::string>{"second_rider plays ride", std::string(monster->name) + " plays maul"}));
}

} // namespace
} // namespace qm
