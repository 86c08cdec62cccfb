/*
 * Rates the tiles a plan's search reaches and keeps the best path found. evaluateTile calls
 * scoreTile, which gets the tile's strike from bestStrike, carries the stronger of it and the
 * path's earlier strike, and then weighs threat and distances. bestStrike adds up cellScore over
 * the cells of each aim, and cellScore lets script hooks answer before the rules of the scoring
 * row. Strikes are cached per cell in the scratch, so their done marks must be cleared before a
 * new plan. The plan tables must be filled first, and also the threat sum when the profile uses
 * it.
 */
#include "combat/ai/tile_score.h"

#include "combat/ai/plan_hooks.h"
#include "combat/ai/wrap_math.h"
#include "core/grid/aim_tiles.h"
#include "core/grid/attack_zone.h"
#include "core/grid/reach_distance.h"
#include "core/world/world.h"
#include "rules/lookups/row_flags.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::ai {

namespace {

// In radians: 45 degrees to either side of the fighter's facing.
constexpr float kConeHalfAngle = 0.7853982f;
constexpr float kUnreachableOpponent = 100.0f;
constexpr float kNoOpponents = 10000.0f;
constexpr float kUnreachableDecoy = 10000.0f;
constexpr float kUnreachableGuard = 100.0f;
// A distance up to this value costs nothing in scoreTile.
constexpr float kNearSlack = 3.0f;

// Values of the scoring row's occupant column, each choosing a branch in occupantScore; an
// unlisted value scores 0.
enum Occupant : uint8_t { Generic = 0, PlainA = 1, NoLock = 2, Avenge = 3, SleepHunter = 4, HeroesOnly = 5, Foes = 6 };
constexpr uint8_t kWholeTile = 1;
constexpr uint8_t kFreezeEffect = 2;
constexpr uint8_t kSleepEffect = 6;

// Stays squared, so (2,3) to (5,7) gives 9 + 16 = 25; compare it only with other squared
// distances.
int32_t squaredDistance(core::Tile a, core::Tile b)
{
    const int32_t dx = wrapSub(a[0], b[0]);
    const int32_t dy = wrapSub(a[1], b[1]);
    return wrapAdd(wrapMul(dx, dx), wrapMul(dy, dy));
}

// The layer remembers distances for one target, so two targets must not share a layer within a
// plan. The queue and the visited marks are working space common to all layers.
float reach(AiPlan& plan, size_t layer, core::Tile target, core::Tile from)
{
    return core::reachDistance(plan.grid, plan.self.footprint, plan.scratch->reachQueue, plan.scratch->visited,
                               plan.layer(layer), target, from);
}

// Neutral fighters count as allies for either side, so striking them is penalised or scores
// nothing, depending on the occupant rule.
bool isAlly(const AiPlan& plan, const BattleFighter& other)
{
    return other.side == plan.self.side || other.side == BattleSide::Neutral;
}

// The least squared distance from the cell to a living hero; 100 without
// one, or when a hero stands on it.
int32_t heroProximity(const AiPlan& plan, core::Tile cell)
{
    bool found = false;
    int32_t least = 0;
    for (const BattleFighter& other : plan.battle->fighters) {
        if (other.side != BattleSide::Hero || other.removed) continue;
        const int32_t distance = squaredDistance(cell, other.tile);
        if (!found || distance < least) least = distance;
        found = true;
    }
    return !found || least == 0 ? 100 : least;
}

// Scores the ground itself, for scorings that aim at empty tiles. With damage 20 and 50 percent,
// an occupied cell gives -(200 * 50) / 100 = -100. On a second turn, cells farther from the
// fighter gain. Otherwise cells near a hero gain: a squared distance of 4 gives 200 - 4 * 1000 /
// 100 = 160.
int32_t wholeTileScore(AiPlan& plan, const WeaponInfo& weapon, core::Tile here, uint8_t percent, core::Tile cell,
                       bool occupied)
{
    plan.world->rules.countClassicFallback();
    const int32_t damage = weapon.maxDamage;
    if (occupied) return wrapDiv(wrapMul(wrapNeg(wrapMul(damage, 10)), percent), 100);
    if (plan.self.secondTurn) return wrapDiv(wrapMul(squaredDistance(here, cell), wrapMul(damage, percent)), 100);
    const int32_t proximity = heroProximity(plan, cell);
    return wrapSub(200, wrapDiv(wrapMul(wrapMul(proximity, damage), percent), 100));
}

// The occupant rule of the scoring for a struck fighter.
int32_t occupantScore(AiPlan& plan, const WeaponInfo& weapon, uint8_t percent, uint16_t index)
{
    const BattleFighter& other = plan.battle->fighters[index];
    const FighterInfo& info = plan.fighters[index];
    const ProfileValues& values = plan.values;
    const int32_t damage = weapon.maxDamage;
    const bool locked = plan.hasLock && plan.lockTarget == index;
    // The percentage is multiplied in here and the division by 100 comes last in each branch, so
    // small values are not rounded away early.
    const int32_t base = wrapMul(wrapAdd(values.damageBonus, damage), percent);
    const int32_t monitor = info.monitor ? values.monitor : 1;
    switch (plan.profile.scoring.occupant) {
    case Generic: {
        // Tested before the ally rule, so a locked target keeps its lock weight even when it is on
        // the same side or neutral.
        if (locked) return wrapDiv(wrapMul(base, values.lock), 100);
        if (isAlly(plan, other)) return wrapDiv(wrapNeg(wrapMul(base, values.allyPenalty)), 100);
        if (plan.self.side != BattleSide::Hero) return wrapDiv(wrapMul(monitor, base), 100);
        // Only heroes get this far; a target whose row carries the resistance flag is worth
        // nothing to them.
        if (weapon.resistance != kNoResistance &&
            rules::flagBit(plan.world->rules, plan.world->sharedBattleBlock->rowFlags, info.key, weapon.resistance))
            return 0;
        // Targets whose own weapon freezes or puts to sleep weigh three times as much, and a
        // target the full damage would finish counts double. With base 1000, monitor 1 and both
        // conditions met, the score is 6 * 1000 / 100 = 60.
        int32_t weight = info.hasDisabler && (info.disabler == kFreezeEffect || info.disabler == kSleepEffect) ? 3 : 1;
        if (info.hp <= damage) weight = wrapMul(weight, 2);
        return wrapDiv(wrapMul(wrapMul(weight, monitor), base), 100);
    }
    // These two differ only in the lock test; neither looks at resistance, disablers or remaining
    // hit points.
    case PlainA:
    case NoLock:
        if (locked && plan.profile.scoring.occupant == PlainA) return wrapDiv(wrapMul(base, values.lock), 100);
        if (isAlly(plan, other)) return wrapDiv(wrapNeg(wrapMul(base, values.allyPenalty)), 100);
        return wrapDiv(wrapMul(base, monitor), 100);
    case Avenge:
        plan.world->rules.countClassicFallback();
        return plan.self.avenging && plan.self.avengeTarget == index ? wrapMul(damage, percent) : 0;
    case SleepHunter:
        plan.world->rules.countClassicFallback();
        if (other.side != BattleSide::Hero) return 0;
        // Secondary weapons go for sleeping heroes and the others for waking ones, at 100 against
        // 1, so a sleeping target dominates the choice.
        if (weapon.secondary) return other.sleepTurns > 0 ? 100 : 0;
        return other.sleepTurns <= 0 ? 1 : 0;
    case HeroesOnly:
        plan.world->rules.countClassicFallback();
        return other.side == BattleSide::Hero ? 10 : -100;
    case Foes:
        return isAlly(plan, other) ? 0 : wrapDiv(wrapMul(damage, percent), 100);
    default:
        return 0;
    }
}

} // namespace

