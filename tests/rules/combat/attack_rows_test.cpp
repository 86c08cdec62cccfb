// Attack rows: a monster's attack, a hero's weapon timing and the extra-wait
// marks, with their name-or-id keys, integer sums and the damage-kind word;
// and the unclamped sum that the extra wait is worked out with.
#include "rules/rules_harness.h"

#include "rules/rows/adjust.h"
#include "rules/tunables/tunable_table.h"

namespace qm {
namespace {

using testing::refText;
using testing::expectStored;
using Case = testing::RowCase;
using testing::sumText;

// Covers monster attacks, hero weapon timing and extra-wait marks, from rule text to a printed
// row, and then the arithmetic on a sum. In the row tests a print lambda flattens each stored row,
// and expectStored compares that with the text of the case. Delays that are sums print their
// constant and named terms unevaluated. The last test builds such a sum by hand and resolves it
// against a tunable table, comparing the signed result with the clamped one.
TEST(AttackRows, MonsterAttackRows)
{
    // flashDelay is printed by presence, not by value, so flash_delay = 0 gives "f0" while a row
    // without it has no f at all. reactDelay and maxDamage are plain numbers, unlike the sums
    // around them.
    const auto print = [](const rows::MonsterAttackRow& row) {
        return refText(row.fighter) + " " + refText(row.weapon) + " " + std::string(row.anim) + " h" +
               sumText(row.hitDelay) + " a" + sumText(row.afterDelay) + " r" + std::to_string(row.reactDelay) +
               (row.flashDelay.present ? " f" + sumText(row.flashDelay.sum) : "") + " m" +
               std::to_string(row.maxDamage) + " k" + std::to_string(row.damageKind) + " s" + refText(row.strike);
    };
    // Fighter and weapon together form the key. A second row for "f" without the weapon is
    // therefore a new attack, which lacks its anim and fails with e2, leaving the first row
    // unchanged. fighter_class alone does not stand in for fighter. A field given twice keeps its
    // last value, so hit_delay = 1 then 4 stores 4. Negative react_delay is refused, but
    // max_damage = -1 is stored.
    const Case cases[] = {
        {R"(MonsterAttack(fighter_class = "x", anim = "a", hit_delay = 10))", "e2:"},
        {R"(MonsterAttack(fighter = 5, anim = "a", hit_delay = 10))", "ok: #5 #0 a h10 a0 r0 m0 k0 s#0;"},
        {R"(MonsterAttack(fighter = 5, anim = "a", hit_delay = 10); MonsterAttack(fighter = 5, max_damage = 30))",
         "ok: #5 #0 a h10 a0 r0 m30 k0 s#0;"},
        {R"(MonsterAttack(fighter = "f", weapon = "w", anim = "a", hit_delay = 1);
            MonsterAttack(fighter = "F", weapon = "W", hit_delay = 2))",
         "ok: F#0 W#0 a h2 a0 r0 m0 k0 s#0;"},
        {R"(MonsterAttack(fighter = "f", weapon = "w", anim = "a", hit_delay = 1);
            MonsterAttack(fighter = "f", hit_delay = 2))", "e2: f#0 w#0 a h1 a0 r0 m0 k0 s#0;"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, damage_kind = "Fire"))", "e7:"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, damage_kind = fire))", "ok: #1 #0 a h1 a0 r0 m0 k1 s#0;"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, damage_kind = "fire"))", "ok: #1 #0 a h1 a0 r0 m0 k1 s#0;"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, damage_kind = flammable))", "ok: #1 #0 a h1 a0 r0 m0 k14 s#0;"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, damage_kind = 1))", "e15:"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, damage_kind = ice))", "e7:"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, react_delay = -1))", "e5:"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, max_damage = -1))", "ok: #1 #0 a h1 a0 r0 m-1 k0 s#0;"},
        {R"(MonsterAttack(fighter = 12, fighter_class = "x", anim = "a", hit_delay = 1))", "ok: x#12 #0 a h1 a0 r0 m0 k0 s#0;"},
        {R"(MonsterAttack(fighter_class = "x", fighter = 12, anim = "a", hit_delay = 1))", "ok: #12 #0 a h1 a0 r0 m0 k0 s#0;"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 10 - adjust("t", 2) + adjust("u", -1), flash_delay = 0))",
         "ok: #1 #0 a h10-t:2+u:-1 a0 r0 f0 m0 k0 s#0;"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, hit_delay = 4, strike = 3, strike_class = "b"))",
         "ok: #1 #0 a h4 a0 r0 m0 k0 sb#3;"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 2 * 3))", "e20:"},
        {R"(MonsterAttack(fighter = 1, anim = "a", hit_delay = 1, vanish_delay = -2))", "e5:"},
        {R"(MonsterAttack(fighter = 1, hit_delay = 1))", "e2:"},
        {"MonsterAttack()", "e2:"},
    };
    expectStored<rows::MonsterAttackRow>(cases, print);
}

