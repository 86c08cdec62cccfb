/*
 * Carries one rolled strike on one target through to its damage. A miss ends at once, and neutral
 * targets, energy weapons and sleep balls pass through specialStrike, which may end the strike.
 * Otherwise the amount goes through the base and guard hooks, flank bonus, armour, resistance,
 * defending and freezing, and the strike hooks, in that order. Each step works on the rounded
 * result of the one before, so moving a step changes the numbers. dealDamage then applies the
 * amount and strikeConsequences receives the full account. The optional StrikeWeapon is shared
 * between victims and also caches the flank bonus.
 */
#include "combat/strike/strike_damage.h"

#include "combat/strike/fighter_resists.h"
#include "combat/strike/strike_calls.h"
#include "combat/blast/explosions.h"
#include "combat/strike/fighter_damage.h"
#include "combat/strike/fighter_states.h"
#include "core/battle/battle_log.h"
#include "core/camera/projection.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "platform/checked.h"
#include "rules/lookups/game_constants.h"
#include "rules/lookups/resist_row.h"
#include "rules/lookups/row_flags.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace qm::battle {
namespace {

// One bit of a row's 16-bit flag cell; setting it must leave the other bits as they are.
constexpr uint16_t kArmourShownBit = 0x200;
constexpr uint32_t kMissSoundTicks = 12;

struct DamageKind {
    std::string_view word;
    uint32_t resistance = 0;
};

// Gives the word scripts receive and the number resists() tests. Codes not listed get resistance
// 0, which strikeDamage takes as nothing to resist.
DamageKind damageKind(int32_t code)
{
    switch (code) {
    case 1: return {"fire", 1};
    case 2: return {"freeze", 5};
    case 3: return {"electricity", 2};
    case 5: return {"gas", 7};
    case 9: return {"tranq", 6};
    case 11: return {"energy", 4};
    case 12: return {"attract", 3};
    case 14: return {"flammable", 8};
    default: return {};
    }
}

bool explodesObstacle(int32_t damageKindCode, uint8_t weaponKind)
{
    // Either the damage code or the weapon kind is enough. Codes 6 and 13 count here although
    // damageKind gives them no resistance.
    return damageKindCode == 1 || damageKindCode == 6 || damageKindCode == 11 || damageKindCode == 13 ||
           weaponKind == kBarrelKind || weaponKind == kTimeBombKind;
}

// The "miss" sounds, blank-separated; one is queued at the target when any.
void queueMissSound(World& world, Object& target)
{
    const std::string_view list = world.rules.style().interfaceSounds.miss;
    std::vector<std::string_view> names;
    for (size_t at = 0; at < list.size();) {
        // A missing blank is cut to the end of the list, which ends the loop after the last name.
        // Repeated blanks give empty pieces, skipped below.
        const size_t end = std::min(list.find(' ', at), list.size());
        if (end > at) names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    if (names.empty()) return;
    // Uses one number of the generator the hit roll shares, and only when there is a name to
    // choose.
    const auto draw = static_cast<size_t>(crt_rand::global.next());
    // Counts back from the end: with three names, a draw of 6 picks the last and 7 the middle one.
    const std::string_view name = names[names.size() - 1 - draw % names.size()];
    const PicturePoint at = projection::projectObject(world, target);
    try {
        world.sound.delayed.push_back({name, at.x, at.y, 1, kMissSoundTicks});
    } catch (const std::bad_alloc&) {
        // A lost sound is not worth failing the strike for.
    }
}

std::string_view armourText(World& world, int32_t armourClass)
{
    if (armourClass <= 0) return textOr(world, 571, "Light Armor");
    if (armourClass == 1) return textOr(world, 572, "Medium Armor");
    return textOr(world, 573, "Heavy Armor");
}

int32_t armourPercent(const Object* weapon, int32_t armourClass)
{
    // Without a weapon nothing is cut. The caller passes only classes 0 to 2, so the last return
    // means class 2.
    if (!weapon) return 0;
    if (armourClass == 0) return varInt<"light_armor_pct">(*weapon);
    if (armourClass == 1) return varInt<"medium_armor_pct">(*weapon);
    return varInt<"heavy_armor_pct">(*weapon);
}

void writeHookLine(const BattleState& battle, std::string_view head, std::initializer_list<battleLog::Piece> names,
                   int32_t before, int32_t after)
{
    // Checked before the pieces are written, so no number is turned into text when no log is open.
    if (!battle.battleLog) return;
    battleLog::writeLine(battle.battleLog, {battleLog::plain(head)});
    for (const battleLog::Piece& piece : names) battleLog::writeLine(battle.battleLog, {piece});
    battleLog::writeLine(battle.battleLog,
                         {battleLog::plain(": " + std::to_string(before) + " -> " + std::to_string(after) + "\n")});
}

// Asks the level, then the game, skipping whichever is absent. chainInt writes the level's answer
// into the last argument, so the game sees it; if the level is silent, the game sees the caller's
// argument, which need not equal `before`.
[[gnu::always_inline]] inline Result<int32_t> levelAndGameChain(World& world, const TraitMethod& battleMethod,
                                                                 const TraitMethod& gameMethod, std::span<Value> args,
                                                                 int32_t before)
{
    int32_t value = before;
    if (world.currentLevel) {
        QM_TRY_ASSIGN(value, chainInt(world, *world.currentLevel, battleMethod, args, value));
    }
    if (world.gameObject) {
        QM_TRY_ASSIGN(value, answerInt(world, *world.gameObject, gameMethod, args, value));
    }
    return value;
}

// The fighter struck remembers who struck it last.
void noteAttacker(BattleState& battle, uint16_t target, uint16_t attacker)
{
    battle.fighters[target].lastAttacker = static_cast<int16_t>(attacker);
    battle.fighters[target].hasLastAttacker = 1;
}

// The strike's rarer paths, kept out of the common one's code so that an
// attack's many strikes run through few cache lines.

[[gnu::cold, gnu::noinline]] Status strikeMissed(World& world, Object& struck)
{
    // The text comes first, so if it fails no sound is queued and no random number is used.
    QM_TRY(floatText(world, struck, textOr(world, 520, "Miss"), kMissText));
    queueMissSound(world, struck);
    return success();
}

// An obstacle only notes its attacker and may explode; energy spares the
// immune; a sleep ball only puts to sleep. True when the strike ends there.
[[gnu::cold, gnu::noinline]] Result<bool> specialStrike(BattleState& battle, World& world, uint16_t attacker,
                                                        uint16_t target, uint8_t kind, int32_t kindCode)
{
    Object& struck = *battle.fighters[target].object;
    const BattleSide side = battle.fighters[target].side;
    // A neutral target always ends the strike here, so it never reaches armour, hooks or
    // dealDamage. The attacker is noted before the explosion runs.
    if (side == BattleSide::Neutral) {
        noteAttacker(battle, target, attacker);
        if (battle.fighters[target].explodable && explodesObstacle(kindCode, kind)) QM_TRY(explode(battle, world, target));
        return true;
    }
    if (kind == kEnergyKind) {
        // Resistance 4 is energy's number in damageKind. An immune fighter does not even note its
        // attacker; one that is not immune goes on to the ordinary damage.
        QM_TRY_ASSIGN(const bool immune, resists(battle, world, struck, side, 4));
        if (immune) return true;
    }
    if (kind == kSleepBallKind) {
        noteAttacker(battle, target, attacker);
        // State 6 is Sleep. Only the error is kept: whether a resistance stopped the sleep makes
        // no difference, as the strike ends either way.
        if (!battle.fighters[target].removed) QM_TRY(applyState(battle, world, target, 6).error());
        return true;
    }
    return false;
}

// A hero's armour points: its own, or its worn armour's when higher.
[[gnu::noinline]] int32_t heroArmour(World& world, const Object& struck, int32_t armour)
{
    // The higher of the two counts, not their sum: 10 of its own and 15 worn give 15.
    if (const Object* worn = inventory::itemInPlace(world.runtime.objects, struck, inventory::kWorn))
        return std::max(armour, varInt<"armor">(*worn));
    return armour;
}

// The armour class of a Resist row with armour, announced over the fighter
// the first time its kind is struck.
[[gnu::cold, gnu::noinline]] Result<int32_t> rowArmour(World& world, Object& struck, const rules::RowKey& key,
                                                       const rows::ResistRow& row, int32_t armour)
{
    // A row stores its class plus one, with the sign ignored, so 1 or -1 means class 0 and 3 means
    // class 2. The caller has already ruled out 0. Widening to 64 bits keeps the absolute value of
    // the lowest int from overflowing. The fighter's own class stands when higher.
    armour = std::max(armour, low32(std::abs(int64_t{row.armor}) - 1));
    uint16_t* cell = rules::rowFlagCell(world.rules, world.sharedBattleBlock->rowFlags, key);
    // The flag belongs to the row's key, not to one fighter, so a second fighter with the same key
    // is not announced. It is set before the text is shown, so a failed text is not tried again.
    // Without a cell there is no announcement.
    if (cell && (*cell & kArmourShownBit) == 0) {
        *cell = static_cast<uint16_t>(*cell | kArmourShownBit);
        QM_TRY(floatText(world, struck, armourText(world, armour), kPopupText));
    }
    return armour;
}

// A damage kind the struck fighter resists: the level's and game's
// OnResist answer (0 without one) in place of the amount; none when it
// does not resist.
[[gnu::noinline]] Result<std::optional<int32_t>> resistedAmount(BattleState& battle, World& world, Object& struck,
                                                                BattleSide side, const DamageKind& harm, int32_t amount)
{
    QM_TRY_ASSIGN(const bool immune, resists(battle, world, struck, side, harm.resistance));
    // An empty result means not resisted and leaves the amount alone, unlike a result of 0, which
    // is a resisted strike that does no damage.
    if (!immune) return std::optional<int32_t>();
    // Scripts see the real amount while the chain starts from 0, so if nobody answers the damage
    // is gone.
    Value args[] = {struck.asValue(), Value::ofString(harm.word), Value::ofInt(amount)};
    QM_TRY_ASSIGN(const int32_t answer, levelAndGameChain(world, traits::hookMethod<"Battle.OnResist">(),
                                                          traits::hookMethod<"Game.OnResist">(), args, 0));
    if (answer != 0) {
        battleLog::writeLine(battle.battleLog,
                             {battleLog::plain("  OnResist "), battleLog::name(struck.name),
                              battleLog::plain(": " + std::to_string(amount) + " -> " + std::to_string(answer) + "\n")});
    }
    return std::optional<int32_t>(answer);
}

struct FlankPoints {
    int32_t back = 0;
    int32_t side = 0;
};

// The back and side bonus of the rules: read once an attack, again only
// when the rules' tables change between its strikes.
FlankPoints flankPoints(World& world, StrikeWeapon* known)
{
    const uint32_t version = world.rules.version();
    // The version starts out empty, so the first strike always reads the rules. Without a record
    // they are read on every call.
    if (known && known->bonusVersion == version) return {known->backBonus, known->sideBonus};
    const FlankPoints points{rules::gameConstant(world.rules, rows::GameConstant::BackBonus),
                             rules::gameConstant(world.rules, rows::GameConstant::SideBonus)};
    if (known) {
        known->bonusVersion = version;
        known->backBonus = points.back;
        known->sideBonus = points.side;
    }
    return points;
}

std::string_view nameOf(const Object* object) { return object ? object->name : std::string_view(); }

[[gnu::cold, gnu::noinline]] void logOnStrike(const BattleState& battle, const Object& user, const Object& struck,
                                              int32_t before, int32_t after)
{
    writeHookLine(battle, "  OnStrike ", {battleLog::name(user.name), battleLog::plain(" -> "), battleLog::name(struck.name)},
                  before, after);
}

[[gnu::cold, gnu::noinline]] void logOnHit(const BattleState& battle, const Object& struck, const Object* user,
                                           int32_t before, int32_t after)
{
    writeHookLine(battle, "  OnHit ", {battleLog::name(struck.name), battleLog::plain(" <- "), battleLog::name(nameOf(user))},
                  before, after);
}

[[gnu::cold, gnu::noinline]] void logOnDamage(const BattleState& battle, const Object* user, const Object& struck,
                                              const Object* weapon, int32_t before, int32_t after)
{
    writeHookLine(battle, "  OnDamage ",
                  {battleLog::name(nameOf(user)), battleLog::plain(" -> "), battleLog::name(struck.name),
                   battleLog::plain(" with "), battleLog::name(nameOf(weapon))},
                  before, after);
}

} // namespace

// Measures how far the attacker stands from where the target faces, from 0 straight ahead to pi
// directly behind. The smaller way round the circle counts: directions 3.0 and -3.0 differ by 6.0,
// which folds to about 0.28, nearly in front.
int32_t flankBonus(double toAttacker, double facing, int32_t backBonus, int32_t sideBonus)
{
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // A difference already below a turn is its own remainder, exactly as
    // fmod gives it; only a facing of many turns (or not a number) asks.
    double e = std::fabs(toAttacker - facing);
    if (!(e < kTurn)) e = std::fmod(e, kTurn);
    e = std::min(e, kTurn - e);
    if (std::isnan(e)) return 0;
    // Back is tested before side, so an angle that reaches both limits earns the back bonus only.
    if (e >= kBackAngle) return backBonus;
    if (e >= kSideAngle) return sideBonus;
    return 0;
}

Status strikeDamage(BattleState& battle, World& world, uint16_t attacker, Object* weapon, uint16_t target,
                    int32_t damage, bool missed)
{
    // With no record, the weapon class and the flank bonus are looked up for this strike alone.
    return strikeDamage(battle, world, attacker, weapon, target, damage, missed, nullptr);
}

Status strikeDamage(BattleState& battle, World& world, uint16_t attacker, Object* weapon, uint16_t target,
                    int32_t damage, bool missed, StrikeWeapon* known)
{
    // A target index off the list, or a fighter without an object, is a quiet success. A missing
    // attacker is allowed: hooks then receive nil and there is no flank bonus.
    if (target >= battle.fighters.size() || !battle.fighters[target].object) return success();
    Object& struck = *battle.fighters[target].object;
    Object* user = attacker < battle.fighters.size() ? battle.fighters[attacker].object : nullptr;
    rows::WeaponClassRow looked;
    const uint8_t kind = currentWeaponClass(world, weapon, known, looked).kind;
    // Read before any hook runs, so the resistance step below uses the kind the weapon had when it
    // struck.
    const int32_t kindCode = weapon ? varInt<"damage_kind">(*weapon) : 0;

    // A miss leaves before the attacker is noted and before any damage hook.
    if (missed) return strikeMissed(world, struck);
    const BattleSide side = battle.fighters[target].side;
    if (side == BattleSide::Neutral || kind == kEnergyKind || kind == kSleepBallKind) {
        QM_TRY_ASSIGN(const bool ended, specialStrike(battle, world, attacker, target, kind, kindCode));
        if (ended) return success();
    }

    // Armour: a hero's points off the damage, anyone else's class.
    const bool hero = side == BattleSide::Hero;
    // The number means two things: points to subtract for a hero, a class from 0 to 2 for anyone
    // else. The Armor hook below receives and answers in the same sense.
    int32_t armour = varInt<"armor">(struck);
    if (hero) {
        armour = heroArmour(world, struck, armour);
    } else if (!world.rules.lookupTables().rows<rows::ResistRow>().empty()) {
        const rules::RowKey key = objectVars::ruleKey(world.runtime, struck, world.rules);
        const rows::ResistRow* row = rules::resistRow(world.rules, key);
        if (row && row->armor != 0) {
            QM_TRY_ASSIGN(armour, rowArmour(world, struck, key, *row, armour));
        }
    }
    const HeldValue userValue(user);
    const HeldValue weaponValue(weapon);
    const HeldValue struckValue(&struck);
    if (traits::bit<"Armor">(struck)) {
        Value args[] = {userValue.get(), weaponValue.get(), Value::ofInt(armour)};
        QM_TRY_ASSIGN(const int32_t answer, answerInt(world, struck, traits::hookMethod<"Fighter.Armor">(), args, armour));
        logChange(battle, "Armor", struck, armour, answer);
        armour = answer;
    }

    // Negative damage counts as 0 before the hooks. The weapon's hook is asked first, and the
    // target's guard hook then sees its answer.
    int32_t amount = std::max(damage, 0);
    if (weapon && traits::bit<"BaseDamage">(*weapon)) {
        Value args[] = {userValue.get(), struckValue.get(), Value::ofInt(amount)};
        QM_TRY_ASSIGN(const int32_t answer, answerInt(world, *weapon, traits::hookMethod<"Weapon.BaseDamage">(), args, amount));
        logChange(battle, "BaseDamage", *weapon, amount, answer);
        amount = answer;
    }
    if (traits::bit<"GuardDamage">(struck)) {
        Value args[] = {userValue.get(), weaponValue.get(), Value::ofInt(amount)};
        QM_TRY_ASSIGN(const int32_t answer, answerInt(world, struck, traits::hookMethod<"Fighter.GuardDamage">(), args, amount));
        logChange(battle, "GuardDamage", struck, amount, answer);
        amount = answer;
    }

    // A monitored fighter gets no flank bonus, does not note its attacker and does not flinch, but
    // it still takes damage.
    const bool monitored = traits::bit<"Monitor">(struck);
    int32_t bonus = 0;
    // A strike the hooks brought down to 0 gains nothing from a flank.
    if (amount >= 1 && !monitored && user) {
        // The difference runs from the target to the attacker, as the target's facing is compared
        // with the direction it would look to see the attacker.
        const float dy = varFloat<"y">(*user) - varFloat<"y">(struck);
        const float dx = varFloat<"x">(*user) - varFloat<"x">(struck);
        const double toAttacker = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
        const FlankPoints points = flankPoints(world, known);
        bonus = flankBonus(toAttacker, static_cast<double>(varFloat<"angle">(struck)), points.back, points.side);
        // Added before armour, so armour cuts the bonus too. The bonus is also kept on its own for
        // dealDamage and strikeConsequences.
        amount = low32(int64_t{amount} + bonus);
    }
    const int32_t beforeArmour = amount;

    // Armour works as a percentage for non-heroes: 40 against class 1 with a medium percentage of
    // 25 leaves 30. A class above 2, which a hook may answer, cuts nothing either.
    if (!hero) {
        // A negative class is no class the weapon has a percentage for: no cut.
        if (armour >= 0 && armour <= 2)
            amount = low32(int64_t{amount} * (100 - int64_t{armourPercent(weapon, armour)}) / 100);
    } else {
        // A hero's points come straight off and stop at 0: 40 against 15 leaves 25, and 10 against
        // 15 leaves 0.
        amount = low32(std::max<int64_t>(int64_t{amount} - armour, 0));
    }

    bool resisted = false;
    const DamageKind harm = damageKind(kindCode);
    if (harm.resistance != 0) {
        // Resistance comes after armour, so OnResist is told the amount already cut. Its answer
        // replaces that amount and skips the strike hooks below.
        QM_TRY_ASSIGN(const std::optional<int32_t> answer, resistedAmount(battle, world, struck, side, harm, amount));
        if (answer) {
            resisted = true;
            amount = *answer;
        }
    }

    // Both factors also apply to a resisted amount, and each drops its fraction at once. For a
    // fighter both defending and frozen, 3 becomes 1 and stays 1; the other order would give 2.
    if (battle.fighters[target].defending) amount = checked::truncateLow32(static_cast<float>(amount) * 0.5f);
    if (battle.fighters[target].freezeTurns >= 1) amount = checked::truncateLow32(static_cast<float>(amount) * 1.5f);

    if (!resisted) {
        const bool strikeHook = user && traits::bit<"OnStrike">(*user);
        const bool hitHook = traits::bit<"OnHit">(struck);
        // Either side's trait bit brings both calls: a target with only OnHit still has the
        // attacker asked for OnStrike first.
        if (strikeHook || hitHook) {
            if (user) {
                Value args[] = {struckValue.get(), weaponValue.get(), Value::ofInt(amount)};
                QM_TRY_ASSIGN(const int32_t answer, answerInt(world, *user, traits::hookMethod<"Fighter.OnStrike">(), args, amount));
                if (answer != amount && battle.battleLog) logOnStrike(battle, *user, struck, amount, answer);
                amount = answer;
            }
            // Built after the attacker's answer, so the target's hook sees the changed amount.
            Value args[] = {userValue.get(), weaponValue.get(), Value::ofInt(amount)};
            QM_TRY_ASSIGN(const int32_t answer, answerInt(world, struck, traits::hookMethod<"Fighter.OnHit">(), args, amount));
            if (answer != amount && battle.battleLog) logOnHit(battle, struck, user, amount, answer);
            amount = answer;
        }
        Value args[] = {userValue.get(), struckValue.get(), weaponValue.get(), Value::ofInt(amount)};
        // The level and then the game have the last word on an amount that was not resisted.
        QM_TRY_ASSIGN(const int32_t answer, levelAndGameChain(world, traits::hookMethod<"Battle.OnDamage">(),
                                                              traits::hookMethod<"Game.OnDamage">(), args, amount));
        if (answer != amount && battle.battleLog) logOnDamage(battle, user, struck, weapon, amount, answer);
        amount = answer;
    }

    // Noted before the damage is dealt, so the attacker is already on record while dealDamage
    // runs.
    if (!monitored) noteAttacker(battle, target, attacker);
    // Must be read before dealDamage, so strikeConsequences gets the health from before this
    // strike.
    const int32_t healthBefore = std::max(varInt<"hp">(struck), 0);
    if (amount != 0) {
        QM_TRY(dealDamage(battle, world, target, amount, bonus));
    } else if (!monitored && !resisted && !battle.fighters[target].removed) {
        // Only a strike that came to 0 without being resisted makes the fighter flinch, and not
        // one already removed.
        flinch(world, struck);
    }
    // Runs for strikes of 0 and resisted ones as well, and its status becomes the result of the
    // whole strike.
    return strikeConsequences(battle, world, {attacker, target, weapon, amount, healthBefore, bonus, beforeArmour, resisted, known});
}

} // namespace qm::battle
