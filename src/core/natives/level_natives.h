// The natives about the level as a whole: the switch to another level (held
// back or ignored while one is pending), the level's adventure variable
// ("progress" of the level object), walking forbidden or allowed in a named
// area, the heroes' floor inside a named path, and the level's name. Each
// has the native calling convention and answers int 0 unless said otherwise.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives::levels {

// (level): the level switch target, unless the call is held back or ignored;
// a name that is empty or no string leaves it as it was, and one that is no
// safe level name is not taken (warning "level::Load <name>: NotFound").
void load(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (level): as load; when no switch was pending before, the switch is the
// return from a battle exactly when the call set a target.
void loadAfterBattle(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (): "progress" as an integer; 0 without a level object or the variable.
void getAdvVar(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (n), (), (): "progress" becomes n, plus 1, minus 1, keeping its kind; a
// missing variable is not made.
void setAdvVar(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void incAdvVar(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void decAdvVar(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (): the World's level name.
void getName(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (area, ?floor): the area's walk cells closed or opened on the battle walk
// map for floor 1, else on the level walk map.
void forbidWalk(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void allowWalk(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (path, floor): the heroes inside the path change floor; the floor must be an int.
void testFloorChange(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::levels
