/*
 * Destroys a fighter that blows up and turns its blast weapon into a strike to be fired later.
 * explode() marks the fighter removed, clears its cells in the occupancy grid, disables its
 * object, then decides on the visible effect and queues the strike. The queue in the battle state
 * stays sorted by the weapon's position in the world's object list, with a running sequence number
 * stamped on each entry.
 */
#include "combat/blast/explosions.h"

#include "combat/blast/blast_effects.h"
#include "core/battle/battle_log.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/runtime.h"

#include <algorithm>
#include <optional>

namespace qm::battle {
namespace {

// Clears the square of footprint by footprint cells that starts at the fighter's tile, skipping
// what lies outside the grid.
void freeFootprint(BattleState& battle, const BattleFighter& fighter)
{
    for (uint32_t dy = 0; dy < fighter.footprint; ++dy) {
        for (uint32_t dx = 0; dx < fighter.footprint; ++dx) {
            const int64_t column = int64_t{fighter.tile[0]} + dx;
            const int64_t row = int64_t{fighter.tile[1]} + dy;
            // Without the column check a cell past the right edge would land in the next row: with
            // 10 columns, column 10 of row 2 gives cell 30, which is column 0 of row 3.
            if (column < 0 || row < 0 || column >= battle.columns || row >= battle.rows) continue;
            const size_t cell = static_cast<size_t>(row) * battle.columns + static_cast<size_t>(column);
            if (cell < battle.occupancy.size()) battle.occupancy[cell] = kNoFighter;
        }
    }
}

Object* blastWeapon(World& world, const Object& object)
{
    const VarSlot* slot = getVar<"blast_weapon">(object);
    if (!slot || slot->value.tag != ValueTag::String) return nullptr;
    return world.runtime.findObject(slot->value.asString());
}

// The first source with an answer decides: the object's own setting, then its weapon's, and last
// the weapon's classic id, which counts only outside project rules.
bool showsExplosion(World& world, const Object& object, const Object* weapon)
{
    const bool engineRules = world.rules.projectRules();
    if (const std::optional<bool> own = objectVars::explodable(object, engineRules)) return *own;
    if (!weapon) return false;
    if (const std::optional<bool> weapons = objectVars::explodable(*weapon, engineRules)) return *weapons;
    return !engineRules && objectVars::classicIdInt(*weapon) == kExplodingBlastId;
}

} // namespace

uint32_t objectListPosition(const World& world, const Object* object)
{
    const std::vector<Object*>& objects = world.runtime.objects;
    const auto found = std::find(objects.begin(), objects.end(), object);
    return found == objects.end() ? 0 : static_cast<uint32_t>(found - objects.begin());
}

Status queueDelayedStrike(BattleState& battle, DelayedStrike strike)
{
    return catchOutOfMemory([&]() -> Status {
        // upper_bound places the strike behind those of an equal key, so ties keep their order of
        // arrival: a key of 5 going into 2, 5, 5, 9 lands at index 3.
        const ptrdiff_t at = std::upper_bound(battle.delayedStrikes.begin(), battle.delayedStrikes.end(),
                                              strike.orderKey,
                                              [](uint32_t key, const DelayedStrike& entry) {
                                                  return key < entry.orderKey;
                                              }) -
                             battle.delayedStrikes.begin();
        strike.sequence = battle.delayedSequence + 1;
        battle.delayedStrikes.insert(battle.delayedStrikes.begin() + at, strike);
        // Advanced only once the insert has succeeded, so a failed allocation uses up no sequence
        // number.
        ++battle.delayedSequence;
        return success();
    });
}

Status explode(BattleState& battle, World& world, uint16_t index)
{
    if (index >= battle.fighters.size()) return success();
    BattleFighter& fighter = battle.fighters[index];
    if (fighter.removed) return success();
    // Set before anything else, so that a second call for the same fighter stops at the check
    // above and neither counts nor queues it twice.
    fighter.removed = 1;
    freeFootprint(battle, fighter);
    Object* object = fighter.object;
    if (object) {
        if (object->host) object->host->deleted |= 1;
        object->enabled = 0;
    }
    if (Object* level = world.currentLevel)
        setVarInt<"enemies_killed">(*level, varInt<"enemies_killed">(*level) + 1);
    if (!object) return success();
    Object* weapon = blastWeapon(world, *object);
    const bool explosion = showsExplosion(world, *object, weapon);
    battleLog::explodes(battle.battleLog, object->name, explosion ? " (explosion)" : "");
    if (explosion) explosionAt(world, fighter.tile);
    if (!weapon) return success();
    DelayedStrike strike;
    strike.weapon = weapon;
    strike.orderKey = objectListPosition(world, weapon);
    strike.target = fighter.tile;
    strike.countdown = kBlastDelayTicks;
    strike.attacker = index;
    strike.creditedFighter = static_cast<uint16_t>(fighter.lastAttacker);
    strike.credit = fighter.hasLastAttacker;
    return queueDelayedStrike(battle, strike);
}

} // namespace qm::battle
