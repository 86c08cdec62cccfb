// Every hook of a strike answered by a project's components: a hero fires
// at one enemy through the whole attack, and each answer is seen where it
// takes effect (health, experience, the weapon's recharge, the counter of
// the hooks whose answers are ignored).
#include "fighter_rig.h"

#include "combat/strike/attack.h"
#include "combat/strike/spawned_objects.h"
#include "core/classes/block_objects.h"
#include "core/schema/block_lookup.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "crt_rand/crt_rand.h"
#include "fixtures/strike_hooks.h"
#include "rules/rows/row_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

using fixtures::StrikeHookAnswers;
using testing::FighterRig;

// The figures in the tests below count down from this 40: a hit of 20 leaves 20, a blow of 50
// leaves -10. The project's two enemies must start with the same health, or the table's health
// column and the check on the untouched ally no longer fit.
constexpr int32_t kTargetHealth = 40;

// The hero on tile 0 fires at the enemy on tile 1; a second enemy stands
// outside the one-tile zone. Rows: a pistol class that rolls to hit with a
// one-tile zone, fire resisted by the enemies, and two experience levels.
class HookedStrike {
public:
    // Builds the project text from the answers and hands it to the other constructor, so both ways
    // in get the same rows and the same three fighters.
    explicit HookedStrike(const StrikeHookAnswers& answers) : HookedStrike(fixtures::strikeHookProject(answers)) {}
    // Taking the project as text lets a test edit it first, as the victims test does with its
    // extra component.
    explicit HookedStrike(const std::string& source) : rig(source)
    {
        rows::PatternRow zone;
        zone.classicId = 1;
        zone.name = "pistol";
        // The single offset {0, 0} keeps the zone to the aimed tile, which is why the ally on tile
        // 3 must come out unhurt.
        zone.effects[0] = here;
        patterns = {zone};
        rows::WeaponClassRow pistol;
        pistol.classicId = 1;
        pistol.name = "pistol";
        // The cases that answer a hit chance of -1 expect a miss, so the class has to go through
        // the hit roll.
        pistol.rollsToHit = true;
        classes = {pistol};
        rows::ResistRow fire;
        fire.fighter = {{}, 20};
        fire.resist[0] = 1;
        resists = {fire};
        rows::ExpLevelRow first;
        first.level = 1;
        // The kill in the mode-all test earns more than 10 and less than 1000, so the hero ends on
        // level 2 exactly.
        first.exp = 10;
        rows::ExpLevelRow second;
        second.level = 2;
        second.exp = 1000;
        levels = {first, second};
        rows::RowTables tables;
        tables.set<rows::PatternRow>(patterns);
        tables.set<rows::WeaponClassRow>(classes);
        tables.set<rows::ResistRow>(resists);
        tables.set<rows::ExpLevelRow>(levels);
        // gtest's ASSERT macros return from the function and can't be used in a constructor, so a
        // failed publish is recorded here and the set-up goes on.
        EXPECT_EQ(rig.blocks.rules.publishLookup(tables).error(), Error::None);
        // The battle's own hooks are answered by the components attached to the current level's
        // block, so the level is set before anything is fired.
        rig.world.currentLevel = rig.object("battle b_hooks");
        // The returned numbers are places in the battle's fighter list, not pointers; the counter
        // test uses one to index that list directly.
        hero = rig.add("hero h_shooter", BattleSide::Hero, {0, 0});
        target = rig.add("fighter f_target", BattleSide::Enemy, {1, 0});
        ally = rig.add("fighter f_ally", BattleSide::Enemy, {3, 0});
    }

