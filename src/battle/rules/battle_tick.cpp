/*
 * Moves a battle forward by one step per call and, once nothing is in motion, decides who moves
 * next. Each tick first steps the text effects, the transformation countdowns and the level's tick
 * hook, then hands the rest to a running sweep or to the handler of the current phase. In the
 * Player, Enemy and Counter phases battle.action is the shared state: while it names an action
 * that action is stepped, and once it is None handOver checks the outcome and starts the next move
 * in the same call. Work lasting several ticks lives in counters and flags of BattleState, so
 * helpers return early and pick up again on the next tick.
 */
#include "battle/rules/battle_tick.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/walk_start.h"
#include "combat/strike/fighter_states.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/actors/actor_anim.h"
#include "level/scenes/dialogs.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <cmath>

namespace qm::battle {
namespace {

// The first row whose mode equals the level's "mode" wins; null without a level or a match, which
// stepTransformation accepts.
const rows::TransformRow* transformRow(World& world)
{
    if (!world.currentLevel) return nullptr;
    const int32_t mode = varInt<"mode">(*world.currentLevel);
    for (const rows::TransformRow& row : world.rules.current().rows<rows::TransformRow>())
        if (row.mode == mode) return &row;
    return nullptr;
}

// Runs two countdowns in sequence: the first morphs the row's object and loads the second, which
// starts the dialog. Without a row both still run down, with no effect.
Status stepTransformation(BattleState& battle, World& world, TurnParts& parts)
{
    if ((battle.transformCountdown <= 0 && battle.dialogCountdown <= 0) || !world.currentLevel) return success();
    const rows::TransformRow* row = transformRow(world);
    // The > 0 test keeps the counter from passing zero, so the morph happens only on the tick that
    // goes from 1 to 0.
    if (battle.transformCountdown > 0 && --battle.transformCountdown == 0 && row) {
        battle.dialogCountdown = row->dialogDelay;
        if (Object* object = world.runtime.findObject(row->who)) QM_TRY(parts.morphObject(world, *object, *row));
    }
    // This check follows the morph in the same call, so a fresh delay loses its first tick at
    // once: a dialogDelay of 3 is 2 after the morph tick and the dialog starts two ticks later, a
    // delay of 1 starts it immediately, and 0 starts none.
    if (battle.dialogCountdown > 0 && --battle.dialogCountdown == 0 && row && !row->dialog.empty())
        QM_TRY(level::dialogs::start(world, row->dialog, row->dialogFile.empty() ? row->dialog : row->dialogFile));
    return success();
}

void queueEndMusic(BattleState& battle, World& world)
{
    // The comparison is for equality, so the tune is requested on the 90th tick after the end and
    // the ticks counting past it return here.
    if (++battle.endTicks != kEndMusicTicks) return;
    const rows::ExeMusicRow& music = world.rules.style().music;
    std::string_view name = battle.phase == BattlePhase::Won ? music.victory : music.gameOver;
    if (name.empty()) name = battle.phase == BattlePhase::Won ? "victory" : "gameover";
    // A failed request loses the tune, not the battle.
    (void)catchOutOfMemory([&]() -> Status {
        world.sound.music.push_back({name, 1});
        return success();
    });
}

// A fighter that has an animation named "appearEnd" (ASCII case ignored)
// plays it once it stands.
Status queueAppearEnd(World& world, const BattleFighter& fighter)
{
    constexpr std::string_view kAppearEnd = "appearEnd";
    if (!fighter.object || !fighter.object->host || fighter.object->host->kind != HostKind::Actor) return success();
    ActorState& state = fighter.object->host->actor;
    const auto named = [&](const AnimEntry& slot) { return text::equalsIgnoreCase(slot.name, kAppearEnd); };
    if (!std::ranges::any_of(state.look.anims.span(), named)) return success();
    ActorAction action;
    action.kind = ActionKind::Play;
    action.text = kAppearEnd;
    return catchOutOfMemory([&]() -> Status { return state.actions.push(world.runtime.worldArena(), action); });
}

// Each call carries out one stage: wait for the fighter set down last, set down the next lifted
// one, start a parked dialog, wait for it, then raise the hooks and start the sweep.
Status appearStep(BattleState& battle, World& world)
{
    // Holds back everything below until the fighter sent off by an earlier call is at rest, so
    // fighters come in one after another. A walkingFighter outside the list just clears the flags.
    if (battle.snapPending) {
        if (battle.walkingFighter < battle.fighters.size()) {
            const BattleFighter& walker = battle.fighters[battle.walkingFighter];
            if (!atRest(walker)) return success();
            placeObject(world, walker);
        }
        battle.snapPending = 0;
        battle.walkingRecorded = 0;
    }
    for (uint16_t index = 0; index < battle.fighters.size(); ++index) {
        BattleFighter& fighter = battle.fighters[index];
        if (!fighter.lifted) continue;
        QM_TRY(slideFighter(world, fighter, fighter.setDownTile));
        if (fighter.object) {
            // The heading is taken from the old tile to the new one, so it must be worked out
            // before fighter.tile is overwritten below. A move straight along +x gives 0, one
            // along +y gives π/2; height plays no part.
            const auto from = tilePoint(world, fighter.tile, fighter.footprint);
            const auto to = tilePoint(world, fighter.setDownTile, fighter.footprint);
            if (from && to)
                objectVars::storeCoordinate(objectVars::angle(*fighter.object),
                                            std::atan2((*to)[1] - (*from)[1], (*to)[0] - (*from)[0]));
        }
        QM_TRY(queueAppearEnd(world, fighter));
        fighter.tile = fighter.setDownTile;
        fighter.lifted = 0;
        fighter.setDownTile = {};
        // The cells are claimed as the slide begins, not when it ends, and hold the fighter's
        // index in battle.fighters.
        fillFootprint(battle, fighter.tile, fighter.footprint, index);
        battle.walkingFighter = index;
        battle.walkingRecorded = 1;
        battle.snapPending = 1;
        return success();
    }
    if (world.play.parkedDialog.present) {
        // Copied out before the slot is cleared, because the start call still needs the name and
        // id.
        const ParkedDialog parked = world.play.parkedDialog;
        world.play.parkedDialog = {};
        battle.dialogsAllowed = 1;
        QM_TRY(level::dialogs::start(world, parked.name, parked.id));
        battle.dialogRunning = 1;
        return success();
    }
    if (battle.dialogRunning) {
        if (world.play.scriptlet.active) return success();
        battle.dialogRunning = 0;
    }
    if (!battle.appearHooksRaised) {
        // Set before the hooks run, so a hook that fails is not raised again by a later tick.
        battle.appearHooksRaised = 1;
        if (Object* level = world.currentLevel) {
            QM_TRY(callIfExistsC<"CombatEnemiesAppear">(world.runtime, *level));
            const CallResult raised =
                world.runtime.callEvent(*level, traits::hookMethod<"Battle.OnEnemiesAppear">(), {});
            if (raised.error != Error::None) return raised.error;
        }
    }
    // The phase is left as it is; running = 1 is what makes tick call sweepStep from the next tick
    // on.
    battle.sweep = {.side = 0, .nextFighter = 0, .pause = 0, .delay = 0, .queuesPending = 0, .running = 1};
    return success();
}

Status walkStep(BattleState& battle, World& world)
{
    // Copied out because battle.action is reset below while the index is still needed for facing
    // and hazards.
    const uint16_t index = battle.action.fighter;
    if (index >= battle.fighters.size()) {
        battle.action = {};
        return success();
    }
    const BattleFighter& fighter = battle.fighters[index];
    if (!atRest(fighter)) return success();
    placeObject(world, fighter);
    // Cleared before the hazards and the range refresh, so they work on a battle without a current
    // action. If it is still None afterwards, tick hands over in this same call.
    battle.action = {};
    // Only a non-hero in the Enemy phase turns to its nearest foe after a walk; an attack lock,
    // freeze or sleep leaves its facing alone.
    const bool locked = fighter.object && varInt<"attack_locked">(*fighter.object) != 0;
    if (battle.phase == BattlePhase::Enemy && fighter.side != BattleSide::Hero && !locked &&
        fighter.freezeTurns <= 0 && fighter.sleepTurns <= 0)
        faceNearestFoe(battle, world, index, true);
    QM_TRY(applyTileHazards(battle, world, index));
    return refreshSelectedRanges(battle, world);
}

// A strike still waiting, a projectile in flight or one fighter in motion is enough to keep the
// Settle action going.
bool settled(const BattleState& battle, const World& world)
{
    if (!battle.delayedStrikes.empty()) return false;
    if (std::ranges::any_of(world.effects.projectiles, [](const Projectile& p) { return p.flying(); })) return false;
    return std::all_of(battle.fighters.begin(), battle.fighters.end(),
                       [](const BattleFighter& fighter) { return atRest(fighter); });
}

Status actionStep(BattleState& battle, World& world, TurnParts& parts)
{
    switch (battle.action.kind) {
        case BattleActionKind::None: return success();
        case BattleActionKind::Walk: return walkStep(battle, world);
        case BattleActionKind::Attack: return parts.attackStep(battle, world);
        case BattleActionKind::Settle:
            if (!settled(battle, world)) return success();
            battle.action = {};
            // Settling ends a counter-attack, so the enemies' turn resumes; handOver then sees the
            // Enemy phase in the same tick.
            if (battle.phase == BattlePhase::Counter) battle.phase = BattlePhase::Enemy;
            return refreshSelectedRanges(battle, world);
        case BattleActionKind::Push: return parts.pushStep(battle, world);
    }
    return success();
}

// The outcome comes first, so a decided battle starts no further move.
Status handOver(BattleState& battle, World& world, TurnParts& parts)
{
    QM_TRY_ASSIGN(const bool ended, checkOutcome(battle, world));
    if (ended) return success();
    if (battle.endTurnRequested) {
        // The request is used up in whatever phase it is found, but ends a turn only in the Player
        // phase; elsewhere it is dropped.
        battle.endTurnRequested = 0;
        if (battle.phase == BattlePhase::Player) return endHeroTurn(battle, world);
    }
    switch (battle.phase) {
        case BattlePhase::Enemy: {
            // Counter-attacks are offered before the next enemy move; a true result means one has
            // taken over this step.
            QM_TRY_ASSIGN(const bool countering, parts.counterAttacks(battle, world));
            if (countering) return success();
            return parts.enemyTurn(battle, world, 1);
        }
        case BattlePhase::Counter:
            if (battle.autoHeroes) return parts.counterStrike(battle, world);
            return success();
        case BattlePhase::Player:
            // Automatic heroes are moved by the same routine as the enemies, told apart by the
            // last argument: 0 here, 1 in the Enemy phase.
            if (battle.autoHeroes) return parts.enemyTurn(battle, world, 0);
            return success();
        default: return success();
    }
}

} // namespace

Status tick(BattleState& battle, World& world, TurnParts& parts, TextMotion& texts)
{
    std::erase_if(battle.textEffects, [&](TextEffect& text) { return texts.step(text); });
    QM_TRY(stepTransformation(battle, world, parts));
    if (Object* level = world.currentLevel; level && traits::bit<"OnTick">(*level)) {
        const CallResult raised = world.runtime.callEvent(*level, traits::hookMethod<"Battle.OnTick">(), {});
        if (raised.error != Error::None) return raised.error;
    }
    // Read after the tick hook, so a phase the hook changes counts at once. A won or lost battle
    // passes over a sweep still marked as running, which lets the end music count its ticks.
    const bool over = battle.phase == BattlePhase::Won || battle.phase == BattlePhase::Lost;
    if (!over && battle.sweep.running) return parts.sweepStep(battle, world);
    switch (battle.phase) {
        case BattlePhase::Player:
        case BattlePhase::Enemy:
        case BattlePhase::Counter:
            QM_TRY(actionStep(battle, world, parts));
            if (battle.action.kind == BattleActionKind::None) return handOver(battle, world, parts);
            return success();
        case BattlePhase::Won:
        case BattlePhase::Lost: queueEndMusic(battle, world); return success();
        case BattlePhase::Appear: return appearStep(battle, world);
    }
    return success();
}

// Scans battle.aimTiles for the selected fighter and attacks the best tile through beginAttack. A
// missing selection, an unusable weapon or no target all end in the Enemy phase.
Status counterStrike(BattleState& battle, World& world, TurnParts& parts)
{
    if (!battle.hasSelected || battle.selected >= battle.fighters.size()) {
        battle.phase = BattlePhase::Enemy;
        return success();
    }
    const BattleFighter& fighter = battle.fighters[battle.selected];
    Object* weapon = fighter.weapon;
    const AttackTile* best = nullptr;
    int64_t bestValue = 0;
    // A weapon still recharging or without its ammunition cannot strike back.
    const bool charged = weapon && (!weapon->host || weapon->host->rechargeTurns < 1);
    if (charged && inventory::hasAmmunition(inventory::AmmunitionRule::CounterStrike, world.runtime.objects, *weapon,
                                            fighter.object ? fighter.object->name : std::string_view())) {
        const int64_t maxDamage = varInt<"max_damage">(*weapon);
        for (const AttackTile& tile : battle.aimTiles) {
            if (tile.column < 0 || tile.row < 0 || uint32_t(tile.column) >= battle.columns ||
                uint32_t(tile.row) >= battle.rows)
                continue;
            // Occupancy is stored row by row: with 10 columns, column 3 of row 2 is cell 23.
            const size_t cell = size_t(tile.row) * battle.columns + size_t(tile.column);
            const uint16_t standing = cell < battle.occupancy.size() ? battle.occupancy[cell] : kNoFighter;
            if (standing >= battle.fighters.size()) continue;
            const BattleFighter& target = battle.fighters[standing];
            if (target.side == fighter.side || target.side == BattleSide::Neutral) continue;
            // With a max_damage of 20, tiles of 50 and 75 percent score 1000 and 1500, so the
            // second wins. The strict comparison below keeps the first of equal tiles, and testing
            // for a null best lets a tile that scores 0 still be chosen.
            const int64_t value = maxDamage * tile.percentage;
            if (!best || value > bestValue) {
                best = &tile;
                bestValue = value;
            }
        }
    }
    if (!best) {
        battle.phase = BattlePhase::Enemy;
        return success();
    }
    // best points into battle.aimTiles, which beginAttack can reach through battle; the copy stays
    // valid whatever happens to that list.
    const AttackTile aim = *best;
    return beginAttack(battle, world, parts, battle.selected, weapon, aim);
}

} // namespace qm::battle
