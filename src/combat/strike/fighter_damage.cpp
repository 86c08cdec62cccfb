/*
 * Takes health from a fighter and then works out what a strike on it brings. The two entry points
 * run in order: dealDamage writes "hp" and, at 0 or less, marks the fighter removed;
 * strikeConsequences later reads both back to find the health really lost, the experience, the
 * kill and the states. They share the BattleFighter entries, addressed by index, and the
 * StrikeWeapon cache, which keeps the weapon's flags from one target to the next. Script hooks can
 * stop a death or replace a number on the way, and a failing hook ends the chain there, with
 * earlier writes kept.
 */
#include "combat/strike/fighter_damage.h"

#include "combat/blast/explosions.h"
#include "combat/strike/fighter_states.h"
#include "combat/strike/strike_calls.h"
#include "core/battle/battle_log.h"
#include "core/battle/battle_queries.h"
#include "core/grid/grid_view.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "platform/checked.h"
#include "platform/text.h"
#include "rules/lookups/game_constants.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/weapon_class.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace qm::battle {
namespace {

constexpr size_t kDamageTextCapacity = 24;

// The floating damage number: the amount, or the amount less the bonus, a
// plus sign and the bonus; at most 24 bytes. Written in place, as every
// strike on every victim shows one.
class DamageText {
public:
    // An amount of 30 with a bonus of 10 reads "20+10", while a bonus of 0 or less leaves plain
    // "30". The subtraction is done in 64 bits because a very negative amount less a bonus would
    // not fit an int32.
    DamageText(int32_t amount, int32_t bonus)
    {
        if (bonus <= 0) {
            append(amount);
        } else {
            append(int64_t{amount} - bonus);
            if (size_ < kDamageTextCapacity) bytes_[size_++] = '+';
            append(bonus);
        }
    }
    std::string_view view() const { return {bytes_.data(), size_}; }

private:
    // Two int32 parts and a sign take at most 22 bytes: a number always fits.
    void append(int64_t number)
    {
        const auto written = std::to_chars(bytes_.data() + size_, bytes_.data() + bytes_.size(), number);
        if (written.ec == std::errc()) size_ = static_cast<size_t>(written.ptr - bytes_.data());
    }