int32_t cellScore(AiPlan& plan, const WeaponInfo& weapon, core::Tile here, core::Tile aim, uint8_t percent,
                  core::Tile cell)
{
    const uint16_t occupant = plan.grid.occupant(plan.grid.cell(cell));
    // An empty cell yields an index outside the fighter list. The second bound protects
    // plan.fighters, which occupantScore indexes with the same number.
    const bool occupied = occupant < plan.battle->fighters.size() && occupant < kMaxFighters;
    Object* occupantObject = occupied ? plan.battle->fighters[occupant].object : nullptr;
    if (plan.hasScoreTile) {
        const ScoreTileQuestion question{cell, occupantObject, weapon.weapon, here, aim, weapon.maxDamage, percent};
        // This is the hook overload, not the tile scoring below. The test asks whether there is an
        // answer, so a scripted 0 counts and replaces the built-in rules.
        if (const std::optional<int32_t> answer = scoreTile(*plan.world, *plan.self.object, question)) {
            if (occupied && plan.hasScoreTarget) return enemyScoreTarget(plan, occupantObject, weapon.weapon, *answer);
            return *answer;
        }
    }
    // Returns before the target hook, so whole-tile scores are never adjusted by it.
    if (plan.profile.scoring.tile == kWholeTile) return wholeTileScore(plan, weapon, here, percent, cell, occupied);
    if (!occupied) return 0;
    // Only heroes ask whether the occupant can be struck; a scripted tile answer above has already
    // returned without this question.
    if (plan.self.side == BattleSide::Hero && occupantObject && cannotBeStruck(*plan.world, *occupantObject, here))
        return 0;
    const int32_t score = occupantScore(plan, weapon, percent, occupant);
    if (plan.hasScoreTarget) return enemyScoreTarget(plan, occupantObject, weapon.weapon, score);
    return score;
}

