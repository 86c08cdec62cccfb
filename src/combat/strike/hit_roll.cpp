/*
 * Turns an attacker, a weapon and an aimed tile into a StrikeRoll. The first fighter found on the
 * zone's tiles supplies the footprint and the last chance hook, while a veto from any fighter
 * there makes the strike a miss. The chance starts from accuracy and footprint, then passes
 * through rage, the bonus row and the hooks, each given the answer so far. The draws made here
 * come after those hooks and share one generator, so adding, dropping or reordering a draw changes
 * every later roll.
 */
#include "combat/strike/hit_roll.h"

#include "combat/strike/strike_calls.h"
#include "core/battle/battle_grid.h"
#include "core/battle/battle_hooks.h"
#include "core/grid/attack_zone.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "platform/checked.h"
#include "rules/lookups/game_constants.h"
#include "rules/lookups/lookups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace qm::battle {
namespace {

// A veto may come from a fighter other than `object`, but `vetoed` is never set while `object`
// stays null.
struct ZoneTarget {
    Object* object = nullptr;
    bool vetoed = false;
};

// The fighters standing on the tiles, as findZoneTarget describes.
ZoneTarget scanZone(BattleState& battle, World& world, uint16_t attacker, const core::GridView& grid,
                    const core::ZoneTiles& tiles)
{
    ZoneTarget found;
    // Copied before the loop, so every fighter is asked about the same starting tile even if a
    // script moves the attacker.
    const core::Tile from = battle.fighters[attacker].tile;
    for (uint32_t index = 0; index < tiles.count; ++index) {
        const uint16_t standing = grid.occupant(grid.cell(tiles.tiles[index]));
        if (standing == kNoFighter || standing == attacker || standing >= battle.fighters.size()) continue;
        Object* target = battle.fighters[standing].object;
        if (!target) continue;
        // A failed question is no veto.
        const Result<bool> refuses = core::fighterRefusesStrike(world, *target, from);
        if (refuses.ok() && *refuses) found.vetoed = true;
        // The order of the tiles decides who is the target; the loop still runs on because a later
        // fighter may veto.
        if (!found.object) found.object = target;
    }
    return found;
}

// The first fighter other than the attacker on the zone's tiles, with the
// vetoes of every target OR-ed (one question per tile it covers). The tiles
// the attack laid out serve while the zone row and the grid are theirs.
ZoneTarget findZoneTarget(BattleState& battle, World& world, uint16_t attacker, Object& weapon, const AttackTile& aim,
                          const LaidZone& laid)
{
    const rows::PatternRow* zone = core::attackZoneRow(world.rules, weapon);
    if (!zone) return {};
    const core::GridView grid = core::gridView(battle);
    const bool sameGrid = laid.walkBlocks == battle.walkBlocks.data() && laid.columns == battle.columns &&
                          laid.rows == battle.rows;
    // Rows and grids are compared by address, not content. A default LaidZone has no tiles and so
    // always falls through to a fresh layout.
    if (laid.tiles && zone == laid.row && sameGrid) return scanZone(battle, world, attacker, grid, *laid.tiles);
    return scanZone(battle, world, attacker, grid, core::zoneTiles(grid, *zone, aim.direction, {aim.column, aim.row}));
}

// The remainder runs from 0 to 100 with both ends included, so a chance of 0 still hits on a draw
// of 0 and a chance of 100 cannot fail.
int32_t drawPercent() { return crt_rand::global.next() % 101; }

// The skill points the attacker fights with; none for a decoy.
std::optional<int32_t> skillPoints(World& world, BattleSide side, const Object* user, const Object& weapon, uint8_t kind)
{
    // No value here makes rollStrike keep the base damage: no variation, luck or rage, and none of
    // their draws.
    if (kind == kDecoyKind) return std::nullopt;
    if (side != BattleSide::Hero || !user) return 100;
    const int32_t step = rules::gameConstant(world.rules, rows::GameConstant::SkillStep);
    if (!user->host) return step;
    const int32_t id = varInt<"classic_id">(weapon);
    const HostList<WeaponSkill>& skills = user->host->weaponSkills;
    for (uint32_t index = 0; index < skills.size(); ++index) {
        if (skills[index].classicId != id) continue;
        if (skills[index].level <= 0) return 100;
        return low32(int64_t{skills[index].level} * step);
    }
    // A hero without an entry for this weapon fights with one step, the same as level 1.
    return step;
}

// (d / 100)^8 for a percent draw, worked out once per draw value exactly as
// pow(d, 8) / pow(100, 8).
double eighthPowerShare(int32_t draw)
{
    static const std::array<double, 101> shares = [] {
        std::array<double, 101> table{};
        for (size_t d = 0; d < table.size(); ++d)
            table[d] = std::pow(static_cast<double>(d), 8.0) / std::pow(100.0, 8.0);
        return table;
    }();
    // drawPercent stays inside the table; the line below gives the same quotient for other
    // numbers.
    if (draw >= 0 && static_cast<size_t>(draw) < shares.size()) return shares[static_cast<size_t>(draw)];
    return std::pow(static_cast<double>(draw), 8.0) / std::pow(100.0, 8.0);
}

// Skill and luck vary the base damage, rage multiplies it.
int32_t variedDamage(World& world, int32_t base, int32_t skill, std::optional<int32_t> luck, bool enraged,
                     bool& critical)
{
    // The size is drawn before the sign. The eighth power keeps most swings tiny: a draw of 50
    // gives 0.004, 90 gives 0.43 and 100 gives 1.
    const int32_t d1 = drawPercent();
    const bool minus = (crt_rand::global.next() & 1) != 0;
    double r = eighthPowerShare(d1);
    if (minus) r = -r;
    const double s = static_cast<double>(std::clamp(skill, 0, 100));
    // The factor lies between 1 and 2 and is halved below, so damage falls between half the base
    // and the base. With base 40, skill 60 and a draw of 90, plus gives the full 40 and minus
    // gives 23.
    const double f = std::max(std::min(s * 0.01 + r, 1.0), 0.0) + 1.0;
    int32_t damage = checked::truncateLow32(static_cast<float>(static_cast<double>(base) * f * 0.5));
    // Luck must beat two draws, so luck 50 succeeds about one time in four. Damage under 4 or
    // missing luck draws nothing, and the second draw happens only after the first is beaten.
    if (damage >= 4 && luck && *luck > drawPercent() && *luck > drawPercent()) {
        critical = true;
        const float multiplier = static_cast<float>(rules::gameConstant(world.rules, rows::GameConstant::CritPm)) / 1000.0f;
        damage = checked::truncateLow32(multiplier * static_cast<float>(damage));
    }
    // The constant counts thousandths, so 1500 would turn 7 into 10, the fraction being dropped.
    if (enraged) damage = low32(int64_t{damage} * rules::gameConstant(world.rules, rows::GameConstant::RagePm) / 1000);
    return damage;
}

} // namespace

