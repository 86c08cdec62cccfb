/*
 * Hands a battle's turn back and forth between the heroes and the enemies, and decides when it is
 * over. endHeroTurn closes the heroes' side and opens the enemies' one; endEnemyTurn closes that,
 * raises the turn number and sets up either the arrival of newcomers or the sweep for the heroes'
 * side, and startHeroTurn opens it. Between these steps script hooks run on fighters, level and
 * game object, and a hook's error ends the step where it stands, except while aim tiles are being
 * asked about. The shared state is the BattleState: phase, turn, sweep and the counters of its
 * fighters, which later steps expect to be already lowered or reset.
 */
#include "battle/rules/turn_cycle.h"

#include "battle/rules/battle_grid.h"
#include "core/battle/battle_log.h"
#include "core/battle/battle_grid.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/role_sync.h"
#include "core/world/world.h"
#include "level/actors/party_placement.h"
#include "level/scenes/dialogs.h"
#include "core/battle/battle_queries.h"
#include "core/grid/aim_tiles.h"
#include "core/grid/attack_zone.h"
#include "core/grid/walk_field.h"
#include "platform/text.h"
#include "rules/lookups/weapon_class.h"
#include "rules/lookups/game_constants.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace qm::battle {
namespace {

constexpr int32_t kEnemySweepDelay = 80;

// Hooks get the side as a word; any number but 0 reads as "enemy".
Value sideWord(uint8_t side) { return Value::ofString(side == 0 ? "hero" : "enemy"); }

// For hooks whose answer does not matter: only an error is passed on.
Status raise(World& world, Object& object, const TraitMethod& method, std::span<Value> args)
{
    const CallResult result = world.runtime.callEvent(object, method, args);
    if (result.error != Error::None) return result.error;
    return success();
}

// Game.OnTurnStart / OnTurnEnd on the level object, then the game object.
template <HookName Name>
Status raiseOnLevelAndGame(World& world, uint8_t side, int32_t turn)
{
    for (Object* object : {world.currentLevel, world.gameObject}) {
        if (!object) continue;
        // Built anew for each object, since the call takes a span it could write to.
        Value args[] = {sideWord(side), Value::ofInt(turn)};
        QM_TRY(raise(world, *object, traits::hookMethod<Name>(), args));
    }
    return success();
}

// Sleeping and frozen fighters still take part; only neutral and removed ones get no turn hooks.
bool takesPart(const BattleFighter& fighter) { return fighter.side != BattleSide::Neutral && !fighter.removed; }

// Civilians count down their states together with side 1, the enemies.
bool sideMatches(const BattleFighter& fighter, uint8_t side)
{
    if (side == 1 && fighter.side == BattleSide::Civilian) return true;
    return static_cast<uint8_t>(fighter.side) == side;
}

void logFighter(BattleState& battle, const BattleFighter& fighter, std::string_view tail)
{
    battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(nameOf(fighter)),
                                            battleLog::plain(tail), battleLog::plain("\n")});
}

bool varTrue(const VarSlot* slot) { return slot != nullptr && slot->value.toInt() != 0; }

// The rule value lose_on_hero_death: true while it is absent or non-zero.
bool loseOnHeroDeath(const World& world)
{
    return rules::gameConstant(world.rules, rows::GameConstant::LoseOnHeroDeath) != 0;
}

// A float variable keeps the float; an int variable takes it as an int.
void storeNumber(VarSlot* slot, int32_t number)
{
    // Goes by the type of the value now in the slot, whereas storeZero goes by the slot's declared
    // kind and leaves kinds other than float and int alone.
    if (!slot) return;
    if (slot->value.isFloat()) slot->value = Value::ofFloat(static_cast<float>(number));
    else slot->value = Value::ofInt(number);
}

void storeZero(VarSlot* slot)
{
    if (!slot) return;
    if (slot->kind == TypeKind::Float) slot->value = Value::ofFloat(0.0f);
    else if (slot->kind == TypeKind::Int) slot->value = Value::ofInt(0);
}

bool isWeaponObject(const Object* object) { return object && object->host && object->host->kind == HostKind::Weapon; }