    // The hero fires at the target's tile, or the target at the hero's.
    Status fire(std::string_view weaponKey, bool heroFires = true)
    {
        // Kept in a member so that a test can read the weapon's recharge after the attack. An
        // unknown key ends here with NotFound instead of attacking with a null weapon.
        weapon = rig.object(weaponKey);
        if (!weapon) return Error::NotFound;
        // Seeding straight before the attack means that draws taken during set-up can't shift the
        // rolls, and each case meets the same sequence.
        crt_rand::global.seed(11);
        const uint16_t attacker = heroFires ? hero : target;
        const StrikeTarget aim{{heroFires ? 1 : 0, 0}, 0, 100};
        return battle::attack(rig.battle, rig.world, attacker, weapon, aim, nullptr, false);
    }

    // Script variables come back as text. std::stoi throws when the text doesn't start with a
    // number, and gtest reports that as a failed test.
    int32_t var(uint16_t index, std::string_view name) { return std::stoi(rig.var(index, name)); }

    FighterRig rig;
    std::array<rows::ZoneOffset, 1> here{{{0, 0}}};
    std::vector<rows::PatternRow> patterns;
    std::vector<rows::WeaponClassRow> classes;
    std::vector<rows::ResistRow> resists;
    std::vector<rows::ExpLevelRow> levels;
    uint16_t hero = 0;
    uint16_t target = 0;
    uint16_t ally = 0;
    // Null until fire() has found its weapon, so read it only after a successful call.
    Object* weapon = nullptr;
};

// A sure hit of 20 unless a row answers otherwise.
StrikeHookAnswers sureHit()
{
    // The other answers keep their defaults. The chance of 100 takes luck out of the health
    // figures, since a miss would leave the target at 40 whatever the damage hooks said.
    StrikeHookAnswers answers;
    answers.weaponHitChance = 100;
    answers.baseDamage = 20;
    return answers;
}

