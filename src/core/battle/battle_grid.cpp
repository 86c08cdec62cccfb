/*
 * Supplies the battle's grid to queries and decides whether a fighter can walk, from its turn
 * counters and veto first and then from its script object.
 */
#include "core/battle/battle_grid.h"

#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

namespace qm::core {

GridView gridView(const BattleState& battle)
{
    return {battle.columns, battle.rows, battle.walkBlocks, battle.occupancy};
}

namespace {

bool moveLocked(const Object& object)
{
    // A missing variable leaves the fighter free; by type, the string "0" does too, while "0.5"
    // locks it.
    const VarSlot* locked = getVar<"move_locked">(object);
    if (!locked) return false;
    const Value& value = locked->value;
    if (value.isInt() || value.isFloat() || value.isString()) return value.toFloat() != 0.0f;
    return value.isBool() && value.asBool();
}

} // namespace

bool canWalk(const BattleFighter& fighter)
{
    if (fighter.sleepTurns > 0 || fighter.freezeTurns > 0 || fighter.walkVetoed) return false;
    if (const Object* object = fighter.object) {
        if (moveLocked(*object)) return false;
        if (traits::bit<"Immobile">(*object)) return false;
    }
    return true;
}

} // namespace qm::core