    std::array<char, kDamageTextCapacity> bytes_;
    size_t size_ = 0;
};

// A variable written back keeping its kind: an int as an int, a float as a float.
void storeKeepingKind(VarSlot* slot, int32_t number)
{
    // A missing variable is skipped without an error. The declared kind counts as well as the
    // current value, so a float variable that happens to hold an int becomes a float again.
    if (!slot) return;
    if (slot->value.isFloat() || slot->kind == TypeKind::Float) slot->value = Value::ofFloat(static_cast<float>(number));
    else slot->value = Value::ofInt(number);
}

// Nil stands for an unknown killer: nobody has attacked yet, the stored index lies outside the
// fighter list, or that entry has no object. Hooks given this value must accept nil.
Value killerOf(const BattleState& battle, const BattleFighter& fighter)
{
    if (!fighter.hasLastAttacker) return Value::nil();
    const auto index = static_cast<uint16_t>(fighter.lastAttacker);
    if (index >= battle.fighters.size() || !battle.fighters[index].object) return Value::nil();
    return battle.fighters[index].object->asValue();
}

// Fighter.CanDie(killer): true when a component answered false.
Result<bool> deathVetoed(World& world, Object& object, Value killer)
{
    // Only an explicit false-like answer stops the death. A hook that gives no answer or answers
    // nil lets the fighter die, so a script that merely watches the event changes nothing.
    Value args[] = {killer};
    const CallResult result = world.runtime.callEvent(object, traits::hookMethod<"Fighter.CanDie">(), args);
    if (result.error != Error::None) return result.error;
    return result.answered && !result.value.isNil() && !result.value.truthy();
}

// Adds one point for a damaging hit, whatever its size, and turns the full count into a rage turn.
// With "max_rage" 3 the first two hits store 1 and 2, and the third stores 0 and sets rageTurns to
// 1. A "max_rage" of 0 or less switches rage off for the object.
void countRage(BattleFighter& fighter, Object& object)
{
    const int32_t maxRage = varInt<"max_rage">(object);
    if (maxRage <= 0) return;
    const int32_t rage = low32(int64_t{varInt<"rage">(object)} + 1);
    if (rage < maxRage) {
        storeKeepingKind(getVar<"rage">(object), rage);
        return;
    }
    fighter.rageTurns = 1;
    storeKeepingKind(getVar<"rage">(object), 0);
}

// Carries out a death in a fixed order: the fighter is marked and its tiles freed first, then its
// own event runs, then those of its allies, then the level's count. An error from a hook returns
// at once, so the later steps, the count included, do not happen.
Status dies(BattleState& battle, World& world, uint16_t index)
{
    BattleFighter& fighter = battle.fighters[index];
    Object& object = *fighter.object;
    battleLog::writeLine(battle.battleLog,
                         {battleLog::plain("  "), battleLog::name(object.name), battleLog::plain(" dies\n")});
    // Set before the hooks run, so scripts already find the fighter out of the battle.
    // strikeConsequences later reads the same mark to grant the kill reward and to withhold weapon
    // states.
    fighter.removed = 1;
    clearFootprint(battle, fighter.tile, fighter.footprint);
    ActorAnimation& animation = *world.services.animation;
    animation.playAnim(object, animation.findAnim(object, "death"), false, true);
    if (object.host) object.host->deathMark = 1;

    const Value killer = killerOf(battle, fighter);
    {
        Value args[] = {killer};
        const CallResult result = world.runtime.callEvent(object, traits::hookMethod<"Fighter.OnDeath">(), args);
        if (result.error != Error::None) return result.error;
    }
    const BattleSide side = fighter.side;
    // Allies are the other fighters of the same side that still stand. The list is walked by index
    // and its size read anew each round, as every hook runs script code between two steps. The
    // OnAllyDeath bit spares the call for objects without such a hook.
    for (size_t other = 0; other < battle.fighters.size(); ++other) {
        BattleFighter& ally = battle.fighters[other];
        if (other == index || ally.side != side || ally.removed || !ally.object) continue;
        if (!traits::bit<"OnAllyDeath">(*ally.object)) continue;
        Value args[] = {object.asValue(), killer};
        const CallResult result = world.runtime.callEvent(*ally.object, traits::hookMethod<"Fighter.OnAllyDeath">(), args);
        if (result.error != Error::None) return result.error;
    }
    // Only enemy deaths count, and only while a level is loaded. The sum is made in 64 bits and
    // cut back to 32, which avoids signed overflow.
    if (side == BattleSide::Enemy && world.currentLevel)
        storeKeepingKind(getVar<"enemies_killed">(*world.currentLevel),
                         low32(int64_t{varInt<"enemies_killed">(*world.currentLevel)} + 1));
    return success();
}

// An unchanged number leaves no line, so the log shows only the hooks that made a difference.
void chainLine(BattleState& battle, std::string_view method, const Object& host, int32_t before, int32_t after)
{
    if (before == after) return;
    battleLog::write(battle.battleLog, {method, host.name, before, after});
}

// The answer of a chain hook that replaces a number: converted as the
// strike's hooks convert, or the number without an answer.
template <HookName Method>
Result<int32_t> chainNumber(BattleState& battle, World& world, Object& host, std::span<Value> args, int32_t number,
                            std::string_view method)
{
    const CallResult result = world.runtime.callEvent(host, traits::hookMethod<Method>(), args);
    if (result.error != Error::None) return result.error;
    if (!result.answered || result.value.isNil()) return number;
    const int32_t answer = result.value.toInt();
    chainLine(battle, method, host, number, answer);
    return answer;
}

struct HitFlags {
    bool shock = false;
    bool sparks = false;
};

// Reads the flags through the cache when it belongs to this very weapon, otherwise straight from
// the rules. A weapon without a row has neither flag, and that result is cached too, so the lookup
// is not repeated for the next target.
HitFlags hitFlagsOf(World& world, Object& weapon, StrikeWeapon* known)
{
    if (known && known->weapon == &weapon && known->flagsRead) return {known->shock, known->sparks};
    // The flags row alone: the weapon's whole record (names, texts, sound)
    // is not needed here; without flag rows, not even the weapon's key.
    const rows::WeaponFlagsRow* row =
        world.rules.lookupTables().rows<rows::WeaponFlagsRow>().empty()
            ? nullptr
            : rules::weaponFlagsRow(world.rules, objectVars::ruleKey(world.runtime, weapon, world.rules));
    const HitFlags flags{row && row->shock, row && row->sparks};
    if (known && known->weapon == &weapon) {
        known->flagsRead = true;
        known->shock = flags.shock;
        known->sparks = flags.sparks;
    }
    return flags;
}

// Shock goes before sparks: a weapon with both flags lights the target and never reaches the
// flare. A target already removed by the blow shows neither effect.
void showHitEffects(World& world, BattleFighter& target, BattleFighter& attacker, Object* weapon, StrikeWeapon* known)
{
    if (!weapon || !target.object || !attacker.object || target.removed) return;
    // Most weapons show neither effect: their flags, kept for the attack,
    // are asked before the target's marks.
    const HitFlags flags = hitFlagsOf(world, *weapon, known);
    if ((!flags.shock && !flags.sparks) || traits::bit<"Monitor">(*target.object)) return;
    StrikeEffects& effects = *world.services.strikeEffects;
    if (flags.shock) {
        if (!target.object->host) return;
        ActorState& actor = target.object->host->actor;
        // A fade in mode 2 or 3 is left to run on. In any other mode, 1 included, the shock light
        // starts afresh with a full counter.
        if (actor.fadeMode == 2 || actor.fadeMode == 3) return;
        const StrikeEffects::ShockerLight light = effects.shockerLight(world, weapon);
        actor.fadeMode = 1;
        // The timeout is raised to at least 0 before the cast, since a negative one would turn
        // into a huge unsigned count.
        actor.fadeCounter = static_cast<uint32_t>(std::max(light.timeout, 0));
        actor.shockLightRange = light.range;
        actor.shockLightLevel = light.level;
        return;
    }
    // The result is dropped on purpose: a flare that cannot be shown does not fail the strike.
    if (flags.sparks) (void)effects.flareBurst(world, *target.object, *attacker.object);
}

// The weapon in the hero's hand lets it strike back: a weapon whose flags
// do not forbid counter-attacks against it.
bool holdsCounterWeapon(World& world, Object& hero)
{
    Object* held = inventory::itemInPlace(world.runtime.objects, hero, inventory::kInHand);
    if (!held || !held->host || held->host->kind != HostKind::Weapon) return false;
    // A weapon without a flags row may counter, as only a set noCounter flag forbids it. An empty
    // hand, or a held item that is not a weapon, has already been refused above.
    const rows::WeaponFlagsRow* row = rules::weaponFlagsRow(world.rules, objectVars::ruleKey(world.runtime, *held, world.rules));
    return !(row && row->noCounter);
}

// Decides whether a hero struck in the enemies' phase may hit back, and records it in
// counterPending; the blow itself is not dealt here. A locked, frozen or sleeping hero cannot
// counter. Since the states of the weapon are applied before this roll, a strike that freezes the
// hero or puts it to sleep also takes away its counter.
Status counterRoll(BattleState& battle, World& world, BattleFighter& target, BattleFighter& attacker)
{
    if (battle.phase != BattlePhase::Enemy || target.side != BattleSide::Hero || attacker.side != BattleSide::Enemy)
        return success();
    Object& hero = *target.object;
    if (varInt<"attack_locked">(hero) != 0 || target.freezeTurns != 0 || target.sleepTurns != 0) return success();
    if (!holdsCounterWeapon(world, hero)) return success();
    const VarSlot* counter = getVar<"counter_attack">(hero);
    const float perStep = counter ? counter->value.toFloat() : 0.0f;
    const float step = static_cast<float>(rules::gameConstant(world.rules, rows::GameConstant::CounterStep));
    // The chance is counted in thousandths. With a step of 50, a "counter_attack" of 2.5 gives
    // 125; the fraction left after multiplying is cut off, not rounded. A hero without the
    // variable starts from 0, which the hook may still raise.
    int32_t chance = checked::truncateLow32(perStep * step);
    if (traits::bit<"CounterChance">(hero)) {
        QM_TRY_ASSIGN(chance, heroCounterChance(battle, world, hero, *attacker.object, chance));
    }
    // Drawn only once every condition above has passed. An earlier or additional draw would shift
    // the shared generator and change all random results after it. The draw is at most 999, so a
    // chance of 999 or more always succeeds.
    const int draw = crt_rand::global.next() % 1000;
    if (chance >= draw) target.counterPending = 1;
    return success();
}

// Adds to the hero's pending strikeExperience without granting it yet. Each lost health point is
// worth 1.75, cut to a whole number: 30 lost gives 52. A kill adds its own reward on top and
// enters the kill records; attackers of other sides earn nothing.
Status experienceAndKill(BattleState& battle, World& world, BattleFighter& attacker, BattleFighter& target,
                         int32_t lost)
{
    if (attacker.side != BattleSide::Hero) return success();
    const int32_t earned = checked::truncateLow32(static_cast<float>(lost) * 1.75f);
    attacker.strikeExperience = low32(int64_t{attacker.strikeExperience} + earned);
    if (!target.removed || !target.object || !core::givesKillCredit(target)) return success();
    Object& killed = *target.object;
    const float perMille = static_cast<float>(rules::gameConstant(world.rules, rows::GameConstant::KillExpPm)) / 1000.0f;
    // The reward is a share of the victim's maximum health, not of the health this blow took. At
    // 500 per mille, a victim with a maximum of 80 gives 40 before the hook may change it.
    int32_t reward = checked::truncateLow32(perMille * static_cast<float>(objectVars::maxHpInt(killed)));
    if (traits::bit<"KillReward">(killed)) {
        QM_TRY_ASSIGN(reward, enemyKillReward(battle, world, killed, *attacker.object, reward));
    }
    attacker.strikeExperience = low32(int64_t{attacker.strikeExperience} + reward);
    const rules::RowKey key = objectVars::ruleKey(world.runtime, killed, world.rules);
    noteKill(attacker, key.className, static_cast<int32_t>(key.classicId));
    return success();
}

Status weaponStates(BattleState& battle, World& world, uint16_t targetIndex, Object* weapon, const StrikeWeapon* known)
{
    if (!weapon) return success();
    rows::WeaponClassRow looked;
    const rows::WeaponClassRow& weaponClass = currentWeaponClass(world, weapon, known, looked);
    // Done before the states, so a burn the weapon itself applies would still take hold. It also
    // works when the target resists the weapon's states, because applyState changes nothing on a
    // resisting fighter.
    if (weaponClass.kind == kNitrogenKind) battle.fighters[targetIndex].burnTurns = 0;
    // A list of effects replaces the single effect; the two are never combined. The states go on
    // in list order, which matters because some of them cancel others.
    if (!weaponClass.effects.empty()) {
        for (const uint8_t state : weaponClass.effects) QM_TRY(applyState(battle, world, targetIndex, state));
    } else if (weaponClass.effect) {
        QM_TRY(applyState(battle, world, targetIndex, *weaponClass.effect));
    }
    BattleFighter& target = battle.fighters[targetIndex];
    // Checked after the weapon's own states, so a soak applied just above counts as well. The soak
    // is cleared here because applying Burn does not clear it, and it stays cleared even if the
    // target resists the burn.
    if (target.soakTurns > 0 && weaponClass.ignitesSoaked) {
        target.soakTurns = 0;
        QM_TRY(applyState(battle, world, targetIndex, static_cast<uint8_t>(FighterState::Burn)));
    }
    return success();
}

[[gnu::cold, gnu::noinline]] void logDeathVetoed(const BattleState& battle, const Object& object)
{
    battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(object.name), battleLog::plain(": CanDie false\n")});
}