// Walks all objects of the runtime, so weapons that lie in a backpack or belong to the enemies
// recharge too. endHeroTurn calls it, which makes it one step per round.
void countDownRecharges(World& world)
{
    for (Object* object : world.runtime.objects)
        if (isWeaponObject(object) && object->host->rechargeTurns > 0) --object->host->rechargeTurns;
}

// "turn <turn>: <weapon> recharging <turns>" for every weapon still recharging.
void logRecharging(const BattleState& battle, const World& world)
{
    if (!battle.battleLog) return;
    for (const Object* object : world.runtime.objects) {
        if (!isWeaponObject(object) || object->host->rechargeTurns <= 0) continue;
        const std::string turn = std::to_string(battle.turn);
        const std::string left = std::to_string(object->host->rechargeTurns);
        battleLog::writeLine(battle.battleLog, {battleLog::plain("turn "), battleLog::plain(turn), battleLog::plain(": "),
                                                battleLog::name(object->name), battleLog::plain(" recharging "),
                                                battleLog::plain(left), battleLog::plain("\n")});
    }
}

// Whether a world point stands over a cell that still holds gas: off the
// grid (or with the grid not placed) it does not.
bool overGas(const BattleState& battle, const World& world, std::array<float, 3> point)
{
    // Turns the offset from the grid's origin back by the grid's rotation, then divides by the
    // cell size. The "centre" acts as the corner of cell (0, 0): without rotation, with centerX
    // 100 and xSize 50, a point at x 170 lies in column 1.
    if (!world.geometry.grid) return false;
    const LevelGrid& grid = *world.geometry.grid;
    const float dx = point[0] - grid.centerX;
    const float dy = point[1] - grid.centerY;
    const float cs = std::cos(grid.rotation);
    const float sn = std::sin(grid.rotation);
    // Rounding down rather than toward zero makes -0.2 into -1, which is refused, instead of into
    // column 0.
    const double across = std::floor((dx * cs + dy * sn) / grid.xSize);
    const double down = std::floor((dy * cs - dx * sn) / grid.ySize);
    // The range has to be tested on the doubles, because casting a NaN, an infinity or a negative
    // value to size_t is undefined.
    if (!std::isfinite(across) || !std::isfinite(down) || across < 0.0 || down < 0.0 ||
        across >= static_cast<double>(battle.columns) || down >= static_cast<double>(battle.rows))
        return false;
    const size_t cell = static_cast<size_t>(down) * battle.columns + static_cast<size_t>(across);
    return cell < battle.gasMap.size() && battle.gasMap[cell] > 0;
}

// Starts the first dialog row that fits the level's "mode" and "turn"; later matches are ignored.
// A row without a dialog file uses the dialog's name for it.
Status startMidDialog(World& world)
{
    if (!world.currentLevel) return success();
    const int32_t mode = varInt<"mode">(*world.currentLevel);
    const int32_t turn = varInt<"turn">(*world.currentLevel);
    for (const rows::MidDialogRow& row : world.rules.current().rows<rows::MidDialogRow>()) {
        if (row.mode != mode || row.turn != turn) continue;
        return level::dialogs::start(world, row.dialog, row.dialogFile.empty() ? row.dialog : row.dialogFile);
    }
    return success();
}

} // namespace

// A value outside the enum also reads "appear".
std::string_view phaseName(BattlePhase phase)
{
    switch (phase) {
        case BattlePhase::Appear: return "appear";
        case BattlePhase::Player: return "player";
        case BattlePhase::Enemy: return "enemy";
        case BattlePhase::Counter: return "counter";
        case BattlePhase::Won: return "won";
        case BattlePhase::Lost: return "lost";
    }
    return "appear";
}

// Asks the fighters of both sides, not just those of the side whose turn ends; the argument tells
// them which it is. The loop goes by index and reads the size afresh, so that it stays valid
// should a hook add fighters.
Status endSideTurn(BattleState& battle, World& world, uint8_t side)
{
    for (size_t index = 0; index < battle.fighters.size(); ++index) {
        const BattleFighter& fighter = battle.fighters[index];
        if (!takesPart(fighter) || !fighter.object || !traits::bit<"OnTurnEnd">(*fighter.object)) continue;
        Value args[] = {sideWord(side), Value::ofInt(battle.turn)};
        QM_TRY(raise(world, *fighter.object, traits::hookMethod<"Fighter.OnTurnEnd">(), args));
    }
    return success();
}