// Each row changes one or more answers on top of the sure hit. Where two hooks in a chain both
// answer, the later one wins: with Battle.OnDamage 12 and Game.OnDamage 3 the target loses 3 and
// keeps 37.
TEST(StrikeHooks, EachAnswerTakesEffect)
{
    // Experience is the health lost times 1.75, cut to a whole number: 30 gives 52.5, so 52, and 5
    // gives 8.75, so 8. When CanDie is false the target stops at 1, so 39 lost gives 68 and no
    // kill reward. KillReward 100 takes the place of the usual 8: 70 + 100 = 170. Negative answers
    // for recharge and experience gain end as 0.
    const struct {
        // A label for failure messages; the answer function next to it decides what is really
        // changed.
        std::string_view hook;
        std::function<void(StrikeHookAnswers&)> answer;
        std::string_view weapon;
        int32_t health;      // the target's after the attack
        int32_t experience;  // the hero's
        int32_t recharge;    // the weapon's
    } cases[] = {
        // 20 dealt: 20 x 1.75 = 35 experience
        {"none but the sure hit", [](StrikeHookAnswers&) {}, "weapon w_hooked", 20, 35, 0},
        {"Weapon.RechargeTurns 3", [](StrikeHookAnswers& a) { a.rechargeTurns = 3; }, "weapon w_hooked", 20, 35, 3},
        {"Weapon.RechargeTurns -2", [](StrikeHookAnswers& a) { a.rechargeTurns = -2; }, "weapon w_hooked", 20, 35, 0},
        {"Weapon.HitChance -1", [](StrikeHookAnswers& a) { a.weaponHitChance = -1; }, "weapon w_hooked", 40, 0, 0},
        {"Fighter.HitChance -1", [](StrikeHookAnswers& a) { a.attackerHitChance = -1; }, "weapon w_hooked", 40, 0, 0},
        {"Fighter.ChanceToBeHit -1", [](StrikeHookAnswers& a) { a.chanceToBeHit = -1; }, "weapon w_hooked", 40, 0, 0},
        {"Fighter.CanBeStruck false", [](StrikeHookAnswers& a) { a.canBeStruck = false; }, "weapon w_hooked", 40, 0, 0},
        {"Fighter.CanBeStruck true", [](StrikeHookAnswers& a) { a.canBeStruck = true; }, "weapon w_hooked", 20, 35, 0},
        {"Weapon.BaseDamage 30", [](StrikeHookAnswers& a) { a.baseDamage = 30; }, "weapon w_hooked", 10, 52, 0},
        {"Fighter.GuardDamage 5", [](StrikeHookAnswers& a) { a.guardDamage = 5; }, "weapon w_hooked", 35, 8, 0},
        // medium armour: 25 % off
        {"Fighter.Armor 1", [](StrikeHookAnswers& a) { a.armor = 1; }, "weapon w_hooked", 25, 26, 0},
        {"Fighter.OnStrike 6", [](StrikeHookAnswers& a) { a.onStrike = 6; }, "weapon w_hooked", 34, 10, 0},
        {"Fighter.OnHit 8", [](StrikeHookAnswers& a) { a.onHit = 8; }, "weapon w_hooked", 32, 14, 0},
        {"Fighter.OnStrike 6 then OnHit 8", [](StrikeHookAnswers& a) { a.onStrike = 6; a.onHit = 8; }, "weapon w_hooked", 32, 14, 0},
        {"Battle.OnDamage 12", [](StrikeHookAnswers& a) { a.battleOnDamage = 12; }, "weapon w_hooked", 28, 21, 0},
        {"Battle.OnDamage 12 then Game.OnDamage 3",
         [](StrikeHookAnswers& a) { a.battleOnDamage = 12; a.gameOnDamage = 3; }, "weapon w_hooked", 37, 5, 0},
        {"Game.OnDamage 3", [](StrikeHookAnswers& a) { a.gameOnDamage = 3; }, "weapon w_hooked", 37, 5, 0},
        // fire resisted: nothing without an answer, the answer otherwise
        {"no resist answer", [](StrikeHookAnswers&) {}, "weapon w_flame", 40, 0, 0},
        {"Battle.OnResist 7", [](StrikeHookAnswers& a) { a.battleOnResist = 7; }, "weapon w_flame", 33, 12, 0},
        {"Battle.OnResist 7 then Game.OnResist 9",
         [](StrikeHookAnswers& a) { a.battleOnResist = 7; a.gameOnResist = 9; }, "weapon w_flame", 31, 15, 0},
        {"a resisted strike asks no damage hook",
         [](StrikeHookAnswers& a) { a.battleOnResist = 7; a.onHit = 1; a.battleOnDamage = 2; }, "weapon w_flame", 33, 12, 0},
        // a blow of 50 on 40 leaves -10: 40 lost, 70 experience and the kill's 200 per mille of 40
        {"Fighter.CanDie false", [](StrikeHookAnswers& a) { a.baseDamage = 50; a.canDie = false; }, "weapon w_hooked", 1, 68, 0},
        {"Fighter.CanDie true", [](StrikeHookAnswers& a) { a.baseDamage = 50; a.canDie = true; }, "weapon w_hooked", -10, 78, 0},
        {"Enemy.KillReward 100", [](StrikeHookAnswers& a) { a.baseDamage = 50; a.killReward = 100; }, "weapon w_hooked", -10, 170, 0},
        {"Hero.ExperienceGain 5", [](StrikeHookAnswers& a) { a.experienceGain = 5; }, "weapon w_hooked", 20, 5, 0},
        {"Hero.ExperienceGain -9", [](StrikeHookAnswers& a) { a.experienceGain = -9; }, "weapon w_hooked", 20, 0, 0},
    };
    for (const auto& c : cases) {
        StrikeHookAnswers answers = sureHit();
        c.answer(answers);
        // A new project and world for each row, because health, experience and recharge would
        // otherwise carry over from the row before.
        HookedStrike strike(answers);
        // A failed attack ends the whole test, so the rows after it are not run; the label tells
        // which row it was.
        ASSERT_EQ(strike.fire(c.weapon).error(), Error::None) << c.hook;
        EXPECT_EQ(strike.var(strike.target, "hp"), c.health) << c.hook << "\n" << strike.rig.log;
        EXPECT_EQ(strike.var(strike.hero, "experience"), c.experience) << c.hook << "\n" << strike.rig.log;
        ASSERT_NE(strike.weapon->host, nullptr);
        EXPECT_EQ(strike.weapon->host->rechargeTurns, c.recharge) << c.hook;
        // Checked on each row because no answer may widen the zone to the enemy two tiles further
        // on.
        EXPECT_EQ(strike.var(strike.ally, "hp"), kTargetHealth) << c.hook;
    }
}

