// The natives about the heroes: who is selected, whether a name is a hero in
// play, whether any hero stands in an area; switching the party's heroes on
// and off for scripted scenes, taking a hero into the party or out of it,
// and placing the party on the points of an area. Each has the native
// calling convention and answers int 0 unless said otherwise.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives::heroes {

// (): the selected hero's name.
void selectedHero(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name): 1 for an enabled actor with the hero flag, in the party or not.
void isHero(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (area): 1 when an enabled, placed hero's picture point is inside the area.
void heroInArea(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (): every hero of the party ("outside_party" 0) is enabled.
void enableHeroes(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (): every hero of the party but the selected one is disabled; held back
// for the new level when the script run that asked for a level switch calls it.
void disableHeroes(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name, on): a hero made from a hero class joins the party or leaves it;
// the roles follow.
void enableEnumerate(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (area, mode): the party on the area's points and the camera on the hero;
// answers 1 when placed, 0 for no area name or a call held back.
void placeHeroes(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::heroes