// Runs in three passes over the whole list: all OnTurnStart hooks, then CanWalk, then WalkRange.
// What any start hook changes is thus in place before the first fighter is asked about walking.
Status startSideTurn(BattleState& battle, World& world, uint8_t side)
{
    for (size_t index = 0; index < battle.fighters.size(); ++index) {
        const BattleFighter& fighter = battle.fighters[index];
        if (!takesPart(fighter) || !fighter.object || !traits::bit<"OnTurnStart">(*fighter.object)) continue;
        Value args[] = {sideWord(side), Value::ofInt(battle.turn)};
        QM_TRY(raise(world, *fighter.object, traits::hookMethod<"Fighter.OnTurnStart">(), args));
    }
    for (size_t index = 0; index < battle.fighters.size(); ++index) {
        BattleFighter& fighter = battle.fighters[index];
        if (!fighter.object || !traits::bit<"CanWalk">(*fighter.object)) continue;
        const CallResult answer =
            world.runtime.callEvent(*fighter.object, traits::hookMethod<"Fighter.CanWalk">(), {});
        if (answer.error != Error::None) return answer.error;
        // Silence allows the walk; only a given answer that is not truthy vetoes it.
        fighter.walkVetoed = answer.answered && !answer.value.truthy() ? 1 : 0;
        if (fighter.walkVetoed) logFighter(battle, fighter, ": CanWalk false");
    }
    for (size_t index = 0; index < battle.fighters.size(); ++index) {
        BattleFighter& fighter = battle.fighters[index];
        // Cleared before the trait is tested, so a fighter that has lost its WalkRange hook does
        // not keep last turn's override.
        fighter.walkRangeOverride = 0;
        fighter.hasWalkRangeOverride = 0;
        if (!fighter.object || !traits::bit<"WalkRange">(*fighter.object)) continue;
        const int32_t range = varInt<"walk_range">(*fighter.object);
        Value args[] = {Value::ofInt(range)};
        const CallResult answer =
            world.runtime.callEvent(*fighter.object, traits::hookMethod<"Fighter.WalkRange">(), args);
        if (answer.error != Error::None) return answer.error;
        if (!answer.answered) continue;
        const int32_t changed = answer.value.toInt();
        // Only a different number is stored: with a range of 5, the answer 5 leaves no override
        // and 7 sets one. The separate flag lets 0 be an override as well.
        if (changed == range) continue;
        battleLog::write(battle.battleLog, {"WalkRange", nameOf(fighter), range, changed});
        fighter.walkRangeOverride = changed;
        fighter.hasWalkRangeOverride = 1;
    }
    return success();
}

// Gives the fighters of both sides a fresh walk and action at the start of either side's turn. It
// has to follow startSideTurn, whose hooks settle the walk vetoes and range overrides.
void resetForTurn(BattleState& battle, World& world)
{
    for (BattleFighter& fighter : battle.fighters) {
        fighter.walkSpent = 0.0f;
        fighter.acted = 0;
        if (fighter.side == BattleSide::Hero) fighter.secondTurn = 0;
        const bool locked = fighter.object && varTrue(getVar<"attack_locked">(*fighter.object));
        // Taking the action away needs both: the fighter cannot walk, and it is locked, asleep or
        // frozen. One that cannot walk for another reason may still act.
        if (core::canWalk(fighter) || !(locked || fighter.sleepTurns > 0 || fighter.freezeTurns > 0)) continue;
        // Spent means nothing left to walk, a hero's walk bonus included.
        fighter.walkSpent = static_cast<float>(walkRange(fighter)) + static_cast<float>(walkBonus(world, fighter));
        fighter.acted = 1;
    }
}