Result<StrikeRoll> rollStrike(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const AttackTile& aim)
{
    // The empty records match no weapon and hold no tiles, so zone and class are both looked up
    // afresh.
    return rollStrike(battle, world, attacker, weapon, aim, LaidZone{}, StrikeWeapon{});
}

Result<StrikeRoll> rollStrike(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const AttackTile& aim,
                              const LaidZone& laid, const StrikeWeapon& known)
{
    StrikeRoll roll;
    roll.chance = 100;
    if (!weapon) return roll;
    const int32_t base = low32(int64_t{varInt<"max_damage">(*weapon)} * aim.percentage / 100);
    // Set before the checks below, so a strike that finds nobody still reports its base damage,
    // with chance 100 and no draw.
    roll.damage = base;
    if (attacker >= battle.fighters.size()) return roll;
    const ZoneTarget target = findZoneTarget(battle, world, attacker, *weapon, aim, laid);
    if (!target.object) return roll;

    rows::WeaponClassRow looked;
    const rows::WeaponClassRow& weaponClass = currentWeaponClass(world, weapon, &known, looked);
    // Time bombs and device strikes still get a chance and can be vetoed, but they skip the hit
    // draw and keep the base damage.
    const bool rolled = weaponClass.kind != kTimeBombKind && !battle.deviceStrike;
    // What the roll reads of its fighter, taken before the hooks run (a
    // whole copy of the fighter would be mostly its kill records).
    const BattleSide side = battle.fighters[attacker].side;
    Object* user = battle.fighters[attacker].object;
    const bool hero = side == BattleSide::Hero && user;
    const bool enraged = battle.fighters[attacker].rageTurns > 0;
    rows::HealBonusRow bonus;
    // Without bonus rows every fighter has none: no key to build.
    if (hero && !world.rules.lookupTables().rows<rows::HealBonusRow>().empty())
        bonus = rules::healBonusRow(world.rules, objectVars::ruleKey(world.runtime, *user, world.rules));

    const float accuracy = user ? varFloat<"accuracy">(*user) : 0.0f;
    const auto footprint = static_cast<float>(varInt<"footprint_tiles">(*target.object));
    // Each footprint unit closes a tenth of the gap to 100: accuracy 70 with footprint 2 gives 76.
    int32_t chance = checked::truncateLow32(accuracy + footprint * (100.0f - accuracy) * 0.1f);
    // Rage halves the chance before the row's bonus is added, so 76 with a bonus of 5 becomes 43,
    // not 40.
    if (enraged) chance = checked::truncateLow32(static_cast<float>(chance) * 0.5f);
    chance = low32(int64_t{chance} + bonus.hit);

    const HeldValue userValue(user);
    const HeldValue weaponValue(weapon);
    const HeldValue targetValue(target.object);
    // The weapon answers first, then the attacker, then the target, who has the last word. The
    // trait bit is tested first to spare a call to objects without the hook.
    if (traits::bit<"HitChance">(*weapon)) {
        Value args[] = {userValue.get(), targetValue.get(), Value::ofInt(chance)};
        QM_TRY_ASSIGN(const int32_t answer, answerInt(world, *weapon, traits::hookMethod<"Weapon.HitChance">(), args, chance));
        logChange(battle, "HitChance", *weapon, chance, answer);
        chance = answer;
    }
    if (user && traits::bit<"HitChance">(*user)) {
        Value args[] = {targetValue.get(), weaponValue.get(), Value::ofInt(chance)};
        QM_TRY_ASSIGN(const int32_t answer, answerInt(world, *user, traits::hookMethod<"Fighter.HitChance">(), args, chance));
        logChange(battle, "HitChance", *user, chance, answer);
        chance = answer;
    }
    if (traits::bit<"ChanceToBeHit">(*target.object)) {
        Value args[] = {userValue.get(), weaponValue.get(), Value::ofInt(chance)};
        QM_TRY_ASSIGN(const int32_t answer,
                      answerInt(world, *target.object, traits::hookMethod<"Fighter.ChanceToBeHit">(), args, chance));
        logChange(battle, "ChanceToBeHit", *target.object, chance, answer);
        chance = answer;
    }
    roll.chance = chance;

    bool failed = false;
    // The draw is made even when the target has vetoed, so a veto does not shift the draws that
    // follow. The chance is not clamped: below 0 always fails.
    if (rolled && weaponClass.rollsToHit) failed = chance < drawPercent();
    roll.missed = (target.vetoed || failed) ? 1 : 0;
    roll.enraged = enraged ? 1 : 0;
    if (!rolled || roll.missed) return roll;

    const std::optional<int32_t> skill = skillPoints(world, side, user, *weapon, weaponClass.kind);
    std::optional<int32_t> luck;
    if (hero) luck = checked::truncateLow32(varFloat<"luck">(*user));
    bool critical = false;
    int32_t damage = base;
    if (skill) damage = variedDamage(world, base, *skill, luck, enraged, critical);
    // Applied after luck and rage, and to a decoy's plain base as well: 40 with a bonus of 25
    // becomes 50.
    if (bonus.damage != 0) damage = low32(int64_t{damage} + int64_t{bonus.damage} * damage / 100);
    roll.damage = damage;
    roll.critical = critical ? 1 : 0;
    if (critical && user) QM_TRY(floatText(world, *user, textOr(world, 519, "Luck"), kLuckText));
    return roll;
}

} // namespace qm::battle