// "  <name>: -<amount> (label <label>), left <left>": built apart from the
// damage itself, which runs for every victim of every strike.
[[gnu::noinline]] void logDamage(const BattleState& battle, const Object& object, int32_t amount, std::string_view label,
                                 int32_t left)
{
    std::string line = ": -";
    line += std::to_string(amount);
    line += " (label ";
    line += label;
    line += "), left ";
    line += std::to_string(left);
    line += '\n';
    battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(object.name), battleLog::plain(line)});
}

} // namespace

void flinch(World& world, Object& object)
{
    if (object.host) object.host->hitMark = 1;
    ActorAnimation& animation = *world.services.animation;
    animation.playAnim(object, animation.findAnim(object, "hit"), false, true);
}

// Each early return marks how far a hit gets: a neutral fighter shows no number, while a harmless
// hit and a hero under godmode show the number but lose no health and gain no rage.
Status dealDamage(BattleState& battle, World& world, uint16_t index, int32_t amount, int32_t bonus)
{
    return catchOutOfMemory([&]() -> Status {
        if (index >= battle.fighters.size() || !battle.fighters[index].object) return success();
        BattleFighter& fighter = battle.fighters[index];
        Object& object = *fighter.object;
        if (fighter.side == BattleSide::Neutral) {
            if (amount > 0 && fighter.explodable) return explode(battle, world, index);
            return success();
        }
        // The label below is a view into this object, which must therefore live until the damage
        // line is logged.
        const DamageText text(amount, bonus);
        const std::string_view label = text.view();
        QM_TRY(world.services.combatTexts->show(world, object, label, kDamageText));
        if (amount <= 0) return success();
        if (world.console.godmode && fighter.side == BattleSide::Hero) return success();

        const int32_t health = objectVars::hpInt(object);
        int32_t left = 0;
        bool vetoed = false;
        // The veto is asked only when the hit would kill. With 12 health and a hit of 20, a veto
        // leaves 1 and consent leaves -8. Health is read before the hook runs, so the value stored
        // afterwards replaces whatever the hook wrote to "hp".
        if (health <= amount && traits::bit<"CanDie">(object)) {
            QM_TRY_ASSIGN(vetoed, deathVetoed(world, object, killerOf(battle, fighter)));
        }
        if (vetoed) {
            logDeathVetoed(battle, object);
            left = 1;
        } else {
            left = low32(int64_t{health} - amount);
        }
        storeKeepingKind(objectVars::hp(object), left);
        countRage(fighter, object);

        if (battle.battleLog) logDamage(battle, object, amount, label, left);

        if (left <= 0) return dies(battle, world, index);
        if (!traits::bit<"Monitor">(object)) flinch(world, object);
        return success();
    });
}