// Called as a side's turn ends, for that side only, so a freeze of 2 runs out at the second such
// end. No counter goes below 0.
void countDownStates(BattleState& battle, World& world, uint8_t side)
{
    for (BattleFighter& fighter : battle.fighters) {
        if (fighter.removed || !sideMatches(fighter, side)) continue;
        fighter.soakTurns = std::max(fighter.soakTurns - 1, 0);
        if (fighter.sleepTurns > 0) {
            --fighter.sleepTurns;
            // Waking happens only on the step from 1 to 0, so it is logged once. A fighter that is
            // defending keeps its stance.
            if (fighter.sleepTurns == 0) {
                logFighter(battle, fighter, ": woke up");
                if (!fighter.defending && fighter.object && world.services.stance)
                    world.services.stance->updateWeaponStance(world, *fighter.object, fighter.weapon);
            }
        }
        fighter.sleepTurns = std::max(fighter.sleepTurns, 0);
        fighter.freezeTurns = std::max(fighter.freezeTurns - 1, 0);
        fighter.gasTurns = std::max(fighter.gasTurns - 1, 0);
        fighter.burnTurns = std::max(fighter.burnTurns - 1, 0);
    }
}

Status endHeroTurn(BattleState& battle, World& world)
{
    const bool idle = battle.action.kind == BattleActionKind::None;
    switch (battle.phase) {
        // Too early to end anything: the wish is remembered and startHeroTurn carries it out.
        case BattlePhase::Appear: battle.endTurnAtStart = 1; return success();
        // The heroes' counter phase just falls back into the enemies' turn, with no hooks and no
        // countdown. The refresh then clears the walk and aim tiles, as the phase is Enemy.
        case BattlePhase::Counter:
            if (!idle) return success();
            battle.phase = BattlePhase::Enemy;
            return refreshSelectedRanges(battle, world);
        case BattlePhase::Player:
            if (!idle) return success();
            break;
        default: return success();
    }
    // Lowered before the end hooks, which therefore see the counters as they will be afterwards.
    // Rage is the exception: it is lowered after them.
    countDownStates(battle, world, 0);
    QM_TRY(endSideTurn(battle, world, 0));
    QM_TRY(raiseOnLevelAndGame<"Game.OnTurnEnd">(world, 0, battle.turn));
    for (BattleFighter& fighter : battle.fighters)
        if (fighter.side == BattleSide::Hero && fighter.rageTurns > 0) --fighter.rageTurns;
    countDownRecharges(world);
    // Second half of a departure that endEnemyTurn began by freeing the fighter's cells. The break
    // lets one fighter go per round, the first in the list with the trait.
    if (battle.leavesPending) {
        battle.leavesPending = 0;
        for (BattleFighter& fighter : battle.fighters) {
            if (fighter.removed || !fighter.object || !traits::bit<"Leaves">(*fighter.object)) continue;
            fighter.removed = 1;
            // Sets the lowest bit and keeps the others.
            if (fighter.object->host) fighter.object->host->deleted |= 1;
            fighter.object->enabled = 0;
            logFighter(battle, fighter, " removed");
            break;
        }
    }
    battle.sweep = {.side = 1, .nextFighter = 0, .pause = 0, .delay = kEnemySweepDelay, .queuesPending = 1,
                    .running = 1};
    // Clearing the marks lets timed objects and queued strikes start again in the coming sweep.
    for (TimedObject& timed : battle.timedObjects) timed.started = 0;
    for (QueuedStrike& strike : battle.queuedStrikes) {
        strike.started = 0;
        // Stops at 1: a strike of 3 turns goes 3, 2, 1 and then stays there.
        if (strike.turns > 1) --strike.turns;
    }
    // Comes after the removal above, so the decoy of a fighter that has just left goes in the same
    // turn. Decoys not yet spawned stay.
    std::erase_if(battle.decoys, [&](const Decoy& decoy) {
        return decoy.spawned && decoy.fighter < battle.fighters.size() && battle.fighters[decoy.fighter].removed;
    });
    // Orders by row, then by column: (5, 1) comes before (0, 2).
    std::stable_sort(battle.decoys.begin(), battle.decoys.end(), [](const Decoy& a, const Decoy& b) {
        return a.tile[1] != b.tile[1] ? a.tile[1] < b.tile[1] : a.tile[0] < b.tile[0];
    });
    // The phase changes before the start hooks run, so they already find the enemies' turn.
    battle.phase = BattlePhase::Enemy;
    battle.enemyTurn.position = 0;
    battle.enemySideActive = 1;
    QM_TRY(startSideTurn(battle, world, 1));
    resetForTurn(battle, world);
    // The heroes' walk and aim tiles no longer hold once the enemies move.
    std::fill(battle.walkField.begin(), battle.walkField.end(), -1.0f);
    battle.aimTiles.clear();
    return raiseOnLevelAndGame<"Game.OnTurnStart">(world, 1, battle.turn);
}

