/*
 * Runs the sweep at the start of a turn in small steps, one for each call of sweepStep. Bombs and
 * balls that are due go off first, one per call, then the fighters of the side are taken in index
 * order for tile hazards, the end of their defence and state damage. All progress is kept in
 * battle.sweep, so a call can return at any wait and the next one resumes there. When no fighter
 * is left, the sweep is cleared, the outcome is checked and, for side 0, the heroes' turn starts.
 */
#include "battle/rules/turn_sweep.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/walk_start.h"
#include "battle/rules/weapon_stance.h"
#include "combat/blast/blast_effects.h"
#include "combat/strike/fighter_damage.h"
#include "combat/strike/fighter_states.h"
#include "core/battle/battle_log.h"
#include "core/classes/archetype_objects.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <algorithm>
#include <string>

namespace qm::battle {
namespace {

using battleLog::name;
using battleLog::plain;

constexpr uint8_t kBurnEffect = 1;
constexpr uint8_t kGasEffect = 3;
constexpr uint8_t kBiteEffect = 8;

void removeObject(Object* object)
{
    // The object is only marked, not freed here. The bit is or-ed in, so other bits of deleted
    // survive.
    if (!object) return;
    if (object->host) object->host->deleted |= 1;
    object->enabled = 0;
}

void removeFighter(BattleState& battle, BattleFighter& fighter)
{
    // The entry stays in battle.fighters, because bombs, balls and the sweep refer to fighters by
    // index.
    fighter.removed = 1;
    fillFootprint(battle, fighter.tile, fighter.footprint, kNoFighter);
}

const rows::StateEffectRow* stateRow(std::span<const rows::StateEffectRow> rows, uint8_t effect)
{
    for (const rows::StateEffectRow& row : rows)
        if (row.effect == effect) return &row;
    return nullptr;
}

int32_t damageAt(const rows::StateEffectRow* row, int64_t index)
{
    // An index outside the list means no damage, not an error; fadingDamage relies on this for
    // countdowns that do not fit the row.
    if (!row || index < 0 || static_cast<uint64_t>(index) >= row->damage.size()) return 0;
    return row->damage[static_cast<size_t>(index)];
}

// The fading damage of a state: the turn's place in the row's list.
int32_t fadingDamage(const rows::StateEffectRow* row, int32_t turnsLeft)
{
    if (!row) return 0;
    // With 3 turns and damage {30, 20, 10}, 3 turns left reads entry 0 (30), 1 left reads entry 2
    // (10), and 0 left falls past the end and gives 0. A row of 0 turns reads its first entry
    // whatever the countdown.
    return damageAt(row, row->turns == 0 ? 0 : int64_t{row->turns} - turnsLeft);
}

void logLine(BattleState& battle, std::initializer_list<battleLog::Piece> pieces)
{
    battleLog::writeLine(battle.battleLog, pieces);
}

// The explosion object of a bomb: made from the first bomb-blast Device row,
// named after it with the world's next spawn number. None without a row or
// when nothing was made.
Result<Object*> makeBombBlast(BattleState& battle, World& world)
{
    const std::span<const rows::DeviceRow> devices = world.rules.current().rows<rows::DeviceRow>();
    const auto row = std::find_if(devices.begin(), devices.end(),
                                  [](const rows::DeviceRow& device) { return device.kind == rows::DeviceKind::Blast; });
    if (row == devices.end()) return static_cast<Object*>(nullptr);
    // Counted up before the name is built, so a number is not used again even when making the
    // object fails.
    ++battle.spawnCounter;
    QM_TRY_ASSIGN(const std::string_view objectName,
                  arena::concat(world.runtime.worldArena(), {row->prefix, std::to_string(battle.spawnCounter)}));
    return world::createItem(world, objectName, row->archetype, std::nullopt, std::nullopt, HostKind::Weapon);
}

Status bombGoesOff(BattleState& battle, World& world, TurnParts& parts, const TimedObject& bomb)
{
    logLine(battle, {plain("  "), name(bomb.object ? bomb.object->name : std::string_view()), plain(": blast\n")});
    // The index is checked before either branch uses it to reach into battle.fighters.
    if (!bomb.hasFighter || bomb.fighter >= battle.fighters.size()) return Error::BombWithoutFighter;
    if (bomb.killsAll) {
        // The bomb's own fighter goes first, so the loop below skips it as removed.
        removeFighter(battle, battle.fighters[bomb.fighter]);
        for (uint16_t index = 0; index < battle.fighters.size(); ++index) {
            BattleFighter& fighter = battle.fighters[index];
            if (fighter.removed || !fighter.object) continue;
            // Hit points are set to 0 and one point is then dealt, so each death passes through
            // dealDamage whatever the fighter had left.
            objectVars::setHp(*fighter.object, 0);
            QM_TRY(dealDamage(battle, world, index, 1, 0));
        }
    } else {
        QM_TRY_ASSIGN(Object* const explosion, makeBombBlast(battle, world));
        if (explosion) {
            battle.deviceStrike = 1;
            const Status struck = parts.attack(battle, world, bomb.fighter, explosion, {bomb.tile, 0, 100}, nullptr, false);
            // Cleared before the result is looked at; otherwise a failed strike would return with
            // deviceStrike still set.
            battle.deviceStrike = 0;
            QM_TRY(struck);
            removeObject(explosion);
        }
        // Unlike in the branch above, the bomb's fighter keeps its place on the grid during the
        // strike and is taken off afterwards, even when no explosion object was made.
        removeFighter(battle, battle.fighters[bomb.fighter]);
    }
    explosionAt(world, bomb.tile);
    removeObject(bomb.object);
    battle.focusTile = bomb.tile;
    battle.hasFocusTile = 1;
    battle.sweep.delay = kSweepBlastDelay;
    return success();
}

Status ballBlasts(BattleState& battle, World& world, TurnParts& parts, const QueuedStrike& ball)
{
    for (Projectile& projectile : world.effects.projectiles)
        if (projectile.id == static_cast<uint32_t>(ball.effectId)) projectile.done = true;
    // A bad attacker index only leaves the name in the log empty here; the index itself is still
    // passed on to attack.
    const Object* attacker = ball.attacker < battle.fighters.size() ? battle.fighters[ball.attacker].object : nullptr;
    logLine(battle, {plain("turn "), plain(std::to_string(battle.turn)), plain(": ball of "),
                     name(attacker ? attacker->name : std::string_view()), plain(" blasts at "),
                     plain(std::to_string(ball.aim.column)), plain(","), plain(std::to_string(ball.aim.row)),
                     plain("\n")});
    const StrikeTarget target{{ball.aim.column, ball.aim.row}, ball.aim.direction, ball.aim.percentage};
    StrikeRoll roll = ball.carried;
    QM_TRY(parts.attack(battle, world, ball.attacker, ball.weapon, target, &roll, false));
    // The roll as attack left it is handed to the balls of the same weapon still in the queue, so
    // their later strikes start from it. The ball that blasts now was already taken out by
    // stepQueues.
    for (QueuedStrike& other : battle.queuedStrikes)
        if (other.weapon == ball.weapon) other.carried = roll;
    battle.focusTile = {ball.aim.column, ball.aim.row};
    battle.hasFocusTile = 1;
    battle.sweep.delay = kSweepBlastDelay;
    return success();
}

// The entry with the highest order key among those not started; the first
// of equal keys.
template <class Entry>
Entry* nextUnstarted(std::pmr::vector<Entry>& entries)
{
    Entry* best = nullptr;
    for (Entry& entry : entries)
        if (!entry.started && (!best || entry.orderKey > best->orderKey)) best = &entry;
    return best;
}

// Works through the queues until one entry goes off (true: the tick ends).
Result<bool> stepQueues(BattleState& battle, World& world, TurnParts& parts)
{
    std::erase_if(battle.timedObjects, [](const TimedObject& timed) {
        return timed.object && timed.object->host && timed.object->host->timed.finished;
    });
    // Each pass marks one entry started or leaves the loop, and started entries are not picked
    // again, so the loop ends.
    for (;;) {
        TimedObject* timed = nextUnstarted(battle.timedObjects);
        QueuedStrike* ball = nextUnstarted(battle.queuedStrikes);
        if (!timed && !ball) {
            // With nothing left to start, later calls of sweepStep skip the queues and go on to
            // the fighters.
            battle.sweep.queuesPending = 0;
            battle.hasFocusTile = 0;
            battle.focusTile = {};
            return false;
        }
        // On equal order keys the ball goes first, since the timed object needs a strictly higher
        // one.
        if (timed && (!ball || timed->orderKey > ball->orderKey)) {
            timed->started = 1;
            if (timed->object && timed->object->host) {
                TimedState& state = timed->object->host->timed;
                --state.turnCounter;
                state.countdown = state.turnCounter;  // the timer shown over it follows
                state.ticked = 1;
                // A counter of 3 drops to 2 and the search goes on within the same call; a counter
                // of 1 drops to 0 and the bomb goes off. An object without a host has no counter
                // and goes off at once.
                if (state.turnCounter > 0) continue;
            }
            // Copied because erasing the entry makes the pointer into the vector invalid. The
            // entry leaves the queue before the blast, so a blast that fails is not tried again.
            const TimedObject bomb = *timed;
            battle.timedObjects.erase(battle.timedObjects.begin() + (timed - battle.timedObjects.data()));
            QM_TRY(bombGoesOff(battle, world, parts, bomb));
            return true;
        }
        ball->started = 1;
        // A ball with more than one turn left is passed over; its count is not lowered here.
        if (ball->turns > 1) continue;
        const QueuedStrike fired = *ball;
        battle.queuedStrikes.erase(battle.queuedStrikes.begin() + (ball - battle.queuedStrikes.data()));
        QM_TRY(ballBlasts(battle, world, parts, fired));
        return true;
    }
}

bool takesPart(const BattleFighter& fighter, uint8_t side)
{
    if (fighter.removed) return false;
    // Besides its own fighters, side 1 takes the civilians along and side 0 the neutral fighters
    // that can explode.
    if (static_cast<uint8_t>(fighter.side) == side) return true;
    if (side == 1) return fighter.side == BattleSide::Civilian;
    return side == 0 && fighter.side == BattleSide::Neutral && fighter.explodable;
}

void endDefence(World& world, BattleFighter& fighter)
{
    // Cleared before the object is looked at, so the defence ends even for a fighter without an
    // actor to animate.
    fighter.defending = 0;
    Object* object = fighter.object;
    if (!object || !object->host) return;
    object->host->actor.animationSet = kBattleStance;
    world.services.stance->updateWeaponStance(world, *object,
                                              inventory::itemInPlace(world.runtime.objects, *object, inventory::kInHand));
    // Comes last, once the battle stance and the stance for the weapon in hand are set.
    world.services.animation->pickIdle(*object);
}

// Handles one fighter; true when it took damage (the sweep pauses).
Result<bool> sweepFighter(BattleState& battle, World& world, uint16_t index)
{
    battle.fighters[index].entered = 1;
    QM_TRY(applyTileHazards(battle, world, index));
    // Taken only after the hazards have run, so the defence and the state damage below go by what
    // they left behind.
    BattleFighter& fighter = battle.fighters[index];
    if (fighter.defending) endDefence(world, fighter);
    const StateDamage damage = stateDamage(world, fighter);
    bool dealt = false;
    for (const int32_t amount : {damage.burning, damage.gas, damage.bite}) {
        // Looked up again for each amount, because the damage before it may have removed the
        // fighter; burning that kills leaves no gas or bite damage to deal.
        if (amount <= 0 || battle.fighters[index].removed) continue;
        const Object* object = battle.fighters[index].object;
        logLine(battle, {plain("turn "), plain(std::to_string(battle.turn)), plain(": "),
                         name(object ? object->name : std::string_view()), plain(" burning/poisoned: "),
                         plain(std::to_string(amount)), plain("\n")});
        QM_TRY(dealDamage(battle, world, index, amount, 0));
        dealt = true;
    }
    return dealt;
}

} // namespace

StateDamage stateDamage(World& world, const BattleFighter& fighter)
{
    const std::span<const rows::StateEffectRow> rows = world.rules.current().rows<rows::StateEffectRow>();
    const rows::StateEffectRow* bite = stateRow(rows, kBiteEffect);
    // The bite does not fade: it reads the entry at the row's own turn count, so a row of 3 turns
    // uses damage[3], the fourth entry.
    return {.burning = fadingDamage(stateRow(rows, kBurnEffect), fighter.burnTurns),
            .gas = fadingDamage(stateRow(rows, kGasEffect), fighter.gasTurns),
            .bite = fighter.bitten && bite ? damageAt(bite, bite->turns) : 0};
}

Status sweepStep(BattleState& battle, World& world, TurnParts& parts)
{
    BattleSweep& sweep = battle.sweep;
    if (sweep.delay > 0) {
        --sweep.delay;
        return success();
    }
    if (sweep.queuesPending) {
        QM_TRY_ASSIGN(const bool wentOff, stepQueues(battle, world, parts));
        // The blast has set sweep.delay, so the next calls count that down before the queues are
        // looked at again.
        if (wentOff) return success();
    }
    if (sweep.pause > 0) {
        --sweep.pause;
        return success();
    }
    // Checked again before each batch of fighters, so no new damage is dealt while a fighter is
    // still in motion.
    if (!std::all_of(battle.fighters.begin(), battle.fighters.end(), [](const BattleFighter& fighter) {
            return atRest(fighter);
        }))
        return success();
    while (sweep.nextFighter < battle.fighters.size()) {
        // Moved on before the fighter is handled, so after a damage pause the sweep resumes with
        // the next one and does not hurt the same fighter twice.
        const auto index = static_cast<uint16_t>(sweep.nextFighter++);
        if (!takesPart(battle.fighters[index], sweep.side)) continue;
        QM_TRY_ASSIGN(const bool dealt, sweepFighter(battle, world, index));
        if (dealt) {
            sweep.pause = kSweepDamagePause;
            return success();
        }
    }
    // The side has to be saved, since the reset on the next line wipes it and it decides below
    // whether the heroes' turn starts.
    const uint8_t side = sweep.side;
    sweep = {};
    QM_TRY_ASSIGN(const bool ended, checkOutcome(battle, world));
    if (ended || side == 1) return success();
    return startHeroTurn(battle, world);
}

} // namespace qm::battle
