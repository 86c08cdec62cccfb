/*
 * Turns an emission into the segments that a beam, emitter or ribbon follows. A plain emission
 * gives one segment; the two zone kinds gather the fighters in the running attack's zone, then
 * either join each one to the source or link them in a chain. The world is only read, and a zone
 * with nobody in it gives an empty list, which callers must expect.
 */
#include "fx/spawn/beam_targets.h"

#include "core/grid/attack_zone.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/spawn/placement.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qm::effects {
namespace {

// The fighters standing in the zone of the battle's running attack, in the
// order of the zone's cells, each once.
std::vector<EffectPoint> zoneFighters(const World& world, float height, float scale)
{
    std::vector<EffectPoint> points;
    const BattleState& battle = world.battle;
    if (!battle.active || battle.action.kind != BattleActionKind::Attack || battle.action.weapon == nullptr)
        return points;
    // Checked here because the number indexes the fighters below to find the attacker's tile.
    if (battle.action.fighter >= battle.fighters.size()) return points;
    const rows::PatternRow* row = core::attackZoneRow(world.rules, *battle.action.weapon);
    if (row == nullptr) return points;
    const core::GridView grid(battle.columns, battle.rows, battle.walkBlocks, battle.occupancy);
    const BattleFighter& attacker = battle.fighters[battle.action.fighter];
    const core::ZoneTiles cells = core::zoneTiles(grid, *row, battle.action.aim.direction, attacker.tile);
    std::array<bool, kMaxFighters> taken{};
    for (uint32_t i = 0; i < cells.count; ++i) {
        const uint16_t occupant = grid.occupant(grid.cell(cells.tiles[i]));
        // The bounds come first, since the number indexes both the fighters and `taken`. A fighter
        // met again on another cell is passed over.
        if (occupant >= battle.fighters.size() || occupant >= kMaxFighters || taken[occupant]) continue;
        const Object* fighter = battle.fighters[occupant].object;
        if (fighter == nullptr) continue;
        taken[occupant] = true;
        const objectVars::Position p = objectVars::position(*fighter);
        // Only the height is scaled, not the position: a height of 40 at scale 0.5 raises the
        // point by 20.
        points.push_back({p.x, p.y, p.z + height * scale});
    }
    return points;
}

float distanceSquared(EffectPoint a, EffectPoint b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

std::vector<BeamSegment> chained(std::vector<EffectPoint> targets, EffectPoint source, const rows::ChainSpec& chain)
{
    size_t links = targets.size();
    // A limit of 0, or one above the number of targets, links them all: of 5 targets, 3 gives 3
    // links, while 0 or 9 gives 5.
    if (chain.n > 0 && chain.n <= targets.size()) links = chain.n;
    std::vector<BeamSegment> segments;
    segments.reserve(links);
    EffectPoint from = source;
    for (size_t link = 0; link < links; ++link) {
        size_t nearest = 0;
        float best = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < targets.size(); ++i) {
            const float d = distanceSquared(from, targets[i]);
            // Strictly nearer, so of two equally near targets the one earlier in the zone's order
            // is linked first.
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        const EffectPoint next = targets[nearest];
        // A linked target leaves the list, so the chain never returns to it. As links never exceed
        // the targets, the search above always has one left.
        targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(nearest));
        // Each link waits one delay longer than the last: a delay of 4 gives 0, 4, 8. The product
        // is made in 64 bits and capped, so it cannot wrap to a short wait.
        const uint64_t delay = uint64_t{chain.delay} * link;
        segments.push_back({from, next, static_cast<uint32_t>(std::min<uint64_t>(delay, UINT32_MAX))});
        from = next;
    }
    return segments;
}

} // namespace

std::vector<BeamSegment> beamTargets(const World& world, const AttackerPose& attacker,
                                     const rows::Placement& emission, EffectPoint source, EffectPoint target)
{
    const rows::PlacementKind kind = emission.kind();
    // Only this case uses the target point; the zone kinds take their ends from the fighters.
    if (kind != rows::PlacementKind::EachHit && kind != rows::PlacementKind::Chain)
        return {{source, emitPoint(world, attacker, levelScale(world), emission, target), 0}};
    std::vector<EffectPoint> targets = zoneFighters(world, emissionHeight(emission), levelScale(world));
    if (kind == rows::PlacementKind::Chain)
        return chained(std::move(targets), source, std::get<rows::ChainSpec>(emission.value));
    std::vector<BeamSegment> segments;
    segments.reserve(targets.size());
    for (const EffectPoint& point : targets) segments.push_back({source, point, 0});
    return segments;
}

} // namespace qm::effects