Status startHeroTurn(BattleState& battle, World& world)
{
    battle.phase = BattlePhase::Player;
    battle.enemySideActive = 0;
    QM_TRY(startSideTurn(battle, world, 0));
    resetForTurn(battle, world);
    // The level's "turn" is written only after the fighters' start hooks, which get the new number
    // as an argument, and before the level's and the game's own.
    if (world.currentLevel) storeNumber(getVar<"turn">(*world.currentLevel), battle.turn);
    const auto selectable = [&](uint16_t index) {
        const BattleFighter& fighter = battle.fighters[index];
        return fighter.side == BattleSide::Hero && !fighter.removed && fighter.object &&
               objectVars::outsideParty(*fighter.object) == 0;
    };
    // A selection that can still be used is kept. Otherwise the first usable hero is taken unless
    // a later one bears the remembered name: with A, B and C usable and C remembered, A is set, B
    // skipped and C wins.
    if (!(battle.hasSelected && battle.selected < battle.fighters.size() && selectable(battle.selected))) {
        battle.hasSelected = 0;
        for (uint16_t index = 0; index < battle.fighters.size(); ++index) {
            if (!selectable(index)) continue;
            const bool remembered = text::equalsIgnoreCase(battle.fighters[index].object->name, world.selectedHero);
            if (battle.hasSelected && !remembered) continue;
            battle.selected = index;
            battle.hasSelected = 1;
            if (remembered) break;
        }
    }
    if (battle.hasSelected) world.selectedHero = battle.fighters[battle.selected].object->name;
    // Needs the reset and the selection above: it measures what the selected hero has left to
    // walk.
    QM_TRY(refreshSelectedRanges(battle, world));
    if (battle.hasSelected) level::selectFighter(world, battle.selected, true);
    QM_TRY(raiseOnLevelAndGame<"Game.OnTurnStart">(world, 0, battle.turn));
    // Honours a wish to end the turn made during Appear. It comes last so that the start hooks
    // have all run before the end hooks, and the flag is cleared first so that it counts once.
    if (battle.endTurnAtStart) {
        battle.endTurnAtStart = 0;
        return endHeroTurn(battle, world);
    }
    return success();
}

// Closes the enemies' side and with it the round. Hooks and the mid-battle dialog come before the
// turn number rises, so they still belong to the turn that is ending.
Status endEnemyTurn(BattleState& battle, World& world, TurnParts& parts)
{
    countDownStates(battle, world, 1);
    QM_TRY(endSideTurn(battle, world, 1));
    QM_TRY(raiseOnLevelAndGame<"Game.OnTurnEnd">(world, 1, battle.turn));
    if (Object* level = world.currentLevel) {
        QM_TRY(callIfExistsC<"CombatEnemiesAppear">(world.runtime, *level));
        QM_TRY(raise(world, *level, traits::hookMethod<"Battle.OnEnemiesAppear">(), {}));
        if (traits::bit<"OnEnemyTurnOver">(*level)) {
            Value args[] = {Value::ofInt(battle.turn)};
            QM_TRY(raise(world, *level, traits::hookMethod<"Battle.OnEnemyTurnOver">(), args));
        }
    }
    QM_TRY(startMidDialog(world));
    ++battle.turn;
    logRecharging(battle, world);
    // Fire and gas fade by one per round; the test keeps an empty cell from wrapping from 0 to
    // 255.
    for (uint8_t& cell : battle.fireMap)
        if (cell > 0) --cell;
    for (uint8_t& cell : battle.gasMap)
        if (cell > 0) --cell;
    // First half of a departure: the cells are free for the heroes' coming turn, while the fighter
    // stays in the list until endHeroTurn removes it.
    for (BattleFighter& fighter : battle.fighters) {
        if (fighter.removed || !fighter.object || !traits::bit<"Leaves">(*fighter.object)) continue;
        fillFootprint(battle, fighter.tile, fighter.footprint, kNoFighter);
        battle.leavesPending = 1;
        logFighter(battle, fighter, " leaves the grid");
        break;
    }
    // Must follow the countdown of the gas map, so that a cell whose gas has just reached 0 counts
    // as clear.
    world.services.lingering->renew(world, [&](std::array<float, 3> point) { return !overGas(battle, world, point); });
    // Newcomers turn the phase to Appear, and the sweep for the heroes' side is then not set up
    // here.
    QM_TRY_ASSIGN(const uint32_t added, parts.scanFighters(battle, world));
    if (added > 0) {
        battle.phase = BattlePhase::Appear;
        // Once the battle has begun, or on the staging screen, the
        // newcomers' states last as those of the enemies' turn.
        if (battle.appearHooksRaised || battle.staging[1]) battle.enemySideActive = 1;
        return success();
    }
    // Unlike the enemies' sweep, this one starts without a delay and with no queues pending.
    battle.sweep = {.side = 0, .nextFighter = 0, .pause = 0, .delay = 0, .queuesPending = 0, .running = 1};
    return success();
}