// Expects the damage to be dealt already, since it compares healthBefore with the health the
// target has now. Experience comes before the states, and the counter roll comes last.
Status strikeConsequences(BattleState& battle, World& world, const StrikeOutcome& outcome)
{
    return catchOutOfMemory([&]() -> Status {
        if (outcome.attacker >= battle.fighters.size() || outcome.target >= battle.fighters.size()) return success();
        BattleFighter& attacker = battle.fighters[outcome.attacker];
        BattleFighter& target = battle.fighters[outcome.target];
        if (!attacker.object || !target.object) return success();
        showHitEffects(world, target, attacker, outcome.weapon, outcome.known);

        // Health below 0 counts as 0, so overkill earns nothing: from 30 down to -12 is a loss of
        // 30, not 42.
        const int32_t lost = low32(int64_t{outcome.healthBefore} - std::max(objectVars::hpInt(*target.object), 0));
        if (outcome.amount > 0 && traits::bit<"OnDamageDealt">(*attacker.object)) {
            Value args[] = {target.object->asValue(), outcome.weapon ? outcome.weapon->asValue() : Value::nil(),
                            Value::ofInt(lost)};
            const CallResult result =
                world.runtime.callEvent(*attacker.object, traits::hookMethod<"Fighter.OnDamageDealt">(), args);
            if (result.error != Error::None) return result.error;
        }
        // Blood depends on the amount before armour, so a hit that the armour swallowed whole
        // still bleeds. Only the first such target is kept as struckFighter until hasStruckFighter
        // is cleared.
        if (!traits::bit<"Monitor">(*target.object) && !outcome.resisted && outcome.beforeArmour > 0) {
            QM_TRY(world.services.strikeEffects->bloodBurst(world, *target.object, *attacker.object));
            if (!battle.hasStruckFighter) {
                battle.struckFighter = outcome.target;
                battle.hasStruckFighter = 1;
            }
        }
        QM_TRY(experienceAndKill(battle, world, attacker, target, lost));
        if (!target.removed) QM_TRY(weaponStates(battle, world, outcome.target, outcome.weapon, outcome.known));
        if (outcome.amount != 0) QM_TRY(counterRoll(battle, world, battle.fighters[outcome.target], battle.fighters[outcome.attacker]));
        return success();
    });
}

