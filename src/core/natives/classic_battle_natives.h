// The natives the classic battle scripts call: props and fighters put on the
// battle grid, free tiles, a fighter's health, level and weapon skills, the
// turn number, the nearest fighter of a side and an enemy locked on a
// target. Each has the native calling convention and answers int 0 unless
// said otherwise.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives::classicBattle {

// (prop, u, v, degrees): an actor stood at grid point (u, v) of the placed
// battle grid, turned to the angle; answers 1 when placed.
void placeProp(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (fighter, column, row, p, q): the actor's appear request; with a placed
// battle grid it also stands at the centre of its footprint on the tile.
void appear(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (column, row): 1 in a battle for a tile on the grid that is not blocked and
// that no fighter holds.
void isFreeTile(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (fighter): its "hp" as an integer.
void getHp(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (fighter, hp): "hp" set from an int argument (any other kind is ignored);
// a bound call in a battle logs "  <name>: hp set <hp>".
void setHp(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (fighter, weapon id, level): the skill of the weapon's classic id.
void setWeaponSkill(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (fighter, level): "level" and the "experience" the rules' level rows give it.
void setLevel(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (): the battle's turn number; 0 outside a battle.
void turnNumber(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// ([column, row], side): the object of the nearest living fighter of the
// side word, the first listed on a tie; nil when none.
void nearest(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (): the heroes' turn ends, at once or, while the heroes' action still
// runs, when the battle tick finds it over.
void endTurn(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (column, row): a large time bomb of the rules' Device rows on the tile of
// the placed battle grid, named by its prefix and the next spawn number;
// answers 1 when laid.
void putLargeTimeBomb(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (enemy, target): the enemy's forced target by name and its "ai_mode" 1.
void lockTarget(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::classicBattle