// Closes a battle whose phase is already Won or Lost. Roles are synced before the OnBattleEnd
// hooks, which can then rely on them. Gives true unless something fails.
Result<bool> finish(BattleState& battle, World& world)
{
    const bool won = battle.phase == BattlePhase::Won;
    if (won) {
        // Only a win lifts the movement and attack locks, and only on actors that have a
        // "walk_range" variable.
        for (Object* actor : world.actors) {
            if (!actor || !getVar<"walk_range">(*actor)) continue;
            storeZero(getVar<"move_locked">(*actor));
            storeZero(getVar<"attack_locked">(*actor));
        }
    }
    QM_TRY(world::syncRoles(world, &battle));
    for (Object* object : {world.currentLevel, world.gameObject}) {
        if (!object) continue;
        Value args[] = {Value::ofBool(won)};
        QM_TRY(raise(world, *object, traits::hookMethod<"Game.OnBattleEnd">(), args));
    }
    return true;
}

// Asks three sources in order of rank: an outcome already declared, the level's Outcome hook, and
// last the count of who is still standing. True means the battle has ended and finish() has run.
Result<bool> checkOutcome(BattleState& battle, World& world)
{
    if (battle.declaredOutcome.declared) {
        battle.phase = battle.declaredOutcome.won ? BattlePhase::Won : BattlePhase::Lost;
        battleLog::writeLine(battle.battleLog, {battleLog::plain("Declared: "), battleLog::plain(phaseName(battle.phase)),
                                                battleLog::plain("\n")});
        return finish(battle, world);
    }
    if (Object* level = world.currentLevel; level && traits::bit<"Outcome">(*level)) {
        const CallResult answer = world.runtime.callEvent(*level, traits::hookMethod<"Battle.Outcome">(), {});
        if (answer.error != Error::None) return answer.error;
        if (answer.answered) {
            const std::string_view said = answer.value.isString() ? answer.value.asString() : std::string_view();
            if (answer.value.isString() && (said == "won" || said == "lost")) {
                battle.phase = said == "won" ? BattlePhase::Won : BattlePhase::Lost;
                battleLog::writeLine(battle.battleLog,
                                     {battleLog::plain("  Outcome: "), battleLog::name(said), battleLog::plain("\n")});
                return finish(battle, world);
            }
            // Any answer but "won", "lost" or nil keeps the battle going and skips the count; nil,
            // like no answer, leaves the decision to it.
            if (!answer.value.isNil()) return false;
        }
    }
    // Each count only matters as none or some; the scan stops once all three
    // are known, so a battle in full swing reads one hero's "outside_party".
    bool livingEnemy = false, livingPartyHero = false, deadHero = false;
    for (const BattleFighter& fighter : battle.fighters) {
        if (fighter.side == BattleSide::Enemy && !fighter.removed) livingEnemy = true;
        if (fighter.side == BattleSide::Hero) {
            if (fighter.removed) deadHero = true;
            else if (!livingPartyHero && fighter.object && objectVars::outsideParty(*fighter.object) == 0)
                livingPartyHero = true;
        }
        if (livingEnemy && livingPartyHero && deadHero) break;
    }
    // The rule value is looked up only when a hero is dead and that death is not ignored.
    const bool heroDeathLoses = deadHero && !battle.heroDeathIgnored && loseOnHeroDeath(world);
    // Defeat is tested first: if the last hero and the last enemy fall together, the battle is
    // lost. Heroes outside the party do not keep it alive.
    if (!livingPartyHero || heroDeathLoses) battle.phase = BattlePhase::Lost;
    else if (!livingEnemy) battle.phase = BattlePhase::Won;
    // Reads the phase itself, so one that was already Won or Lost on entry also finishes the
    // battle.
    if (battle.phase != BattlePhase::Won && battle.phase != BattlePhase::Lost) return false;
    return finish(battle, world);
}

