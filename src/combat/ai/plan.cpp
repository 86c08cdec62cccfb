/*
 * Plans one fighter's turn by filling a working record, running the chosen path walk over it and
 * returning the best result found. The profile comes first because weights, mode and decoy
 * settings are read from it; the opponents are listed before a target is locked, since a lock must
 * name one of them. Then the mover's cells are lifted from the shared occupancy map for the length
 * of the search. Errors raised before that point return with the map untouched, later ones through
 * a holder that puts the cells back.
 */
#include "combat/ai/plan.h"

#include "combat/ai/near_field.h"
#include "combat/ai/path_search.h"
#include "combat/ai/plan_hooks.h"
#include "combat/ai/plan_record.h"
#include "combat/ai/plan_tables.h"
#include "combat/ai/scratch.h"
#include "combat/ai/threat_map.h"
#include "combat/ai/tile_score.h"
#include "core/battle/battle_grid.h"
#include "core/battle/battle_log.h"
#include "core/battle/battle_queries.h"
#include "core/battle/fighter_rows.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/resist_row.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>
#include <string>

namespace qm::ai {

namespace {

// A fighter resisting this one ignores decoys.
constexpr uint32_t kAttractResistance = 3;

// A weight given as 0 still wins over the variable; what counts is whether it was given.
int32_t weightOf(const rows::OptionalInt& given, int32_t variable) { return given.given ? given.value : variable; }

// Weights and mode from the profile, else from the fighter's variables;
// a fighter weighing nothing plans with the classic defaults.
void chooseWeights(AiPlan& plan)
{
    const Object& fighter = *plan.self.object;
    const rows::AiProfileRow& profile = plan.profile.profile;
    plan.attackWeight = weightOf(profile.attackWeight, varInt<"ai_attack_weight">(fighter));
    plan.threatWeight = weightOf(profile.threatWeight, varInt<"ai_threat_weight">(fighter));
    plan.opponentWeight = weightOf(profile.opponentDistanceWeight, varInt<"ai_opponent_distance_weight">(fighter));
    plan.guardWeight = weightOf(profile.guardDistanceWeight, varInt<"ai_guard_distance_weight">(fighter));
    int32_t mode = weightOf(profile.mode, varInt<"ai_mode">(fighter));
    // The guard weight is not asked here: a fighter with guard weight 50 and the other three at 0
    // still gets 10, 2, 100 and 100, and mode 0 replaces its own.
    if (plan.attackWeight == 0 && plan.threatWeight == 0 && plan.opponentWeight == 0) {
        plan.attackWeight = 10;
        plan.threatWeight = 2;
        plan.opponentWeight = 100;
        plan.guardWeight = 100;
        mode = 0;
    }
    plan.mode = static_cast<AiMode>(mode);
    // Filled by position, so the order must follow the fields of ProfileValues; two integers
    // swapped here would still compile.
    plan.values = {profile.damageBonus.value, profile.allyPenalty.value, profile.lock.value,
                   profile.monitor.value,     profile.decoyPull.value,   profile.decoys.value,
                   profile.stepAway.value,    profile.threat.value};
}

// Searches the first opponentCount entries alone. The unused ones are 0 and would pass for fighter
// 0.
bool inOpponents(const AiPlan& plan, uint16_t index)
{
    return std::find(plan.opponents.begin(), plan.opponents.begin() + plan.opponentCount, index) !=
           plan.opponents.begin() + plan.opponentCount;
}

// The opponents in battle order; in target mode with a forced name only the
// fighter of that name, which becomes the lock target.
void listOpponents(AiPlan& plan)
{
    const auto& fighters = plan.battle->fighters;
    const std::string_view forced =
        plan.mode == AiMode::Target && plan.self.object->host ? plan.self.object->host->forcedTargetName : "";
    plan.opponentCount = 0;
    for (size_t index = 0; index < fighters.size() && index < kMaxFighters; ++index) {
        const BattleFighter& other = fighters[index];
        // Also keeps the planner itself off the list, as it shares its own side.
        if (other.side == plan.self.side || other.side == BattleSide::Neutral || other.removed || other.skip) continue;
        if (!forced.empty() && (!other.object || !text::equalsIgnoreCase(other.object->name, forced))) continue;
        plan.opponents[plan.opponentCount++] = static_cast<uint16_t>(index);
        // The first fighter of the forced name takes the lock; others of that name still join the
        // list. If nobody matches, the list stays empty and nothing is locked.
        if (!forced.empty() && !plan.hasLock) {
            plan.lockTarget = static_cast<uint16_t>(index);
            plan.hasLock = 1;
        }
    }
}

// The preferred target of the fighter's components. Errors: the hook's.
Status askPreferredTarget(AiPlan& plan)
{
    QM_TRY_ASSIGN(Object* const answer, preferTarget(*plan.world, *plan.self.object));
    if (!answer) return success();
    for (uint32_t which = 0; which < plan.opponentCount; ++which) {
        const uint16_t index = plan.opponents[which];
        // The answer counts only when it is a listed opponent. Any other object is passed over
        // without a lock or a log line.
        if (plan.battle->fighters[index].object != answer) continue;
        plan.lockTarget = index;
        plan.hasLock = 1;
        battleLog::writeLine(plan.battle->battleLog, {battleLog::plain("  PreferTarget "),
                                                      battleLog::name(plan.self.object->name), battleLog::plain(": "),
                                                      battleLog::name(answer->name), battleLog::plain("\n")});
        return success();
    }
    return success();
}

// Collects the decoy tiles that draw an entered enemy whose profile heeds them.
void followDecoys(AiPlan& plan)
{
    plan.decoyCount = 0;
    if (plan.self.side != BattleSide::Enemy || !plan.values.decoys || !plan.self.entered) return;
    World& world = *plan.world;
    const rules::RowKey key = objectVars::ruleKey(world.runtime, *plan.self.object, world.rules);
    if (rules::resists(world.rules, key, kAttractResistance)) return;
    for (const Decoy& decoy : plan.battle->decoys) {
        // Decoys past the fourth are left out, as decoyTiles has no room for them.
        if (plan.decoyCount == kMaxDecoys) break;
        plan.decoyTiles[plan.decoyCount++] = decoy.tile;
    }
    // Must come after mayAttack is first set, or that would undo it. A wakeful profile still
    // strikes, since AiPlan::strikes asks for either.
    if (plan.decoyCount > 0) plan.mayAttack = 0;
}

// The walk bonus from the rule rows goes to heroes; other sides pass 0.
float walkBudget(AiPlan& plan)
{
    int32_t bonus = 0;
    if (plan.self.side == BattleSide::Hero) {
        World& world = *plan.world;
        bonus = rules::fighterRows(world.rules, objectVars::ruleKey(world.runtime, *plan.self.object, world.rules)).walk;
    }
    return plan.self.walkLeft(walkRange(plan.self), bonus);
}

void writeCount(TextWriter* log, std::string_view hook, std::string_view name, uint32_t count)
{
    if (count == 0) return;
    const std::string number = std::to_string(count);
    battleLog::writeLine(log, {battleLog::plain("  "), battleLog::plain(hook), battleLog::plain(" "),
                               battleLog::name(name), battleLog::plain(": "), battleLog::plain(number),
                               battleLog::plain(" calls\n")});
}

// Gives the mover's cells back to it however the plan ends.
class FootprintHold {
public:
    // Frees the mover's cells at its start tile, so its own body does not block its steps. The
    // destructor fills the same cells from self.tile and self.footprint, so neither may change
    // while this lives.
    FootprintHold(AiPlan& plan) : plan_(plan)
    {
        core::fillFootprint(plan.occupancy, plan.grid.columns(), plan.grid.rows(), plan.self.tile,
                            plan.self.footprint, core::kFreeCell);
    }
    ~FootprintHold()
    {
        core::fillFootprint(plan_.occupancy, plan_.grid.columns(), plan_.grid.rows(), plan_.self.tile,
                            plan_.self.footprint, plan_.mover);
    }
    // A copy would give the cells back a second time, perhaps in the middle of a search.
    FootprintHold(const FootprintHold&) = delete;
    FootprintHold& operator=(const FootprintHold&) = delete;

private:
    AiPlan& plan_;
};

Result<AiPlanResult> planFighter(AiPlan& plan, const PlanOptions& options)
{
    BattleState& battle = *plan.battle;
    World& world = *plan.world;
    Object& fighter = *plan.self.object;
    // Comes before everything that reads the scratch arrays, because AiPlan::layer cuts its spans
    // by the current grid's cell count.
    QM_TRY(prepareScratch(world.ai, plan.grid.cellCount()));
    plan.scratch = &world.ai;
    // No distance from an earlier plan survives: NaN fails every ordered comparison, so an
    // unfilled cell cannot pass a test such as >= 0.
    std::fill(world.ai.floatLayers.begin(), world.ai.floatLayers.end(), std::numeric_limits<float>::quiet_NaN());

    plan.profile = applyProfileHook(world, fighter, static_cast<uint8_t>(plan.self.side), core::classNumberOf(world));
    chooseWeights(plan);
    // Any one of the three stops attacks: a fighter with one sleep turn left plans without them.
    plan.mayAttack = varInt<"attack_locked">(fighter) == 0 && plan.self.sleepTurns <= 0 && plan.self.freezeTurns <= 0;
    plan.mayMove = core::canWalk(plan.self) ? 1 : 0;
    if (const VarSlot* angle = objectVars::angle(fighter)) plan.angle = angle->value.toFloat();
    if (plan.mode == AiMode::Guard && fighter.host) {
        plan.guardTile = fighter.host->guardTile;
        plan.hasGuardTile = fighter.host->guarding;
    }
    listOpponents(plan);
    const BattleFighter& self = plan.self;
    // Locks rank by order: a forced name, then the fighter to avenge, then the hook's answer. The
    // avenged one must still be a listed opponent, so a removed fighter is not locked.
    if (!plan.hasLock && self.avenging && inOpponents(plan, self.avengeTarget)) {
        plan.lockTarget = self.avengeTarget;
        plan.hasLock = 1;
    }
    if (!plan.hasLock) QM_TRY(askPreferredTarget(plan));
    plan.hasScoreTarget = traits::bit<"ScoreTarget">(fighter) ? 1 : 0;
    plan.hasScoreTile = self.side == BattleSide::Enemy && traits::bit<"ScoreTile">(fighter) ? 1 : 0;
    std::fill(world.ai.tileAttacks.begin(), world.ai.tileAttacks.end(), TileAttack{});
    chooseWeapons(plan);
    describeFighters(plan);
    buildThreatMap(plan);

    // Needs a name: an unnamed temporary would give the cells back at the end of this line. It
    // covers every return below, the failing ones included.
    const FootprintHold hold(plan);
    // Indexed by place in the opponent list, not by fighter: with opponents 4 and 7,
    // opponentTiles[1] is the tile of fighter 7.
    for (uint32_t which = 0; which < plan.opponentCount; ++which)
        plan.opponentTiles[which] = battle.fighters[plan.opponents[which]].tile;
    buildNearField(plan);
    followDecoys(plan);
    const float budget = walkBudget(plan);
    switch (options.search) {
    case SearchKind::Faithful: QM_TRY(searchFaithful(plan, self.tile, budget, options.counters)); break;
    case SearchKind::Floor: QM_TRY(scoreReachable(plan, self.tile, budget, options.counters)); break;
    case SearchKind::Memoised:
    default: QM_TRY(searchMemoised(plan, self.tile, budget, options.counters)); break;
    }
    // Measured from the start tile, not from the end of the chosen path.
    plan.best.nearestDistance = nearestOpponent(plan, self.tile);
    writeCount(battle.battleLog, "ScoreTarget", fighter.name, plan.scoreTargetCalls);
    writeCount(battle.battleLog, "CanAim", fighter.name, plan.canAimCalls);
    return plan.best;
}

} // namespace

Result<AiPlanResult> plan(BattleState& battle, World& world, uint16_t fighter, const PlanOptions& options)
{
    // Checked before the record is made, so a bad index or a fighter without an object costs
    // nothing and raises no hook.
    if (fighter >= battle.fighters.size() || !battle.fighters[fighter].object) return AiPlanResult{};
    assert(battle.fighters.size() <= kMaxFighters && "a battle holds at most 32 fighters");
    return catchOutOfMemory([&]() -> Result<AiPlanResult> {
        // The record holds several fixed arrays, so it lives on the heap. It is freed when this
        // call ends, and the result leaves by value.
        const std::unique_ptr<AiPlan> record = std::make_unique<AiPlan>();
        AiPlan& state = *record;
        state.world = &world;
        state.battle = &battle;
        state.grid = core::gridView(battle);
        state.occupancy = state.grid.cellCount() == 0 ? std::span<uint16_t>() : std::span<uint16_t>(battle.occupancy);
        // A copy: a hook that changes the battle's own record during the plan does not change this
        // one, though both share the same object.
        state.self = battle.fighters[fighter];
        state.mover = fighter;
        return planFighter(state, options);
    });
}

} // namespace qm::ai
