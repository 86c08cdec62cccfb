// The natives that steer a running battle as a whole: its outcome declared
// by script, the battle variables that fighters and the battle level hear
// about, and new fighters put on the grid. Outside a battle they do nothing.
#pragma once

#include "platform/result.h"
#include "script/runtime/native.h"
#include "script/values/value.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct BattleState;
struct World;
}

namespace qm::natives::battleNatives {

// Stores a deep copy of the value under the name (exact bytes), logs
// "  var <name> = <value>", then raises Fighter.OnVar(name, value) on every
// fighter that is not neutral, not removed and handles it, in list order,
// and Battle.OnVar(name, value) on the level object, in the runtime the
// objects live in (the World's own). Errors: OutOfMemory and those of the
// handlers (the first stops the rest).
Status setBattleVar(BattleState& battle, World& world, Runtime& runtime, std::string_view name, const Value& value);

// The common body of the three spawns: arguments (fighter, x, y); spawn side
// 0 enemy, 1 hero, 2 civilian. The new fighter's name, logged as "  spawn
// <name> <side> at <x>,<y> on turn <turn>"; nil outside a battle, with too
// few arguments, or when the battle made none. Errors: those of the battle's
// addFighterAt.
Result<Value> spawnFighter(World& world, std::span<const Value> args, uint8_t spawnSide, bool passive);

// (fighter, x, y): a new enemy or hero on the tile; its name, or nil.
void spawnEnemy(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void spawnHero(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (fighter, x, y, ai): a new civilian, passive unless ai is "normal"; another
// non-empty ai word spawns nothing.
void spawnCivilian(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

// (): the battle declared won, or lost; 1 in a battle, else 0.
void win(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void lose(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name): the battle variable, nil when none or outside a battle.
void getVar(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name, value): stores it and yields the value; int 0 outside a battle.
void setVar(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name, delta): the variable (nil or missing count as 0) plus the delta by
// the script language's addition; stores and yields the sum.
void addVar(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::battleNatives
