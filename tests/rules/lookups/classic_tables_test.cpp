// The classic lookup tables built into the program: row counts, keys, the
// classic values the battle code relies on, and every row the battle code's
// own descriptions quote compared with the one table.
#include "rules/rows/adjust.h"
#include "rules/classic/classic_abilities.h"
#include "rules/lookups/classic_tables.h"
#include "rules/lookups/exp_levels.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace qm {
namespace {

// Compares the built-in classic rule tables with expected values written out by hand. The tests
// fetch those tables through one accessor, take a typed view of the rows they need, find a row by
// its ids or number and compare it field by field. Hero attacks are written as compact quotes in
// which one line can stand for several weapon and hero pairs, so that test expands them first.
// Some checks lean on each other: a size check proves completeness only because keys are distinct,
// and the names of monster weapon classes are compared with the attack zones in a test of their
// own.
const rows::RowTables& classic() { return rules::builtInClassicTables(); }

TEST(ClassicTables, HoldTheClassicRowCountOfEveryLookupKind)
{
    // Kinds without classic rows are listed too, with count 0, because the size check below is
    // what notices a kind that has no line here.
    const std::map<std::string_view, uint32_t> counts = {
        {"MonsterAttack", 52}, {"HeroAttack", 45}, {"WdelayHero", 2}, {"Resist", 35}, {"KillIcon", 39},
        {"Glow", 1}, {"SkillIcon", 29}, {"WeaponSound", 15}, {"FxAs", 0}, {"WeaponClass", 38},
        {"WeaponFlags", 9}, {"Pattern", 71}, {"Medicine", 5}, {"HealBonus", 1}, {"Action", 18},
        {"ExpLevel", 20}, {"IdleChatter", 3}, {"HiddenWeapons", 2}, {"Value", 12}, {"AiProfile", 15},
        {"Campaign", 1}, {"Character", 0}, {"Setting", 0},
    };
    // Map keys are distinct, so a new lookup kind that raises kLookupKindCount fails here until it
    // gets a line above.
    ASSERT_EQ(counts.size(), rows::kLookupKindCount);
    for (const auto& [name, count] : counts) {
        const rows::KindInfo* kind = rows::findKind(name, rows::Group::Lookup);
        // The assertion leaves the test at once, so the slot below is never read through a null
        // kind.
        ASSERT_NE(kind, nullptr) << name;
        EXPECT_EQ(classic().lists[kind->slot].count, count) << name;
    }
    // The ability rows come from a function of their own rather than from the lists indexed by
    // slot, so the loop above does not reach them.
    EXPECT_EQ(rules::classicAbilitiesRows().size(), 16u);
}

// Rows of one key would merge when rows are read over them; the lookups
// match built-in rows by classic id alone.
void expectDistinctIdKeys(const rows::RowShape& shape, rows::RowSlice slice, std::string_view kind)
{
    // Rows are walked as raw bytes, since one routine serves all row types: row i starts at i *
    // shape.size. Widening i to size_t first keeps that product from wrapping at 32 bits.
    for (uint32_t i = 0; i < slice.count; ++i) {
        const std::byte* row = slice.items + size_t{i} * shape.size;
        for (const rows::KeyPart& part : shape.key) {
            // Only reference parts carry a name beside the id. Other key parts are skipped here
            // but still count in the keysEqual comparison below.
            if (part.form != rows::KeyForm::Reference) continue;
            rows::RefKey key;
            // Copying the bytes into a local RefKey avoids treating untyped row storage as a typed
            // object.
            std::memcpy(&key, row + part.offset, sizeof key);
            EXPECT_TRUE(key.name.empty()) << kind << " row " << i;
        }
        // Comparing with earlier rows only visits each pair once: with three rows the pairs are
        // 0-1, 0-2 and 1-2.
        for (uint32_t k = 0; k < i; ++k)
            EXPECT_FALSE(rows::keysEqual(shape, slice.items + size_t{k} * shape.size, row))
                << kind << " rows " << k << " and " << i;
    }
}

TEST(ClassicTables, KeyEveryRowByClassicIdOnceOnly)
{
    // Kinds whose shape has no key parts are left out, as their rows have no key that could
    // repeat.
    for (const rows::KindInfo& kind : rows::allKinds())
        if (kind.group == rows::Group::Lookup && !kind.shape->key.empty())
            expectDistinctIdKeys(*kind.shape, classic().lists[kind.slot], kind.name);
}

TEST(ClassicTables, AbilityRowsHaveDistinctKeys)
{
    // The same pairwise check as for the lookup kinds, made separately because these rows are a
    // typed span with a shape of their own.
    const std::span<const rows::AbilitiesRow> abilities = rules::classicAbilitiesRows();
    for (size_t i = 0; i < abilities.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            EXPECT_FALSE(rows::keysEqual(rows::kAbilitiesShape, &abilities[k], &abilities[i])) << k << " " << i;
}

TEST(ClassicTables, RaiseAHeroLevelByTheClassicThresholds)
{
    struct Case {
        int32_t level;
        int64_t experience;
        int32_t risen;
    };
    // Each case gives the starting level, the total experience and the level reached. A threshold
    // must be exceeded, not just met: 8745 leaves level 9 alone and 8746 raises it to 10. Starting
    // from -1 with experience 1 takes two steps, to 0 and then to 1, since 1 is above the
    // threshold 0 at both.
    const Case cases[] = {
        {9, 8746, 10},      // above the level-9 threshold
        {9, 8745, 9},       // at it
        {0, 0, 0},
        {0, 451, 3},        // several levels at once
        {-1, 1, 1},         // a level no row names has threshold 0
        {19, 1'000'000'000, 19},  // the highest level is the cap
        {3, 1'000'000'000, 19},
    };
    const std::span<const rows::ExpLevelRow> levels = classic().rows<rows::ExpLevelRow>();
    for (const Case& c : cases)
        EXPECT_EQ(rules::risenLevel(levels, c.level, c.experience), c.risen) << c.level << " " << c.experience;
    // With no rows the cap is level 0.
    EXPECT_EQ(rules::risenLevel({}, -2, 5), 0);
    // Starting at the cap changes nothing. Experience 5 is above the threshold 0 of an unnamed
    // level, so it is the cap alone that stops the rise.
    EXPECT_EQ(rules::risenLevel({}, 0, 5), 0);
}

TEST(ClassicTables, LeaveAWeaponWithoutRowToTheLastHeroAttackRow)
{
    const std::span<const rows::HeroAttackRow> attacks = classic().rows<rows::HeroAttackRow>();
    // Weapon 99 stands for a weapon without a row. The check keeps the example valid: a row added
    // for 99 would make it pointless.
    EXPECT_TRUE(std::ranges::none_of(attacks, [](const auto& row) { return row.weapon.id == 99; }));
    // The general row is picked out by its place at the end of the table as well as by its zero
    // ids, so rows must be added before it, not after.
    const rows::HeroAttackRow& last = attacks.back();
    EXPECT_EQ(last.weapon.id, 0u);
    EXPECT_EQ(last.hero.id, 0u);
    EXPECT_EQ(last.anim, "attack_rifle");

    tunables::TunableTable tunables;
    // With no tunable set, the wait is the term's own default: constant 0 plus 59.
    EXPECT_EQ(tunables::adjustInt(tunables, last.wait), 59);
    ASSERT_TRUE(tunables.put("attack_rifle_hit_delay", tunables::Value::ofInt(70)).ok());
    // The stored tunable replaces the default instead of adding to it, so the result is 0 + 70 and
    // not 59 + 70.
    EXPECT_EQ(tunables::adjustInt(tunables, last.wait), 70);
}

TEST(ClassicTables, SetAllOrAllButOneResistanceOfTwoMonsters)
{
    // The map holds pointers into the built-in table, not copies. A repeated fighter id would
    // silently keep the later row; the key test above rules that out.
    std::map<uint32_t, const rows::ResistRow*> byFighter;
    for (const rows::ResistRow& row : classic().rows<rows::ResistRow>()) byFighter[row.fighter.id] = &row;
    // Fighter 110 has 0 at this index and 1 at the others, while fighter 120 has 1 throughout.
    constexpr size_t kTranq = 5;
    for (size_t flag = 0; flag < rows::kResistanceCount; ++flag) {
        // at() throws when the fighter has no row, which fails the test instead of reading through
        // a null pointer.
        EXPECT_EQ(byFighter.at(120)->resist[flag], 1) << flag;
        EXPECT_EQ(byFighter.at(110)->resist[flag], flag == kTranq ? 0 : 1) << flag;
    }
}

// An integer sum as the battle code's descriptions write it: a constant and
// at most one tunable with its default (they write no sign for the term).
struct Sum {
    // A default Sum means constant 0 and no tunable. A quote that leaves a sum out therefore
    // demands an empty sum in the table; it does not skip the check.
    int32_t constant = 0;
    std::string_view tunable;
    int32_t fallback = 0;
};

Sum plain(int32_t constant) { return {constant, {}, 0}; }
// The constant comes last because it is mostly 0. For example, tunable("attack_ion_life", 27, 31)
// is 31 plus a tunable that defaults to 27, which makes 58 when nothing overrides it.
Sum tunable(std::string_view name, int32_t fallback, int32_t constant = 0) { return {constant, name, fallback}; }

// Compares the parts of a sum rather than its total: a plain 58 and 31 plus a default of 27 give
// the same number, but only the second follows its tunable.
void expectSum(const rows::IntSum& sum, const Sum& quoted, std::string_view what)
{
    EXPECT_EQ(sum.constant, quoted.constant) << what;
    EXPECT_EQ(sum.terms[0].present, !quoted.tunable.empty()) << what;
    // Without a quoted tunable the name must be empty and the default 0, so an absent term may not
    // carry leftover values.
    EXPECT_EQ(sum.terms[0].name, quoted.tunable) << what;
    EXPECT_EQ(sum.terms[0].fallback, quoted.fallback) << what;
    // A quote can express one tunable at most, so a second term in the table would otherwise go
    // unnoticed.
    EXPECT_FALSE(sum.terms[1].present) << what;
}

// One quoted line covers each pairing of its weapons with its heroes. Hero id 0 stands for any
// hero, and weapon id 0 marks the general row.
struct QuotedHeroAttack {
    std::vector<uint32_t> weapons;
    std::vector<uint32_t> heroes;
    std::string_view anim;
    Sum wait;
    Sum extra;
    Sum after;
    int32_t pre = -1;  // -1: absent
    std::string_view then;
    bool untilEnd = false;
};

// The defaults let a line name only what differs from an empty row. The text parameters are views
// and are stored as views, so callers must pass strings that outlive the result, as the literals
// below do.
QuotedHeroAttack quote(std::vector<uint32_t> weapons, std::vector<uint32_t> heroes, std::string_view anim, Sum wait,
                       Sum extra = {}, Sum after = {}, int32_t pre = -1, std::string_view then = {},
                       bool untilEnd = false)
{
    return {std::move(weapons), std::move(heroes), anim, wait, extra, after, pre, then, untilEnd};
}

TEST(ClassicTables, HoldEveryQuotedHeroAttackRow)
{
    const Sum rifleFlash = tunable("attack_rifle_flash_timeout", 5);
    // These 31 lines expand to 45 weapon and hero pairs, the row count of HeroAttack. The line for
    // 34 and 1031 with heroes 24 and 29 alone gives four of them.
    const std::vector<QuotedHeroAttack> quoted = {
        quote({48, 70}, {0}, "attack_boxing", tunable("attack_fist_hit_delay", 50), tunable("wdelay_fist", 12)),
        quote({43}, {0}, "attack_butcher", tunable("attack_bayonet_hit_delay", 22), tunable("wdelay_bayonet", 10)),
        quote({54}, {0}, "attack_butcher", plain(28)),
        quote({42, 47}, {0}, "attack_axe", plain(30)),
        quote({44, 76}, {0}, "attack_baseball", tunable("attack_baseball_hit_delay", 65),
              tunable("wdelay_baseball", 10)),
        quote({52}, {0}, "attack_shocker", plain(20), tunable("wdelay_shocker", 30)),
        quote({55}, {0}, "attack_shocker", plain(20)),
        quote({80}, {0}, "attack_syringe", plain(30)),
        quote({40}, {0}, "attack_knife", plain(25)),
        quote({41}, {0}, "attack_stone", plain(32)),
        quote({33, 35, 1027}, {0}, "attack_grenade", tunable("attack_grenade_start_delay", 37),
              tunable("wdelay_grenade", 36)),
        quote({86, 1030, 1032}, {29}, "attack_molotov", plain(75)),
        quote({86, 1030, 1032}, {0}, "attack_stone", plain(32)),
        quote({34, 1031}, {24, 29}, "attack_timebomb", plain(50)),
        quote({34, 1031}, {0}, "pickup_start", plain(0), {}, {}, -1, "pickup_end", true),
        quote({45}, {0}, "attack_gun", tunable("attack_dartgun_delay", 40)),
        quote({46}, {0}, "attack_gun", plain(35)),
        quote({49}, {0}, "attack_gun", tunable("attack_dartgun_delay", 40), tunable("wdelay_pistol", 3), rifleFlash),
        quote({50}, {0}, "attack_gun", tunable("attack_dartgun_delay", 40), {}, rifleFlash),
        quote({98}, {0}, "attack_sniper", plain(59), plain(35), rifleFlash),
        quote({1023}, {0}, "attack_rifle", plain(40), plain(15), rifleFlash),
        quote({1022}, {0}, "attack_chaingun", plain(40), {}, tunable("attack_chaingun_flash_timeout", 80)),
        quote({1024}, {0}, "attack_bazooka", plain(47)),
        quote({1028}, {0}, "attack_bazooka", plain(50)),
        quote({1026}, {0}, "attack_flame", plain(20)),
        quote({1025}, {0}, "attack_flame", plain(34), {}, tunable("attack_nitro_timeout", 80)),
        quote({1029}, {0}, "attack_ionrifle", tunable("attack_ion_life", 27, 31), {}, plain(14), 35),
        quote({1037}, {0}, "attack_blaster", tunable("attack_blaster_delay2", 14, 45), {}, plain(100), 45),
        quote({1038, 1039}, {0}, "ude_radio", plain(0)),
        quote({1040}, {0}, "use_radio", plain(0)),
        quote({0}, {0}, "attack_rifle", tunable("attack_rifle_hit_delay", 59)),
    };
    const std::span<const rows::HeroAttackRow> table = classic().rows<rows::HeroAttackRow>();
    // Collects the pairs already quoted, both to catch a pair quoted twice and to prove
    // completeness at the end.
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const QuotedHeroAttack& row : quoted) {
        for (const uint32_t weapon : row.weapons) {
            for (const uint32_t hero : row.heroes) {
                const std::string what = std::to_string(weapon) + "/" + std::to_string(hero);
                const auto found = std::ranges::find_if(
                    table, [&](const auto& r) { return r.weapon.id == weapon && r.hero.id == hero; });
                // Stops the test before the end iterator could be dereferenced by the comparisons
                // below.
                ASSERT_NE(found, table.end()) << what;
                // insert reports false in second when an earlier line already quoted the same
                // pair.
                EXPECT_TRUE(seen.insert({weapon, hero}).second) << what;
                EXPECT_EQ(found->anim, row.anim) << what;
                // The joined text is a temporary that expectSum sees only as a view; it lives
                // until the call has ended, which is long enough.
                expectSum(found->wait, row.wait, what + " wait");
                expectSum(found->extra, row.extra, what + " extra");
                expectSum(found->after, row.after, what + " after");
                // Absence is -1 and not 0, so a quoted pre of 0 would still demand that the field
                // be present.
                EXPECT_EQ(found->pre.present, row.pre >= 0) << what;
                if (row.pre >= 0) expectSum(found->pre.sum, plain(row.pre), what + " pre");
                EXPECT_EQ(found->then, row.then) << what;
                EXPECT_EQ(found->untilEnd, row.untilEnd) << what;
            }
        }
    }
    // Each quoted pair was found and counted once, so equal sizes mean that no table row lacks a
    // quote.
    EXPECT_EQ(seen.size(), table.size());
    // Of the rows of one weapon, the hero's own come before the row of any hero.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t k = i + 1; k < table.size(); ++k)
            if (table[i].weapon.id == table[k].weapon.id) {
                // Of two rows with one weapon, the earlier may not be the general one. Weapon 34
                // passes with its heroes in the order 24, 29, 0 and would fail if 0 came before
                // either of them.
                EXPECT_NE(table[i].hero.id, 0u) << i << " " << k;
            }
}

TEST(ClassicTables, TimeTheMonstersWhoseTimingsAreKnown)
{
    struct Timing {
        uint32_t fighter;
        uint32_t weapon;
        int32_t hit;
        int32_t after;
        uint32_t drop;
        uint32_t lift;
        int32_t flash;  // -1: absent
        uint32_t vanish;
        bool gas;
    };
    // Zero delays are expected values like the rest; only flash has a marker for absence. Fighter
    // 136 is the one case here with a flash delay and gas, and fighter 120 the one with a vanish
    // delay.
    const Timing timings[] = {
        {105, 88, 52, 130, 50, 37, -1, 0, false},
        {136, 1078, 176, 30, 0, 0, 78, 0, true},
        {128, 0, 45, 60, 30, 40, -1, 0, false},
        {120, 0, 0, 0, 0, 0, -1, 40, false},
    };
    const std::span<const rows::MonsterAttackRow> table = classic().rows<rows::MonsterAttackRow>();
    for (const Timing& t : timings) {
        // Both ids are needed, because a fighter may have several attack rows that differ by
        // weapon.
        const auto row = std::ranges::find_if(
            table, [&](const auto& r) { return r.fighter.id == t.fighter && r.weapon.id == t.weapon; });
        ASSERT_NE(row, table.end()) << t.fighter;
        expectSum(row->hitDelay, plain(t.hit), "hit");
        expectSum(row->afterDelay, plain(t.after), "after");
        EXPECT_EQ(row->dropDelay, t.drop) << t.fighter;
        EXPECT_EQ(row->liftDelay, t.lift) << t.fighter;
        EXPECT_EQ(row->flashDelay.present, t.flash >= 0) << t.fighter;
        if (t.flash >= 0) expectSum(row->flashDelay.sum, plain(t.flash), "flash");
        EXPECT_EQ(row->vanishDelay, t.vanish) << t.fighter;
        EXPECT_EQ(row->gas, t.gas) << t.fighter;
    }
    const auto longAttack = std::ranges::find_if(table, [](const auto& r) { return r.fighter.id == 100; });
    EXPECT_EQ(longAttack->weapon.id, 57u);
    EXPECT_EQ(longAttack->hitDelay.terms[0].fallback, 43);

    // These fighters carry their own id as the strike id in each of their rows; the rows of other
    // fighters must hold 0.
    const std::set<uint32_t> ownStrikes = {118, 119, 121, 126, 127, 131, 133, 136};
    size_t striking = 0;
    for (const rows::MonsterAttackRow& row : table) {
        EXPECT_EQ(row.strike.id, ownStrikes.contains(row.fighter.id) ? row.fighter.id : 0u) << row.fighter.id;
        striking += row.strike.id != 0;
    }
    // Counts rows, not fighters: the eight ids above share 14 rows, so some have more than one.
    // The count also catches a row of theirs that goes missing.
    EXPECT_EQ(striking, 14u);
}

struct QuotedClass {
    int32_t number;
    std::string_view name;  // empty: a monster's own attack, named after the monster
    int32_t recharge;
    bool rolls;
    int effect;  // -1: none
    bool ignites;
    uint8_t kind;
};

TEST(ClassicTables, HoldEveryQuotedWeaponClass)
{
    // There are 38 entries, one for each weapon class row. Numbers 10, 1011 and 1012 have an
    // attack zone in the next test but no class here.
    const QuotedClass quoted[] = {
        {1, "pistol", 0, true, -1, true, 0},           {2, "rifle", 0, true, -1, true, 0},
        {3, "dartgun", 0, true, 6, false, 0},          {4, "flame_thrower", 3, false, 1, true, 0},
        {5, "rocket_launcher", 0, false, -1, true, 0}, {6, "ion_rifle", 4, false, -1, false, 7},
        {7, "blaster", 3, false, -1, false, 7},        {8, "satellite", 0, false, -1, false, 1},
        {9, "time_bomb", 0, false, -1, true, 2},       {11, "grenade", 0, false, -1, true, 0},
        {12, "throwing_knife", 0, true, -1, false, 0}, {13, "chaingun", 0, false, -1, true, 0},
        {14, "shotgun", 0, true, -1, true, 0},         {15, "molotov", 0, false, 1, true, 0},
        {16, "napalm_launcher", 0, false, 1, true, 4}, {17, "barrel_blast", 0, false, -1, true, 5},
        {18, "decoy", 0, false, -1, false, 3},         {19, "nitrogen_thrower", 3, false, 2, false, 6},
        {20, "bottle", 0, false, 4, false, 0},         {21, "matches", 0, false, -1, true, 0},
        {22, "stun_bomb", 0, false, 6, false, 0},      {23, "gas_grenade", 0, false, 3, false, 0},
        {24, "shocker", 4, false, 6, false, 0},        {104, "invisible", 0, false, 3, false, 0},
        {125, "invisible_bite", 0, false, 8, false, 0}, {126, "ally_pistol", 0, true, -1, true, 0},
        {127, "ally_rifle", 0, true, -1, true, 0},     {1013, "guard_long", 0, false, 6, false, 0},
        {102, "", 0, false, -1, true, 0},              {115, "", 0, false, -1, true, 0},
        {107, "", 0, false, 6, false, 0},              {123, "", 4, false, 6, false, 0},
        {1016, "", 0, false, 6, false, 0},             {116, "", 0, false, 4, false, 0},
        {121, "", 0, false, 2, false, 0},              {1005, "", 0, false, 6, false, 8},
        {1019, "", 0, false, -1, false, 9},            {1020, "", 0, false, -1, false, 10},
    };
    const std::span<const rows::WeaponClassRow> table = classic().rows<rows::WeaponClassRow>();
    // The loop only shows that each quoted number exists. As the numbers quoted are distinct,
    // equal sizes also rule out a table row that is not quoted.
    ASSERT_EQ(std::size(quoted), table.size());
    for (const QuotedClass& row : quoted) {
        const auto found = std::ranges::find(table, row.number, &rows::WeaponClassRow::classicId);
        ASSERT_NE(found, table.end()) << row.number;
        // For a monster's own attack only the presence of a name is checked here; the exact name
        // is compared with the zone of the same number in a later test.
        if (row.name.empty()) EXPECT_FALSE(found->name.empty()) << row.number;
        else EXPECT_EQ(found->name, row.name) << row.number;
        EXPECT_EQ(found->recharge, row.recharge) << row.number;
        EXPECT_EQ(found->rollsToHit, row.rolls) << row.number;
        EXPECT_EQ(found->effect.has_value(), row.effect >= 0) << row.number;
        // A failed presence check does not stop the test, so the optional is tested again before
        // it is read.
        if (row.effect >= 0 && found->effect) {
            EXPECT_EQ(*found->effect, row.effect) << row.number;
        }
        EXPECT_EQ(found->ignitesSoaked, row.ignites) << row.number;
        EXPECT_EQ(found->kind, row.kind) << row.number;
        // Classic classes use the single optional effect; the separate effects list has to stay
        // empty.
        EXPECT_TRUE(found->effects.empty()) << row.number;
    }
}

TEST(ClassicTables, HoldEveryQuotedAttackZone)
{
    const std::map<int32_t, std::string_view> generic = {
        {1, "pistol"}, {2, "rifle"}, {3, "dartgun"}, {4, "flame_thrower"}, {5, "rocket_launcher"},
        {6, "ion_rifle"}, {7, "blaster"}, {8, "satellite"}, {9, "time_bomb"}, {10, "melee"}, {11, "grenade"},
        {12, "throwing_knife"}, {13, "chaingun"}, {14, "shotgun"}, {15, "molotov"}, {16, "napalm_launcher"},
        {17, "barrel_blast"}, {18, "decoy"}, {19, "nitrogen_thrower"}, {20, "bottle"}, {21, "matches"},
        {22, "stun_bomb"}, {23, "gas_grenade"}, {24, "shocker"}, {104, "invisible"}, {125, "invisible_bite"},
        {126, "ally_pistol"}, {127, "ally_rifle"}, {1011, "guard_short_right"}, {1012, "guard_short_left"},
        {1013, "guard_long"},
    };
    std::set<int32_t> monsters;
    // Both ends of each range count: 3 + 20 + 10 + 7 = 40 monster numbers. The gaps at 104 and at
    // 1011 to 1013 belong to the generic names.
    for (const auto& [first, last] : {std::pair{101, 103}, {105, 124}, {1001, 1010}, {1014, 1020}})
        for (int32_t number = first; number <= last; ++number)
            if (!generic.contains(number)) monsters.insert(number);
    // Checks the expected sets themselves before the table is compared with them: 31 generic and
    // 40 monster numbers.
    ASSERT_EQ(generic.size() + monsters.size(), 71u);

    const std::set<int32_t> wide = {102, 106, 111, 114, 121, 1006, 1007, 1014};
    std::set<int32_t> seen;
    std::set<std::string_view> names;
    for (const rows::PatternRow& row : classic().rows<rows::PatternRow>()) {
        EXPECT_TRUE(seen.insert(row.classicId).second) << row.classicId;
        // Names must be as distinct as numbers, since a zone can also be looked up by name.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // A generic number must have its listed name. For a monster only the number is checked, so
        // a changed monster name fails here only if it repeats another.
        if (const auto name = generic.find(row.classicId); name != generic.end()) EXPECT_EQ(row.name, name->second);
        else EXPECT_TRUE(monsters.contains(row.classicId)) << row.classicId;
        // Equality with the set works both ways: a listed zone must be wide and an unlisted one
        // must not.
        EXPECT_EQ(row.wide, wide.contains(row.classicId)) << row.classicId;
    }
    // With 71 distinct numbers, each from the 71 expected ones, none can be missing.
    EXPECT_EQ(seen.size(), 71u);
}

TEST(ClassicTables, NameEveryWeaponClassAsTheZoneOfItsNumber)
{
    const std::span<const rows::PatternRow> zones = classic().rows<rows::PatternRow>();
    for (const rows::WeaponClassRow& row : classic().rows<rows::WeaponClassRow>()) {
        // Searches by number, so the two tables may keep different orders. The reverse is not
        // required: a zone may exist without a class.
        const auto zone = std::ranges::find(zones, row.classicId, &rows::PatternRow::classicId);
        ASSERT_NE(zone, zones.end()) << row.classicId;
        // This settles the names the class test leaves open, such as that of class 102.
        EXPECT_EQ(zone->name, row.name);
    }
}

// The Action rows that item and area classes name, row by row.
TEST(ClassicActionRows, MatchTheBuiltInTable)
{
    struct Row {
        std::string_view name;
        int32_t classicId;
        uint8_t kind;  // 0 call, 1 take, 2 explore
        bool autoOpen;
        bool onExit;  // on a level switch, an ordinary action and not the exit
        bool walkClick;
    };
    // The order matters here, unlike in the tests that search by id: entry i is compared with
    // table row i, and the classic id is i + 1.
    constexpr std::array<Row, 18> expected = {{
        {"Open", 1, 0, false, true, false},      {"Close", 2, 0, false, false, true},
        {"Take", 3, 1, false, false, false},     {"Use", 4, 0, false, false, false},
        {"Cancel", 5, 0, false, false, false},   {"Ok", 6, 0, false, false, false},
        {"Explore", 7, 2, true, false, false},   {"TakeAll", 8, 0, false, false, false},
        {"TakeSelected", 9, 0, false, false, false}, {"TurnOn", 10, 0, false, false, false},
        {"TurnOff", 11, 0, false, false, false}, {"SwitchOn", 12, 0, false, false, false},
        {"SwitchOff", 13, 0, false, false, false}, {"PullOn", 14, 0, false, false, false},
        {"PullOff", 15, 0, false, false, false}, {"Up", 16, 0, false, false, false},
        {"Down", 17, 0, false, false, false},    {"Heal", 18, 0, false, false, false},
    }};
    const auto rows = rules::builtInClassicTables().rows<rows::ActionRow>();
    // Must stop the test on a mismatch, since rows[i] below has no bounds check of its own.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Row& want = expected[i];
        const rows::ActionRow& row = rows[i];
        EXPECT_EQ(row.name, want.name) << i;
        EXPECT_EQ(row.classicId, want.classicId) << want.name;
        EXPECT_EQ(row.kind, want.kind) << want.name;
        EXPECT_EQ(row.autoOpen, want.autoOpen) << want.name;
        EXPECT_EQ(row.onExit, want.onExit) << want.name;
        EXPECT_EQ(row.walkClick, want.walkClick) << want.name;
        // The classic rows set neither a text id nor a label, so these two fields have no column
        // above.
        EXPECT_EQ(row.text, 0) << want.name;
        EXPECT_EQ(row.label, "") << want.name;
    }
}

} // namespace
} // namespace qm