TileAttack bestStrike(AiPlan& plan, core::Tile here)
{
    TileAttack best;
    // Starting at the minimum lets a strike with a negative score be recorded, so the caller can
    // still weigh it.
    best.score = std::numeric_limits<int32_t>::min();
    // A wakeful fighter that may not attack sees only aims within its cone, and one that may not
    // move gets a bonus for distant aims.
    const bool cone = plan.profile.scoring.wakeful && !plan.mayAttack;
    const bool far = plan.profile.scoring.wakeful && !plan.mayMove;
    std::array<core::AimTile, core::kAimTileCapacity>& aims = plan.aims;
    for (uint32_t index = 0; index < plan.weaponCount; ++index) {
        const WeaponInfo& weapon = plan.weapons[index];
        if (!weapon.zone) continue;
        core::AimQuery query;
        query.from = here;
        query.mover = plan.mover;
        query.weaponKind = weapon.aimKind;
        query.stopAtOccupants = true;
        const uint32_t count = core::aimTiles(plan.grid, *weapon.zone, query, aims);
        for (uint32_t at = 0; at < count; ++at) {
            const core::AimTile record = aims[at];
            const core::Tile aim{record.x, record.y};
            const int64_t reachX = std::abs(int64_t{aim[0]} - here[0]);
            const int64_t reachY = std::abs(int64_t{aim[1]} - here[1]);
            // Range counts the longer axis, so an offset of 3 by 2 is within range 3. A range of 0
            // sets no limit.
            if (weapon.range >= 1 && std::max(reachX, reachY) > weapon.range) continue;
            if (cone) {
                float turn = std::atan2(static_cast<float>(aim[1] - here[1]), static_cast<float>(aim[0] - here[0])) -
                             plan.angle;
                // Brings the difference back into a half turn either way: facing 3.0 and aiming at
                // -3.0 differ by -6.0, which becomes about 0.28 and lies inside the cone.
                turn = std::atan2(std::sin(turn), std::cos(turn));
                if (std::fabs(turn) > kConeHalfAngle) continue;
            }
            if (weapon.hasCanAim) {
                // Counted before the answer, so refused aims are included, while aims already
                // dropped by range or cone are not.
                ++plan.canAimCalls;
                if (!canAim(*plan.world, *weapon.weapon, *plan.self.object, aim)) continue;
            }
            // The squared distance joins the sum before the attack weight is applied, so it is
            // scaled along with the cell scores.
            int32_t sum = far ? squaredDistance(here, aim) : 0;
            if (record.zone <= 3) {
                const core::ZoneTiles cells = core::zoneTiles(plan.grid, *weapon.zone, record.zone, aim);
                for (uint32_t c = 0; c < cells.count; ++c)
                    sum = wrapAdd(sum, cellScore(plan, weapon, here, aim, record.percentage, cells.tiles[c]));
            }
            const int32_t score = wrapMul(sum, plan.attackWeight);
            if (score > best.score) {
                best.weapon = weapon.weapon;
                best.score = score;
                best.aim = aim;
                best.zone = record.zone;
                best.percent = record.percentage;
            }
        }
    }
    // Replaces the starting minimum, which must not leak out as a real score when no aim
    // qualified.
    if (!best.weapon) best.score = 0;
    // Set even without a strike, so that a fruitless cell is not searched again.
    best.done = 1;
    return best;
}

// The argument is a position in the opponent list, not a fighter index; it selects both the target
// tile and the memo layer.
float opponentDistance(AiPlan& plan, uint32_t which, core::Tile from)
{
    return reach(plan, which, plan.opponentTiles[which], from);
}

