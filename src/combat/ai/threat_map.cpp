/*
 * Estimates how dangerous each cell is in the opponents' next turn. buildThreatMap calls
 * opponentThreat for one opponent at a time and adds the result to the running sum, reusing a
 * single byte array between calls. opponentThreat first floods the walkable cells, then aims the
 * opponent's weapons from each of them. The scratch arrays must already match the grid, and the
 * sum must be built before scoreTile reads it.
 */
#include "combat/ai/threat_map.h"

#include "combat/ai/plan_tables.h"
#include "combat/ai/wrap_math.h"
#include "core/grid/attack_zone.h"
#include "core/grid/walk_field.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "rules/lookups/weapon_class.h"
#include "script/runtime/hook_families.h"

#include <algorithm>

namespace qm::ai {

namespace {

// Zone, aim kind and damage are looked up once per weapon, since the loops below need them again
// for every reachable cell.
struct OpponentWeapon {
    const rows::PatternRow* zone = nullptr;
    uint8_t aimKind = 0;
    int32_t maxDamage = 0;
};

} // namespace

void opponentThreat(AiPlan& plan, uint16_t opponent, std::span<uint8_t> threat)
{
    World& world = *plan.world;
    const BattleFighter& fighter = plan.battle->fighters[opponent];
    const std::span<float> field = plan.scratch->opponentWalk;
    core::walkField(plan.grid, field, fighter.tile, fighter.footprint, opponent,
                    static_cast<float>(walkRange(fighter)), core::kHeroDiagonalCost);
    std::array<Object*, world::kOwnedWeaponsCapacity> owned{};
    const uint32_t ownedCount =
        fighter.object ? world::weaponsOwnedBy(world.rules, world.runtime.objects, *fighter.object, owned) : 0;
    std::array<OpponentWeapon, world::kOwnedWeaponsCapacity> weapons{};
    for (uint32_t index = 0; index < ownedCount; ++index) {
        Object& weapon = *owned[index];
        rows::WeaponClassRow weaponClass;
        rules::weaponClass(world.rules, weaponClass, static_cast<uint32_t>(core::attackZoneNumber(world.rules, weapon)));
        weapons[index] = {core::attackZoneRow(world.rules, weapon), weaponClass.kind, varInt<"max_damage">(weapon)};
    }
    // Clearing here lets the caller reuse the array, and an opponent without weapons leaves it all
    // zero.
    std::fill(threat.begin(), threat.end(), uint8_t{0});
    const uint32_t columns = plan.grid.columns();
    for (size_t cell = 0; cell < field.size(); ++cell) {
        // Cells the walk does not reach hold no value of 0 or more; the negated test also turns
        // away NaN.
        if (!(field[cell] >= 0.0f)) continue;
        // Cells are numbered row by row: with 10 columns, cell 25 becomes column 5, row 2.
        const core::Tile from{static_cast<int32_t>(cell % columns), static_cast<int32_t>(cell / columns)};
        for (uint32_t index = 0; index < ownedCount; ++index) {
            const OpponentWeapon& weapon = weapons[index];
            if (!weapon.zone) continue;
            core::AimQuery query;
            query.from = from;
            query.mover = opponent;
            query.weaponKind = weapon.aimKind;
            // Occupants do not cut the aim short here, whereas bestStrike does stop at them.
            query.stopAtOccupants = false;
            const uint32_t count = core::aimTiles(plan.grid, *weapon.zone, query, plan.aims);
            for (uint32_t at = 0; at < count; ++at) {
                const core::AimTile& aim = plan.aims[at];
                if (aim.zone > 3) continue;
                // A 50 percent aim with 30 damage gives 1500 / 100 = 15.
                const int32_t blow = wrapDiv(wrapMul(aim.percentage, weapon.maxDamage), 100);
                if (blow <= 0) continue;
                // Capped before the cast, since a blow of 300 would otherwise be stored as 44.
                const auto value = static_cast<uint8_t>(std::min(blow, 255));
                const core::ZoneTiles cells = core::zoneTiles(plan.grid, *weapon.zone, aim.zone, {aim.x, aim.y});
                for (uint32_t c = 0; c < cells.count; ++c) {
                    uint8_t& strongest = threat[plan.grid.cell(cells.tiles[c])];
                    // Blows compete instead of adding up: 40 from one tile and 60 from another
                    // leave 60, as one opponent counts only with its strongest.
                    strongest = std::max(strongest, value);
                }
            }
        }
    }
}

void buildThreatMap(AiPlan& plan)
{
    const std::span<int16_t> sum = plan.scratch->threatSum;
    std::fill(sum.begin(), sum.end(), int16_t{0});
    const std::span<uint8_t> threat = plan.scratch->opponentThreat;
    for (uint32_t which = 0; which < plan.opponentCount; ++which) {
        opponentThreat(plan, plan.opponents[which], threat);
        for (size_t cell = 0; cell < sum.size(); ++cell)
            sum[cell] = static_cast<int16_t>(sum[cell] + threat[cell]);
    }
}

} // namespace qm::ai