// The hook runs on the victim, so the victim's kind decides its worth and the chain line carries
// its name.
Result<int32_t> enemyKillReward(BattleState& battle, World& world, Object& killed, Object& killer, int32_t amount)
{
    Value args[] = {killer.asValue(), Value::ofInt(amount)};
    return chainNumber<"Enemy.KillReward">(battle, world, killed, args, amount, "KillReward");
}

Result<int32_t> heroCounterChance(BattleState& battle, World& world, Object& hero, Object& attacker, int32_t chance)
{
    Value args[] = {attacker.asValue(), Value::ofInt(chance)};
    return chainNumber<"Hero.CounterChance">(battle, world, hero, args, chance, "CounterChance");
}

// Kinds match by classic id and by class name without regard to case. Once the records are full,
// kinds already listed still count up; only new ones are dropped.
void noteKill(BattleFighter& killer, std::string_view className, int32_t classicId)
{
    for (uint8_t i = 0; i < killer.killCount && i < kMaxKillRecords; ++i) {
        KillRecord& record = killer.kills[i];
        if (record.classicId == classicId && text::equalsIgnoreCase(record.className, className)) {
            record.count = low32(int64_t{record.count} + 1);
            return;
        }
    }
    if (killer.killCount >= kMaxKillRecords) return;
    killer.kills[killer.killCount++] = {className, classicId, 1};
}

} // namespace qm::battle
