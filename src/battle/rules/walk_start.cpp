/*
 * Puts a fighter in motion or opens its attack by changing the battle record and the actor
 * together. startWalk and beginAttack replace `battle.action`, so whatever stood there before is
 * dropped, while slideFighter leaves both that record and the grid alone. Both walks reset the
 * actor's path, append points from tilePoint and only then start the animation. startWalk still
 * moves an actorless fighter on the grid; slideFighter does nothing for one.
 */
#include "battle/rules/walk_start.h"

#include "battle/rules/attack_step.h"
#include "battle/rules/turn_steps.h"
#include "core/battle/battle_queries.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/actors/actor_anim.h"
#include "level/actors/walking.h"
#include "core/battle/battle_hooks.h"
#include "core/grid/attack_zone.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <cmath>

namespace qm::battle {
namespace {

// Null for a fighter with no object, no host or a host of another kind; `host->actor` is read only
// once the kind is known to be Actor.
ActorState* actorOf(const BattleFighter& fighter)
{
    if (!fighter.object || !fighter.object->host || fighter.object->host->kind != HostKind::Actor) return nullptr;
    return &fighter.object->host->actor;
}

// The host is dereferenced unchecked, so callers come here only after actorOf has returned an
// actor. Name and speed are set even when the World has no animation service.
void startWalkAnimation(World& world, Object& actor)
{
    ActorState& state = actor.host->actor;
    state.walk.animation = "walk";
    state.walk.speed = level::walking::walkSpeed(world, state);
    if (world.services.animation)
        world.services.animation->playAnim(
            actor, actorAnim::findAnim(state, "walk", world.rules.projectRules()), true, false);
}

} // namespace

bool atRest(const BattleFighter& fighter)
{
    const ActorState* state = actorOf(fighter);
    return state == nullptr || isIdle(*state);
}

Status startWalk(BattleState& battle, World& world, uint16_t index, std::span<const Tile> path)
{
    // A single tile is the fighter's own, so there is nowhere to go; the running action stays as
    // it was.
    if (path.size() < 2 || index >= battle.fighters.size()) return success();
    BattleFighter& fighter = battle.fighters[index];
    // The old square is cleared before the new one is filled. For a fighter covering several tiles
    // the two can overlap, and clearing second would wipe tiles it has just claimed.
    fillFootprint(battle, fighter.tile, fighter.footprint, kNoFighter);
    fighter.tile = path.back();
    fillFootprint(battle, fighter.tile, fighter.footprint, index);
    if (ActorState* state = actorOf(fighter)) {
        QM_TRY(level::walking::resetPath(world, *state));
        for (const Tile& tile : path.subspan(1)) {
            const auto point = tilePoint(world, tile, fighter.footprint);
            if (!point) break;
            QM_TRY(level::walking::appendPathPoint(world, *state, (*point)[0], (*point)[1], (*point)[2], {}));
        }
        startWalkAnimation(world, *fighter.object);
    }
    // Only kind and fighter are set below, so the reset keeps the weapon, aim and roll of an
    // earlier attack out of the walk.
    battle.action = {};
    battle.action.kind = BattleActionKind::Walk;
    battle.action.fighter = index;
    return success();
}

Status slideFighter(World& world, const BattleFighter& fighter, Tile target)
{
    ActorState* state = actorOf(fighter);
    if (!state) return success();
    placeObject(world, fighter);
    const auto point = tilePoint(world, target, fighter.footprint);
    QM_TRY(level::walking::resetPath(world, *state));
    if (point) QM_TRY(level::walking::appendPathPoint(world, *state, (*point)[0], (*point)[1], (*point)[2], {}));
    startWalkAnimation(world, *fighter.object);
    return success();
}

Status beginAttack(BattleState& battle, World& world, TurnParts& parts, uint16_t attacker, Object* weapon,
                   const AttackTile& aim)
{
    if (attacker >= battle.fighters.size()) return success();
    {
        BattleFighter& fighter = battle.fighters[attacker];
        bool extra = false;
        // The hook is asked only for a hero the player commands in the player's phase. Its grant
        // counts once: the first attack sets `secondTurn` and leaves `acted` alone, the next finds
        // `secondTurn` set and marks the fighter as having acted.
        if (battle.phase == BattlePhase::Player && !battle.autoHeroes && fighter.side == BattleSide::Hero &&
            fighter.object) {
            QM_TRY_ASSIGN(const bool granted, core::fighterExtraAction(world, *fighter.object));
            extra = granted && !fighter.secondTurn;
        }
        if (extra) {
            fighter.secondTurn = 1;
            fighter.walkSpent = 0.0f;
        } else if (battle.phase != BattlePhase::Counter) {
            // A strike in the counter phase leaves `acted` untouched, so answering a blow does not
            // cost the fighter its own action.
            fighter.acted = 1;
        }
    }
    QM_TRY_ASSIGN(const StrikeRoll roll, parts.rollStrike(battle, world, attacker, weapon, aim));
    BattleFighter& fighter = battle.fighters[attacker];
    // Counted down after the roll, so with 1 turn left the roll still sees 1 and the next attack
    // sees 0.
    if (fighter.rageTurns > 0) --fighter.rageTurns;
    faceTile(world, fighter, {aim.column, aim.row});
    if (const rows::PatternRow* zone = weapon ? core::attackZoneRow(world.rules, *weapon) : nullptr) {
        const core::GridView grid{battle.columns, battle.rows, battle.walkBlocks, battle.occupancy};
        const core::ZoneTiles tiles = core::zoneTiles(grid, *zone, aim.direction, {aim.column, aim.row});
        for (uint32_t index = 0; index < tiles.count; ++index) {
            const uint16_t standing = grid.occupant(grid.cell(tiles.tiles[index]));
            // Skips empty tiles, the attacker's own tiles and indexes outside the fighter list.
            if (standing == kNoFighter || standing == attacker || standing >= battle.fighters.size()) continue;
            Object* target = battle.fighters[standing].object;
            if (!target) continue;
            QM_TRY_ASSIGN(const bool refuses, core::fighterRefusesStrike(world, *target, fighter.tile));
            if (!refuses) continue;
            // The dodging fighter's hook gets the attacker's object, or nil without one. If the
            // hook fails, the attack ends here, before its action record is written.
            Value args[] = {fighter.object ? fighter.object->asValue() : Value::nil()};
            const CallResult dodged = world.runtime.callEvent(*target, traits::hookMethod<"Fighter.OnDodge">(), args);
            if (dodged.error != Error::None) return dodged.error;
        }
    }
    const ActorState* state = actorOf(fighter);
    // Read once, after the turn and the dodge hooks, so that the pending mark and the timeline
    // start from the same answer.
    const bool held = state != nullptr && state->held != 0;
    battle.action = {};
    battle.action.kind = BattleActionKind::Attack;
    battle.action.fighter = attacker;
    battle.action.weapon = weapon;
    battle.action.aim = aim;
    battle.action.roll = roll;
    battle.action.animationPending = held ? 1 : 0;
    startTimeline(battle, world, held);
    std::fill(battle.walkField.begin(), battle.walkField.end(), -1.0f);
    battle.aimTiles.clear();
    return success();
}

} // namespace qm::battle