TEST(AttackRows, HeroAttackAndWaitRows)
{
    // Only pre has a presence flag; wait, extra and after print even when they are zero, so a wait
    // of just adjust("t", 59) shows as w0+t:59.
    const auto print = [](const rows::HeroAttackRow& row) {
        return refText(row.weapon) + " " + refText(row.hero) + " " + std::string(row.anim) + " w" + sumText(row.wait) +
               " x" + sumText(row.extra) + (row.untilEnd ? " u" : "") + " t" + std::string(row.then) + " a" +
               sumText(row.after) + (row.pre.present ? " p" + sumText(row.pre.sum) : "");
    };
    // Weapon and hero form the key, so a row without hero does not extend the one for hero 2. Once
    // a row exists, later ones may omit anim and wait: "W" adds extra to "w", and -adjust("e", 4)
    // prints as 0-e:4. Fractions are refused in a sum.
    const Case cases[] = {
        {R"(HeroAttack(weapon = "w"))", "e2:"},
        {R"(HeroAttack(weapon = "w", anim = "a", wait = adjust("t", 59)))", "ok: w#0 #0 a w0+t:59 x0 t a0;"},
        {R"(HeroAttack(weapon = "w", anim = "a", wait = 3, pre = -2, until_end = true, then = "n"))",
         "ok: w#0 #0 a w3 x0 u tn a0 p-2;"},
        {R"(HeroAttack(weapon = "w", anim = "a", wait = 3); HeroAttack(weapon = "W", extra = -adjust("e", 4)))",
         "ok: W#0 #0 a w3 x0-e:4 t a0;"},
        {R"(HeroAttack(weapon = "w", hero = 2, anim = "a", wait = 3); HeroAttack(weapon = "w", after = 1))", "e2: w#0 #2 a w3 x0 t a0;"},
        {R"(HeroAttack(hero = "h", anim = "a", wait = 1))", "e2:"},
        {R"(HeroAttack(weapon = "w", anim = "a", wait = 1.5))", "e20:"},
        {"HeroAttack()", "e2:"},
    };
    expectStored<rows::HeroAttackRow>(cases, print);

    const auto printWait = [](const rows::WdelayHeroRow& row) { return refText(row.hero); };
    // hero is required, and a following hero_class replaces the name "h" with "c". Repeating hero
    // 4 leaves a single row.
    const Case waits[] = {
        {R"(WdelayHero(hero = "h", hero_class = "c"))", "ok: c#0;"},
        {R"(WdelayHero(hero_class = "c"))", "e2:"},
        {"WdelayHero()", "e2:"},
        {R"(WdelayHero(hero = 4); WdelayHero(hero = 4))", "ok: #4;"},
        {R"(WdelayHero(hero = 4, delay = 1))", "e1:"},
    };
    expectStored<rows::WdelayHeroRow>(waits, printWait);
}

// Pins down the difference between the two ways of resolving a sum: one may go below zero, the
// other stops at it.
TEST(AttackRows, ExtraWaitIsNeverClamped)
{
    tunables::TunableTable table;
    // ASSERT ends the test here if the value is not stored, since the sums below count on -7 and
    // would otherwise fail for a misleading reason.
    ASSERT_TRUE(table.put("late", tunables::Value::ofInt(-7)).ok());
    rows::IntSum sum;
    sum.constant = 2;
    // The table holds "late", so its -7 is used instead of the fallback 0 written in the term.
    sum.terms[0] = {"late", 0, false, true};
    // The table has no "missing", so the fallback 5 applies, and the first true makes it subtract.
    sum.terms[1] = {"missing", 5, true, true};
    // The total is -10, well below zero, so any clamping on this path would show.
    EXPECT_EQ(tunables::adjustIntSigned(table, sum), 2 - 7 - 5);
    // The same sum and table give 0 here, so a caller that needs a negative wait must use the
    // signed form.
    EXPECT_EQ(tunables::adjustInt(table, sum), 0);
}

} // namespace
} // namespace qm
