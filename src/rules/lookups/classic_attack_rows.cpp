// The classic attack timelines: heroes' by weapon (and hero), monsters' by
// fighter and weapon, and the heroes whose attacks take the extra wait.
#include "rules/lookups/classic_placeholders.h"
#include "rules/lookups/classic_table_parts.h"

#include <algorithm>
#include <array>

namespace qm::rules::classic_rows {
namespace {

using rows::HeroAttackRow;
using rows::IntSum;
using rows::MonsterAttackRow;

// Builds a row at compile time; a heroId of 0 makes it the weapon's row for heroes without one of
// their own. The three sums are positional, so a row with an `after` but no `extra` must pass {}
// between them, as weapon 50 does. Weapon 49 fills all three: wait 40, extra from "wdelay_pistol",
// after 5, the numbers being the tunables' defaults.
constexpr HeroAttackRow hero(uint32_t weapon, uint32_t heroId, std::string_view anim, IntSum wait, IntSum extra = {},
                             IntSum after = {})
{
    HeroAttackRow row;
    row.weapon = id(weapon);
    row.hero = id(heroId);
    row.anim = anim;
    row.wait = wait;
    row.extra = extra;
    row.after = after;
    return row;
}

// Starts from a hero row with an empty wait, since this timeline runs on its two animations, and
// adds the second one. It is made for hero 0, so in the table it has to follow the rows of heroes
// 24 and 29 for the same weapon: those two get "attack_timebomb" with a wait of 50.
constexpr HeroAttackRow pickUp(uint32_t weapon)
{
    HeroAttackRow row = hero(weapon, 0, "pickup_start", {});
    row.then = "pickup_end";
    row.untilEnd = true;
    return row;
}

// Takes the row by value and returns the changed copy, so it can wrap a hero() call inside the
// table's initialiser. Rows that are not wrapped keep the default `pre`, whose flag is not set to
// true here.
constexpr HeroAttackRow withPre(HeroAttackRow row, int32_t pre)
{
    row.pre = {constant(pre), true};
    return row;
}

// Sums used by several rows are named once so that those rows stay in step: weapons 48 and 70
// share both fist sums.
constexpr IntSum kFist = tuned("attack_fist_hit_delay", 50);
constexpr IntSum kFistExtra = lessTuned("wdelay_fist", 12);
constexpr IntSum kBayonet = tuned("attack_bayonet_hit_delay", 22);
constexpr IntSum kBaseball = tuned("attack_baseball_hit_delay", 65);
constexpr IntSum kBaseballExtra = lessTuned("wdelay_baseball", 10);
// Shared by weapons 33, 35 and 1027, each with the extra below.
constexpr IntSum kGrenade = tuned("attack_grenade_start_delay", 37);
constexpr IntSum kGrenadeExtra = tuned("wdelay_grenade", 36);
// The wait of weapons 45, 49 and 50, which differ only in their extra and after sums.
constexpr IntSum kDartgun = tuned("attack_dartgun_delay", 40);
// Passed as the `after` sum, not as a wait, by weapons 49, 50, 98 and 1023.
constexpr IntSum kRifleFlash = tuned("attack_rifle_flash_timeout", 5);

// Of the rows of one weapon, those of a particular hero come first. The last
// row (no weapon, no hero) is also the timeline of a hero and weapon that no
// row matches.
constexpr auto kHeroAttacks = std::to_array<HeroAttackRow>({
    hero(48, 0, "attack_boxing", kFist, kFistExtra),
    hero(70, 0, "attack_boxing", kFist, kFistExtra),
    hero(43, 0, "attack_butcher", kBayonet, tuned("wdelay_bayonet", 10)),
    hero(54, 0, "attack_butcher", constant(28)),
    hero(42, 0, "attack_axe", constant(30)),
    hero(47, 0, "attack_axe", constant(30)),
    hero(44, 0, "attack_baseball", kBaseball, kBaseballExtra),
    hero(76, 0, "attack_baseball", kBaseball, kBaseballExtra),
    hero(52, 0, "attack_shocker", constant(20), tuned("wdelay_shocker", 30)),
    hero(55, 0, "attack_shocker", constant(20)),
    hero(80, 0, "attack_syringe", constant(30)),
    hero(40, 0, "attack_knife", constant(25)),
    hero(41, 0, "attack_stone", constant(32)),
    hero(33, 0, "attack_grenade", kGrenade, kGrenadeExtra),
    hero(35, 0, "attack_grenade", kGrenade, kGrenadeExtra),
    hero(1027, 0, "attack_grenade", kGrenade, kGrenadeExtra),
    hero(86, 29, "attack_molotov", constant(75)),
    hero(86, 0, "attack_stone", constant(32)),
    hero(1030, 29, "attack_molotov", constant(75)),
    hero(1030, 0, "attack_stone", constant(32)),
    hero(1032, 29, "attack_molotov", constant(75)),
    hero(1032, 0, "attack_stone", constant(32)),
    hero(34, 24, "attack_timebomb", constant(50)),
    hero(34, 29, "attack_timebomb", constant(50)),
    pickUp(34),
    hero(1031, 24, "attack_timebomb", constant(50)),
    hero(1031, 29, "attack_timebomb", constant(50)),
    pickUp(1031),
    hero(45, 0, "attack_gun", kDartgun),
    hero(46, 0, "attack_gun", constant(35)),
    hero(49, 0, "attack_gun", kDartgun, tuned("wdelay_pistol", 3), kRifleFlash),
    hero(50, 0, "attack_gun", kDartgun, {}, kRifleFlash),
    hero(98, 0, "attack_sniper", constant(59), constant(35), kRifleFlash),
    hero(1023, 0, "attack_rifle", constant(40), constant(15), kRifleFlash),
    hero(1022, 0, "attack_chaingun", constant(40), {}, tuned("attack_chaingun_flash_timeout", 80)),
    hero(1024, 0, "attack_bazooka", constant(47)),
    hero(1028, 0, "attack_bazooka", constant(50)),
    hero(1026, 0, "attack_flame", constant(20)),
    hero(1025, 0, "attack_flame", constant(34), {}, tuned("attack_nitro_timeout", 80)),
    withPre(hero(1029, 0, "attack_ionrifle", tuned("attack_ion_life", 27, 31), {}, constant(14)), 35),
    withPre(hero(1037, 0, "attack_blaster", tuned("attack_blaster_delay2", 14, 45), {}, constant(100)), 45),
    hero(1038, 0, "ude_radio", {}),
    hero(1039, 0, "ude_radio", {}),
    hero(1040, 0, "use_radio", {}),
    hero(0, 0, "attack_rifle", tuned("attack_rifle_hit_delay", 59)),
});
// Adding or removing a row means changing this count too; a row lost in an edit then stops the
// build. The check does not see the order of rows, which matters here.
static_assert(kHeroAttacks.size() == 45);

// Lists only which heroes wait; the lengths are the `extra` sums of the attack rows above.
constexpr auto kWaitingHeroes = std::to_array<rows::WdelayHeroRow>({{id(24), {}}, {id(29), {}}});
static_assert(kWaitingHeroes.size() == 2);

// Sets only the keys and the animation, leaving the timings at the row's defaults for the wrappers
// below to fill. A weapon of 0 makes the general row of the fighter.
constexpr MonsterAttackRow monster(uint32_t fighter, uint32_t weapon, std::string_view anim)
{
    MonsterAttackRow row;
    row.fighter = id(fighter);
    row.weapon = id(weapon);
    row.anim = anim;
    return row;
}

// A monster that throws its target and picks it up again.
constexpr MonsterAttackRow lifting(MonsterAttackRow row, int32_t hit, int32_t after, uint32_t drop, uint32_t lift)
{
    // The hit and after delays are sums and the drop and lift delays plain numbers, yet all four
    // arrive as bare integers, so their order at the call matters: fighter 105 with weapon 88 gets
    // hit 52, after 130, drop 50, lift 37.
    row.hitDelay = constant(hit);
    row.afterDelay = constant(after);
    row.dropDelay = drop;
    row.liftDelay = lift;
    return row;
}

// Has its numbers built in because a single row uses it, that of fighter 136 with weapon 1078. The
// flash at 78 comes before the hit at 176.
constexpr MonsterAttackRow gassing(MonsterAttackRow row)
{
    row.hitDelay = constant(176);
    row.afterDelay = constant(30);
    row.flashDelay = {constant(78), true};
    row.gas = true;
    return row;
}

// Used for fighter 120 alone, whose only row is a general one, so it holds for whatever weapon
// that fighter has.
constexpr MonsterAttackRow vanishing(MonsterAttackRow row)
{
    row.vanishDelay = 40;
    return row;
}

// Adds a second animation and leaves `anim` as it was: fighter 110 with weapon 1004 has
// "ladder_start" linked to "long_attack", while its general row has "ladder_start" alone.
constexpr MonsterAttackRow linked(MonsterAttackRow row, std::string_view anim)
{
    row.linkedAnim = anim;
    return row;
}

// Takes a sum rather than a number so that the delay can follow a tunable, as for fighter 100 with
// weapon 57, where the default is 43.
constexpr MonsterAttackRow withHitDelay(MonsterAttackRow row, IntSum hit)
{
    row.hitDelay = hit;
    return row;
}

// The fighters whose strikes are their own (by their classic id).
constexpr std::array<uint32_t, 8> kOwnStrikes = {118, 119, 121, 126, 127, 131, 133, 136};

// Points the strike at the row's own fighter when that fighter is listed above; a row of fighter
// 118 gets strike 118, one of fighter 100 keeps the default.
constexpr MonsterAttackRow withStrike(MonsterAttackRow row)
{
    if (std::ranges::find(kOwnStrikes, row.fighter.id) != kOwnStrikes.end()) row.strike = row.fighter;
    return row;
}

// Timings the classic game fixes per monster that are not written here stay
// at 0: placeholders, as are the names of the monsters' own timing tunables.
constexpr auto kMonsterAttacks = [] {
    // Unlike the hero rows, these do not depend on order within a fighter: bestAttackRow scores a
    // row naming the weapon's id one point above the general row. Fighter 131 with weapon 1062
    // gets "short_attack", with 1063 "long_attack", and with a weapon no row names "attack_3".
    auto rows = std::to_array<MonsterAttackRow>({
        withHitDelay(monster(100, 57, "long_attack"), tuned(placeholder::kLongHitDelay, 43)),
        monster(100, 0, "short_attack"),
        monster(101, 67, "long_attack"),
        monster(101, 0, "short_attack"),
        monster(102, 0, "short_attack"),
        lifting(monster(105, 88, "short_attack"), 52, 130, 50, 37),
        monster(105, 0, "long_attack"),
        monster(106, 0, "short_attack"),
        monster(107, 91, "long_attack"),
        monster(107, 0, "short_attack"),
        monster(108, 0, "short_attack"),
        monster(109, 0, "short_attack"),
        monster(110, 1003, "long_attack"),
        linked(monster(110, 1004, "ladder_start"), "long_attack"),
        monster(110, 0, "ladder_start"),
        monster(113, 1006, "long_attack"),
        monster(113, 0, "short_attack"),
        monster(114, 0, "long_attack"),
        monster(115, 0, "short_attack"),
        monster(116, 0, "short_attack"),
        monster(117, 0, "short_attack"),
        monster(118, 0, "short_attack"),
        monster(119, 1021, "short_attack"),
        monster(119, 0, "long_attack"),
        vanishing(monster(120, 0, "short_attack")),
        monster(121, 0, "long_attack"),
        monster(122, 0, "short_attack"),
        monster(123, 0, "short_attack"),
        monster(124, 1075, "long_attack"),
        monster(124, 0, "short_attack"),
        monster(125, 0, "long_attack"),
        monster(126, 0, "long_attack"),
        monster(127, 1071, "short_attack"),
        monster(127, 0, "long_attack"),
        lifting(monster(128, 0, "long_attack"), 45, 60, 30, 40),
        monster(129, 0, "short_attack"),
        monster(135, 0, "short_attack"),
        monster(130, 0, "short_attack"),
        monster(131, 1062, "short_attack"),
        monster(131, 1063, "long_attack"),
        monster(131, 0, "attack_3"),
        monster(132, 1067, "short_attack"),
        monster(132, 0, "long_attack"),
        monster(133, 0, "long_attack"),
        monster(136, 1077, "short_attack"),
        gassing(monster(136, 1078, "long_attack")),
        monster(136, 0, "attack_3"),
        monster(137, 1057, "short_attack"),
        monster(137, 0, "long_attack"),
        monster(138, 0, "long_attack"),
        monster(139, 1073, "short_attack"),
        monster(139, 0, "long_attack"),
    });
    // Done over the finished array so that no row of a listed fighter can be forgotten; fighter
    // 131 has three rows and all get the strike. The array is a plain local for this reason, and
    // becomes constant when the lambda returns.
    for (MonsterAttackRow& row : rows) row = withStrike(row);
    return rows;
}();
static_assert(kMonsterAttacks.size() == 52);

} // namespace

// The arrays have static storage, so they stay valid for the whole run, whether the tables copy
// the rows or only refer to them.
void putAttackRows(rows::RowTables& tables)
{
    tables.set<HeroAttackRow>(kHeroAttacks);
    tables.set<rows::WdelayHeroRow>(kWaitingHeroes);
    tables.set<MonsterAttackRow>(kMonsterAttacks);
}

} // namespace qm::rules::classic_rows