float nearestOpponent(AiPlan& plan, core::Tile from)
{
    if (plan.opponentCount == 0) return kNoOpponents;
    float least = std::numeric_limits<float>::infinity();
    for (uint32_t which = 0; which < plan.opponentCount; ++which) {
        const float distance = opponentDistance(plan, which, from);
        // A negative result means unreachable and would win the minimum, so it is replaced before
        // the comparison.
        least = std::min(least, distance < 0.0f ? kUnreachableOpponent : distance);
    }
    return least;
}

TileScore scoreTile(AiPlan& plan, uint64_t depth, core::Tile here, const PathStrike& strike)
{
    TileScore out{0, strike};
    const size_t cell = plan.grid.cell(here);
    if (plan.strikes()) {
        // A reference, so the strike computed on the first visit stays in the scratch for other
        // paths crossing this cell.
        TileAttack& cached = plan.scratch->tileAttacks[cell];
        if (!cached.done) cached = bestStrike(plan, here);
        // On a tie the strike from earlier on the path is kept, together with its step.
        if (cached.weapon && cached.score > strike.score)
            out.strike = {depth, cached.weapon, cached.score, cached.aim, cached.zone, cached.percent};
    }
    const PathStrike& carried = out.strike;
    int32_t total = carried.weapon ? carried.score : 0;
    if (plan.values.threat) total = wrapSub(total, wrapMul(plan.scratch->threatSum[cell], plan.threatWeight));
    if (plan.hasNearField) {
        const float near = plan.layer(kAiNearLayer)[cell];
        // The slack is a threshold and is not subtracted: 2.9 costs nothing, while 5.8 costs 5
        // times the guard weight.
        if (std::isfinite(near) && near > kNearSlack) total = wrapSub(total, wrapMul(wholePart(near), plan.guardWeight));
    }
    if (plan.decoyCount > 0) {
        float least = std::numeric_limits<float>::infinity();
        for (uint32_t which = 0; which < plan.decoyCount; ++which) {
            const float distance = reach(plan, kAiDecoyLayer + which, plan.decoyTiles[which], here);
            least = std::min(least, distance < 0.0f ? kUnreachableDecoy : distance);
        }
        // Only the nearest decoy pulls: at distance 4.4 the cost is 4 * opponentWeight *
        // decoyPull.
        total = wrapSub(total, wrapMul(wholePart(least), wrapMul(plan.opponentWeight, plan.values.decoyPull)));
    }
    // Distance to the guard tile or the opponents matters mainly while the path has no strike.
    // Guard mode without a guard tile falls through to the pull towards the nearest opponent.
    if (!carried.weapon && plan.mode == AiMode::Guard && plan.hasGuardTile) {
        float guard = reach(plan, kAiGuardLayer, plan.guardTile, here);
        if (guard < 0.0f) guard = kUnreachableGuard;
        total = wrapSub(total, wrapMul(plan.guardWeight, wholePart(guard)));
    } else if (!carried.weapon) {
        total = wrapSub(total, wrapMul(wholePart(nearestOpponent(plan, here)), plan.opponentWeight));
    } else if (plan.self.side == BattleSide::Enemy && plan.values.stepAway) {
        // The sign is reversed here: once an enemy has its strike, tiles farther from the
        // opponents score higher.
        total = wrapAdd(total, wrapMul(wholePart(nearestOpponent(plan, here)), plan.opponentWeight));
    }
    out.total = total;
    return out;
}

void evaluateTile(AiPlan& plan, uint64_t depth, core::Tile here, PathStrike& strike, std::span<const core::Tile> path)
{
    const TileScore scored = scoreTile(plan, depth, here, strike);
    // Handed on before the comparison, because later tiles need the strike even when this tile
    // does not become the best.
    strike = scored.strike;
    // Depth counts from 0 at the first path entry, so the length is one more.
    if (!beats(scored.total, depth + 1, plan.best.score, plan.best.pathLength)) return;
    AiPlanResult& best = plan.best;
    best.score = scored.total;
    best.pathLength = depth + 1;
    best.path = {};
    for (uint64_t entry = 0; entry <= depth && entry < path.size(); ++entry) best.path[entry] = path[entry];
    best.weapon = strike.weapon;
    best.aim = strike.weapon ? strike.aim : core::Tile{};
    best.zone = strike.weapon ? strike.zone : 0;
    best.percent = strike.weapon ? strike.percent : 0;
    best.hasStrike = strike.weapon ? 1 : 0;
    // The step may lie before the last tile: in a path of four tiles, step 1 means striking from
    // the second and then walking on.
    best.strikeStep = strike.weapon ? strike.step : 0;
}

} // namespace qm::ai
