/*
 * Plays one side's turn as a state machine resumed by repeated calls. The outer function first
 * runs down the aim display, then takes the fighter at the current place of the order and runs its
 * stages until one starts a walk, an attack or an aim display, and returns there. Plan, stage,
 * place and countdown live in `BattleState::enemyTurn`, so the next call picks up where this one
 * stopped. Stages without an action fall through to the next within the same call. When the places
 * run out, the turn state is reset and the turn cycle takes over.
 */
#include "battle/enemies/enemy_turn.h"

#include "battle/enemies/turn_order.h"
#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/turn_steps.h"
#include "battle/rules/walk_start.h"
#include "combat/ai/plan.h"
#include "core/battle/battle_grid.h"
#include "core/battle/battle_hooks.h"
#include "core/battle/battle_log.h"
#include "core/battle/battle_queries.h"
#include "core/battle/fighter_rows.h"
#include "core/grid/aim_tiles.h"
#include "core/grid/attack_zone.h"
#include "core/grid/walk_field.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/weapon_class.h"
#include "script/runtime/hook_families.h"
#include "script/values/text_writer.h"
#include "script/values/value.h"

#include <algorithm>
#include <span>

namespace qm::battle {
namespace {

constexpr int32_t kPassiveAiMode = 2;
constexpr uint8_t kMostPairs = 255;

// Civilians act with the enemies.
bool playedBy(const BattleFighter& fighter, uint8_t side)
{
    const uint8_t own = fighter.side == BattleSide::Civilian ? 1 : static_cast<uint8_t>(fighter.side);
    return own == side;
}

// Runs before a new display is set up as well as after one ends, so the tiles of an earlier weapon
// do not mix with new ones. The walk field's cells and the last shown target stay as they were.
void clearDisplay(BattleState& battle)
{
    EnemyTurn& turn = battle.enemyTurn;
    turn.actingRecorded = 0;
    turn.action = 0;
    turn.countdown = 0;
    turn.weapon = nullptr;
    battle.aiAttackList.clear();
}

// The position moves on and whatever the fighter had started is dropped.
void passOver(BattleState& battle)
{
    EnemyTurn& turn = battle.enemyTurn;
    ++turn.position;
    // A fighter may be removed or fall asleep between two calls, in the middle of its action;
    // without this reset the next fighter would enter at that stage with a plan that is not its
    // own.
    turn.stage = EnemyStage::Plan;
    turn.secondWeapon = nullptr;
    clearDisplay(battle);
}

// Not the side's, off the grid, or asleep or frozen without a wakeful profile.
bool sitsOut(BattleState& battle, World& world, uint16_t index, uint8_t side)
{
    const BattleFighter& fighter = battle.fighters[index];
    if (!playedBy(fighter, side) || fighter.removed || fighter.lifted) return true;
    if (fighter.sleepTurns <= 0 && fighter.freezeTurns <= 0) return false;
    if (!fighter.object) return true;
    return !ai::applyProfileHook(world, *fighter.object, side, core::classNumberOf(world)).scoring.wakeful;
}

EnemyPlan fromAi(const ai::AiPlanResult& result)
{
    EnemyPlan plan;
    // The length is cut to the plan's fixed path array; the strike step is copied as it is and
    // bounded later by `pathPart`.
    plan.pathLength = std::min<uint64_t>(result.pathLength, kEnemyPlanPath);
    plan.strikeStep = result.strikeStep;
    plan.hasStrike = result.hasStrike;
    plan.weapon = result.weapon;
    plan.nearestDistance = result.nearestDistance;
    for (size_t step = 0; step < kEnemyPlanPath && step < result.path.size(); ++step) plan.path[step] = result.path[step];
    plan.aim = {result.aim[0], result.aim[1], result.zone, result.percent};
    plan.score = result.score;
    return plan;
}

void logPlan(const BattleState& battle, const BattleFighter& fighter, float budget)
{
    const EnemyPlan& plan = battle.enemyTurn.plan;
    battleLog::writeLine(
        battle.battleLog,
        {battleLog::plain("  AI "), battleLog::name(nameOf(fighter)), battleLog::plain(" at "),
         battleLog::plain(std::to_string(fighter.tile[0])), battleLog::plain(","),
         battleLog::plain(std::to_string(fighter.tile[1])), battleLog::plain(": path "),
         battleLog::plain(std::to_string(plan.pathLength)), battleLog::plain(", strike "),
         battleLog::plain(plan.hasStrike ? "yes" : "no"), battleLog::plain(", score "),
         battleLog::plain(std::to_string(plan.score)), battleLog::plain(", to foe "),
         battleLog::plain(shortFloat(plan.nearestDistance)), battleLog::plain(", move "),
         battleLog::plain(shortFloat(budget)), battleLog::plain("\n")});
}

void logFinal(const BattleState& battle, const BattleFighter& fighter)
{
    battleLog::writeLine(battle.battleLog,
                         {battleLog::plain("  AI final "), battleLog::name(nameOf(fighter)), battleLog::plain(": "),
                          battleLog::plain(std::to_string(fighter.tile[0])), battleLog::plain(","),
                          battleLog::plain(std::to_string(fighter.tile[1])), battleLog::plain("\n")});
}

// The planning enemy's walk field goes on show.
Status showWalkField(BattleState& battle, World& world, uint16_t index, float budget)
{
    const size_t cells = size_t{battle.columns} * battle.rows;
    QM_TRY(catchOutOfMemory([&]() -> Status {
        battle.aiWalkField.assign(cells, core::kUnreachable);
        return success();
    }));
    const BattleFighter& fighter = battle.fighters[index];
    core::walkField(core::gridView(battle), battle.aiWalkField, fighter.tile, fighter.footprint, index, budget,
                    core::kEnemyDiagonalCost);
    EnemyTurn& turn = battle.enemyTurn;
    clearDisplay(battle);
    // `action` stays 0 after the clearing: the walk field is on show without a countdown, so it
    // does not hold up the turn.
    turn.actingRecorded = 1;
    turn.actingFighter = index;
    return success();
}

// The planned weapon's aim tiles from where the fighter stands go on show
// before it strikes.
Status showAimTiles(BattleState& battle, World& world, uint16_t index)
{
    EnemyTurn& turn = battle.enemyTurn;
    clearDisplay(battle);
    Object* const weapon = turn.plan.weapon;
    // A weapon without a zone row, or no weapon at all, leaves the tile list empty, yet the
    // display is still recorded and its countdown runs.
    if (const rows::PatternRow* zone = weapon ? core::attackZoneRow(world.rules, *weapon) : nullptr) {
        rows::WeaponClassRow weaponClass;
        rules::weaponClass(world.rules, weaponClass,
                           static_cast<uint32_t>(core::attackZoneNumber(world.rules, *weapon)));
        core::AimQuery query;
        query.from = battle.fighters[index].tile;
        query.mover = index;
        query.weaponKind = weaponClass.kind;
        std::array<core::AimTile, core::kAimTileCapacity> found;
        const uint32_t count = core::aimTiles(core::gridView(battle), *zone, query, found);
        QM_TRY(catchOutOfMemory([&]() -> Status {
            battle.aiAttackList.reserve(count);
            for (uint32_t at = 0; at < count; ++at)
                battle.aiAttackList.push_back({found[at].x, found[at].y, found[at].zone, found[at].percentage});
            return success();
        }));
    }
    turn.actingRecorded = 1;
    turn.actingFighter = index;
    turn.action = 1;
    turn.countdown = kAimShowTicks;
    turn.weapon = weapon;
    turn.target = turn.plan.aim;
    return success();
}

// The first `count` tiles of the path from `first` on, bounded by the path.
std::span<const Tile> pathPart(const EnemyPlan& plan, uint64_t first, uint64_t last)
{
    // Both ends are included, and an end past the path is pulled back to its last tile. With 6
    // tiles, 0 to 2 gives three tiles and 2 to 9 gives tiles 2 to 5. The zero check keeps the
    // subtraction from wrapping for an empty path.
    last = std::min<uint64_t>({last, plan.pathLength == 0 ? 0 : plan.pathLength - 1, kEnemyPlanPath - 1});
    // One tile alone is no walk: equal ends give an empty span, which the callers take as nothing
    // to walk.
    if (first >= last) return {};
    return std::span<const Tile>(plan.path.data() + first, static_cast<size_t>(last - first + 1));
}

// The strike of the plan: a double striker's pair, or its planned weapon
// twice; the target kept for the battle screen.
Status strike(BattleState& battle, World& world, TurnParts& parts, uint16_t index, uint8_t side)
{
    EnemyTurn& turn = battle.enemyTurn;
    BattleFighter& fighter = battle.fighters[index];
    Object* weapon = turn.plan.weapon;
    turn.secondWeapon = nullptr;
    if (fighter.object && traits::bit<"DoubleStrike">(*fighter.object)) {
        const WeaponPair pair = weaponPair(world, fighter);
        if (pair.found) {
            weapon = pair.first;
            turn.secondWeapon = pair.second;
            if (fighter.pairCount < kMostPairs) ++fighter.pairCount;
        } else {
            turn.secondWeapon = weapon;
        }
        // Replaces the Finish stage that `actStage` set just before this call, so that the
        // fighter's next stage is the second attack.
        turn.stage = EnemyStage::SecondStrike;
    }
    if (side == 1) {
        turn.lastTarget = {turn.plan.aim.column, turn.plan.aim.row};
        turn.lastTargetFighter = index;
        turn.hasLastTarget = 1;
        battle.camera.side = 2;
        battle.camera.actingFighter = index;
        battle.camera.target = turn.lastTarget;
        battle.camera.targetPresent = 1;
    }
    return beginAttack(battle, world, parts, index, weapon, turn.plan.aim);
}

// The fighter's action is over: another one when its extra-action hook
// grants it (once a turn), else it is done and the order moves on. Gives
// whether a walk started.
Result<bool> finish(BattleState& battle, World& world, uint16_t index)
{
    EnemyTurn& turn = battle.enemyTurn;
    turn.stage = EnemyStage::Plan;
    clearDisplay(battle);
    bool extra = false;
    if (Object* object = battle.fighters[index].object) {
        QM_TRY_ASSIGN(extra, core::fighterExtraAction(world, *object));
    }
    // Fetched only after the extra-action hook has run: a reference taken earlier could dangle if
    // the hook made the list grow.
    BattleFighter& fighter = battle.fighters[index];
    if (extra && !fighter.secondTurn && !fighter.removed) {
        // The position stays, so the same fighter plans again with no walk counted as spent.
        // `secondTurn` blocks a further grant and is cleared when the order moves on.
        fighter.secondTurn = 1;
        fighter.walkSpent = 0.0f;
    } else {
        fighter.secondTurn = 0;
        ++turn.position;
        logFinal(battle, fighter);
        if (Object* object = fighter.object) {
            const bool stands = core::fighterStandAngle(world, *object, true).has_value();
            // The hook may have grown the fighter list: the record is read afresh.
            const BattleFighter& standing = battle.fighters[index];
            const bool locked = varInt<"attack_locked">(*object) != 0;
            if (stands && !locked && standing.freezeTurns <= 0 && standing.sleepTurns <= 0)
                faceNearestFoe(battle, world, index, true);
            const CallResult ended = world.runtime.callEvent(*object, traits::hookMethod<"Fighter.OnMoveEnd">(), {});
            if (ended.error != Error::None) return ended.error;
        }
    }
    const EnemyPlan& plan = turn.plan;
    if (!plan.hasStrike || battle.fighters[index].removed) return false;
    // What is left of the path beyond the strike tile is walked now. With a path of 6 tiles and
    // the strike at step 2, the first walk covered tiles 0 to 2 and this one covers 2 to 5,
    // sharing the strike tile. A strike at the last tile leaves nothing, and false lets the
    // caller's loop go on at once.
    const std::span<const Tile> rest = pathPart(plan, plan.strikeStep, plan.pathLength - 1);
    if (rest.empty()) return false;
    QM_TRY(startWalk(battle, world, index, rest));
    return true;
}

// One stage of the acting fighter; gives whether it started an action.
Result<bool> actStage(BattleState& battle, World& world, TurnParts& parts, FighterPlanner& planner, uint16_t index,
                      uint8_t side)
{
    EnemyTurn& turn = battle.enemyTurn;
    if (turn.stage == EnemyStage::Plan) {
        // The last strike's target is dropped from the turn and the camera before any of the early
        // returns below.
        turn.hasLastTarget = 0;
        battle.camera.targetPresent = 0;
        if (Object* object = battle.fighters[index].object; object && varInt<"ai_mode">(*object) == kPassiveAiMode) {
            passOver(battle);
            return false;
        }
        QM_TRY_ASSIGN(turn.plan, planner.plan(battle, world, index));
        const float budget = walkLeft(world, battle.fighters[index]);
        logPlan(battle, battle.fighters[index], budget);
        turn.aimShown = 0;
        if (side == 1) QM_TRY(showWalkField(battle, world, index, budget));
        if (turn.plan.pathLength == 0) {
            passOver(battle);
            return false;
        }
        // From here on the path has at least one tile, which the `pathLength - 1` of the later
        // stages relies on.
        turn.stage = EnemyStage::Walk;
    }
    const EnemyPlan& plan = turn.plan;
    if (turn.stage == EnemyStage::Walk) {
        // The stage moves on before the walk starts, so the call after the walk enters at the
        // strike. An empty walk falls through to it in this same call.
        turn.stage = EnemyStage::Strike;
        const std::span<const Tile> walk = pathPart(plan, 0, plan.hasStrike ? plan.strikeStep : plan.pathLength - 1);
        if (!walk.empty()) {
            QM_TRY(startWalk(battle, world, index, walk));
            return true;
        }
    }
    if (turn.stage == EnemyStage::Strike) {
        // For the enemies' side the first pass only shows the aim and leaves the stage at Strike.
        // Once the countdown in `enemyTurn` has run out, the stage is entered again with
        // `aimShown` set and the attack begins. Side 0 strikes without the display.
        if (side == 1 && plan.hasStrike && !turn.aimShown) {
            turn.aimShown = 1;
            QM_TRY(showAimTiles(battle, world, index));
            return true;
        }
        // Takes down a walk field still on show when the plan has no strike; an aim display was
        // already cleared when its countdown ended.
        if (turn.actingRecorded && turn.action == 0) clearDisplay(battle);
        turn.stage = EnemyStage::Finish;
        if (plan.hasStrike) {
            QM_TRY(strike(battle, world, parts, index, side));
            return true;
        }
    }
    if (turn.stage == EnemyStage::SecondStrike) {
        turn.stage = EnemyStage::Finish;
        Object* const second = turn.secondWeapon;
        turn.secondWeapon = nullptr;
        // The fighter may have been removed since its first attack; then only the finishing steps
        // remain.
        if (second && !battle.fighters[index].removed) {
            QM_TRY(beginAttack(battle, world, parts, index, second, plan.aim));
            return true;
        }
    }
    return finish(battle, world, index);
}

} // namespace

Result<EnemyPlan> AiPlanner::plan(BattleState& battle, World& world, uint16_t fighter)
{
    QM_TRY_ASSIGN(const ai::AiPlanResult result, ai::plan(battle, world, fighter));
    return fromAi(result);
}

std::string shortFloat(float value)
{
    std::string text;
    StringWriter writer{text};
    (void)Value::formatFloat(writer, value);
    return text;
}

Status enemyTurn(BattleState& battle, World& world, TurnParts& parts, FighterPlanner& planner, uint8_t side)
{
    EnemyTurn& turn = battle.enemyTurn;
    if (turn.actingRecorded && turn.action != 0) {
        // Each call counts one tick. The tiles stand alone for 14 calls, then `action` 2 holds for
        // up to 44 more, and the 58th call after the showing goes on into the loop and strikes.
        if (--turn.countdown > 0) return success();
        if (turn.action == 1) {
            turn.action = 2;
            turn.countdown = kStrikeShowTicks;
            return success();
        }
        clearDisplay(battle);
    }
    // False from `actStage` means that the position moved on or that the fighter was granted its
    // one extra action, so the loop cannot stay on one fighter for ever.
    while (turn.position < battle.fighters.size()) {
        QM_TRY_ASSIGN(const uint16_t index, fighterAt(battle, world, side, turn.position));
        if (index >= battle.fighters.size() || sitsOut(battle, world, index, side)) {
            passOver(battle);
            continue;
        }
        QM_TRY_ASSIGN(const bool started, actStage(battle, world, parts, planner, index, side));
        if (started) return success();
    }
    turn.position = 0;
    turn.stage = EnemyStage::Plan;
    turn.secondWeapon = nullptr;
    clearDisplay(battle);
    // The camera stops heading for the last strike once the turn is over.
    battle.camera.side = 0;
    battle.camera.targetPresent = 0;
    if (side == 0) return endHeroTurn(battle, world);
    return endEnemyTurn(battle, world, parts);
}

} // namespace qm::battle