// The log names a chain hook with the value before and after its answer. GuardDamage starts from
// 20 because it is handed the BaseDamage answer, so its line also shows the order of the two.
TEST(StrikeHooks, AChangedChainAnswerIsLogged)
{
    StrikeHookAnswers answers = sureHit();
    answers.rechargeTurns = 3;
    answers.guardDamage = 5;
    HookedStrike strike(answers);
    ASSERT_EQ(strike.fire("weapon w_hooked").error(), Error::None);
    const std::string& log = strike.rig.log;
    // BaseDamage is matched by its beginning alone, which leaves its two numbers open.
    for (const std::string_view line : {"RechargeTurns w_hooked: 0 -> 3", "HitChance w_hooked: 64 -> 100",
                                        "BaseDamage w_hooked: ", "GuardDamage f_target: 20 -> 5"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// These hooks return nothing the strike uses, so calmness serves as their trace. The totals are
// compared exactly: a hook left out or heard twice shifts the sum.
TEST(StrikeHooks, EveryHookOfModeAllIsHeardOnce)
{
    StrikeHookAnswers answers = sureHit();
    // A blow of 50 on 40 health kills, which is needed to reach the death, ally-death and level-up
    // hooks in one shot.
    answers.baseDamage = 50;
    answers.countAllHooks = true;
    HookedStrike strike(answers);
    // One more practice brings the pistol's skill to level 2.
    Object& hero = strike.rig.objectOf(strike.hero);
    // The skill has to be in the list before the shot, because the practice gained by firing sets
    // off OnSkillUp. The list takes its room from the world's arena.
    ASSERT_TRUE(hero.host->weaponSkills.push(strike.rig.world.runtime.worldArena(), WeaponSkill{100, 1, 1}).ok());
    ASSERT_EQ(strike.fire("weapon w_hooked").error(), Error::None);
    EXPECT_EQ(strike.var(strike.target, "hp"), -10);
    EXPECT_EQ(strike.var(strike.hero, "level"), 2);
    EXPECT_EQ(strike.var(strike.hero, "calmness"), fixtures::kCountedOnFired + fixtures::kCountedOnAttack +
                                                       fixtures::kCountedOnSkillUp + fixtures::kCountedOnDamageDealt +
                                                       fixtures::kCountedOnLevelUp)
        << strike.rig.log;
    EXPECT_EQ(strike.var(strike.target, "calmness"), fixtures::kCountedOnDeath);
    // The ally was never hit, yet it hears the death of the enemy on its side.
    EXPECT_EQ(strike.var(strike.ally, "calmness"), fixtures::kCountedOnAllyDeath);
}

// Spawns are made from the project's spawn block, named as the battle asks.
Result<Object*> spawnBlock(World& world, std::string_view name, std::string_view, const ClassRecord&)
{
    // The program name and the class record are left unnamed and ignored: whatever is asked for,
    // the same block is used. A project without that block gives NotFound.
    const std::optional<core::BlockRef> ref = blocks::findExactKey(*blocks::checkerOf(world.runtime), "fighter s_spawned");
    if (!ref) return Error::NotFound;
    // The new object carries the name the battle asked for, not the block's own.
    return world::createFromBlock(world, *ref, {}, name, nullptr);
}

// Nothing is fired here, so the sure-hit answers aren't needed; counting alone is switched on.
TEST(StrikeHooks, ASpawnedObjectHearsItsCreationAndStartOnce)
{
    StrikeHookAnswers answers;
    answers.countAllHooks = true;
    HookedStrike strike(answers);
    // Must be set before the spawn, since this is how spawnObject gets to the project's block.
    strike.rig.world.archetypeResolver = &spawnBlock;
    ClassRecord record;
    record.initForExtension(".ss");
    const Result<Object*> spawned = battle::spawnObject(strike.rig.world, "Bomb", "ft_time_bomb.ss", record, {1, 0, 0});
    ASSERT_TRUE(spawned.ok()) << errorName(spawned.error());
    ASSERT_NE(*spawned, nullptr);
    EXPECT_EQ(testing::BlockWorld::var(**spawned, "calmness"),
              std::to_string(fixtures::kCountedOnCreate + fixtures::kCountedOnStart));
}

// The two answers lie far outside a percent roll on either side, so the outcome doesn't hang on
// the seed: 1000 leaves a counter pending and -1 leaves none.
TEST(StrikeHooks, TheCounterChanceAnswerDecidesTheCounterRoll)
{
    const struct {
        int32_t answer;
        uint8_t pending;
    } cases[] = {{1000, 1}, {-1, 0}};
    for (const auto& c : cases) {
        StrikeHookAnswers answers = sureHit();
        answers.counterChance = c.answer;
        HookedStrike strike(answers);
        // The enemy is the one who shoots in this test, so the battle is put in the enemy's phase.
        strike.rig.battle.phase = BattlePhase::Enemy;
        Object* held = strike.rig.object("weapon w_flame");
        ASSERT_NE(held, nullptr);
        ASSERT_NE(objectVars::owner(*held), nullptr);
        // Owner and place together make this the weapon the hero holds, which he needs to be able
        // to counter.
        objectVars::owner(*held)->value = Value::ofString("h_shooter");
        ASSERT_NE(setVarInt<"place">(*held, inventory::kInHand), nullptr);
        ASSERT_EQ(strike.fire("weapon w_hooked", false).error(), Error::None) << c.answer;
        // 20 and the back bonus of 4: the enemy stands behind the hero
        EXPECT_EQ(strike.var(strike.hero, "hp"), 26) << c.answer;
        EXPECT_EQ(strike.rig.battle.fighters[strike.hero].counterPending, c.pending) << c.answer << "\n" << strike.rig.log;
    }
}


// The victims list handed to the battle's OnAttack stays whole while the
// hook builds texts of its own before reading it.
TEST(StrikeHooks, OnAttackReadsItsVictimsAfterBuildingTexts)
{
    std::string source = fixtures::strikeHookProject(sureHit());
    const std::string attach = "attach HookBattle();";
    const size_t at = source.find(attach);
    // Without this stop a missing text would do harm quietly: npos plus the 20 characters of the
    // attach wraps round to 19, and the insert would land near the start of the project.
    ASSERT_NE(at, std::string::npos);
    // Placed right behind the existing attach, so the reader joins the same battle block and hears
    // the same OnAttack.
    source.insert(at + attach.size(), " attach VictimReader();");
    // The texts grow from 60 characters to 240 and then 960, all built before victims is first
    // read. If they took over the list's room, victims[0].hp would no longer give the target's
    // health.
    source += R"(component VictimReader for battle {
    fn OnAttack(attacker, weapon, victims) {
        var a = "a first text long enough to need its own room in the scratch";
        var b = a + a + a + a;
        var c = b + b + b + b;
        attacker.calmness = victims[0].hp;
    }
}
)";
    HookedStrike strike(source);
    ASSERT_EQ(strike.fire("weapon w_hooked").error(), Error::None) << strike.rig.log;
    // The full 40, not 20, also shows that OnAttack runs before the damage is taken off.
    EXPECT_EQ(strike.var(strike.hero, "calmness"), kTargetHealth) << strike.rig.log;
}

} // namespace
} // namespace qm