Status refreshSelectedRanges(BattleState& battle, World& world)
{
    // Cleared before any test, so that each early return below leaves no outdated tiles behind.
    std::fill(battle.walkField.begin(), battle.walkField.end(), -1.0f);
    battle.aimTiles.clear();
    if (battle.phase != BattlePhase::Player && battle.phase != BattlePhase::Counter) return success();
    if (!battle.hasSelected || battle.selected >= battle.fighters.size()) return success();
    BattleFighter& fighter = battle.fighters[battle.selected];
    if (fighter.removed || fighter.freezeTurns > 0 || fighter.sleepTurns > 0) return success();
    // In the Counter phase the hero can aim but not walk, so the field stays at -1.
    if (battle.phase == BattlePhase::Player && !(fighter.object && traits::bit<"Immobile">(*fighter.object))) {
        const size_t cells = size_t{battle.columns} * battle.rows;
        // Resizing may allocate; a failure comes back as an error instead of an exception.
        QM_TRY(catchOutOfMemory([&]() -> Status {
            battle.walkField.resize(cells, -1.0f);
            return success();
        }));
        core::walkField(core::gridView(battle), battle.walkField, fighter.tile, fighter.footprint, battle.selected,
                        walkLeft(world, fighter), core::kHeroDiagonalCost);
    }
    // After its action a fighter still sees where it can walk but has no aim tiles.
    if (fighter.acted) return success();
    // Heroes have their weapon picked anew at every refresh; a selected fighter of another side
    // keeps its own while there is ammunition for it.
    const bool keep = fighter.side != BattleSide::Hero && fighter.weapon != nullptr &&
                      inventory::hasAmmunition(inventory::AmmunitionRule::AimFields, world.runtime.objects,
                                               *fighter.weapon, {});
    if (!keep) fighter.weapon = pickWeapon(world, fighter);
    Object* weapon = fighter.weapon;
    const rows::PatternRow* zone = weapon ? core::attackZoneRow(world.rules, *weapon) : nullptr;
    if (!zone) return success();
    rows::WeaponClassRow weaponClass;
    rules::weaponClass(world.rules, weaponClass, static_cast<uint32_t>(core::attackZoneNumber(world.rules, *weapon)));
    core::AimQuery query;
    query.from = fighter.tile;
    query.mover = battle.selected;
    query.weaponKind = weaponClass.kind;
    std::array<core::AimTile, core::kAimTileCapacity> found;
    const uint32_t count = core::aimTiles(core::gridView(battle), *zone, query, found);
    // Room for all tiles is reserved here, so the push_back calls below, at most count of them, do
    // not allocate.
    QM_TRY(catchOutOfMemory([&]() -> Status {
        battle.aimTiles.reserve(count);
        return success();
    }));
    // A weapon without the trait is not asked and keeps all its tiles. Otherwise the hook is
    // called once per tile, and silence keeps the tile.
    const bool asks = traits::bit<"CanAim">(*weapon);
    for (uint32_t index = 0; index < count; ++index) {
        const core::AimTile& tile = found[index];
        if (asks && fighter.object) {
            QM_TRY_ASSIGN(const Value at, core::tileValue(world, {tile.x, tile.y}));
            Value args[] = {fighter.object->asValue(), at};
            const CallResult answer = world.runtime.callEvent(*weapon, traits::hookMethod<"Weapon.CanAim">(), args);
            // A failed call keeps the tile.
            if (answer.error == Error::None && answer.answered && !answer.value.truthy()) continue;
            if (answer.error == Error::None && answer.answered && answer.value.isNil()) continue;
        }
        battle.aimTiles.push_back({tile.x, tile.y, tile.zone, tile.percentage});
    }
    return success();
}

} // namespace qm::battle
