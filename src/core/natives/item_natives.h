// The natives that make items and weapons, read and write the variables
// their state lives in ("place", "owner", "classic_id", "visible",
// "action", "angle", the position and the approach point), start an
// item's animation and ask whether an owner has ammunition for a weapon.
// Each has the native calling convention and answers int 0 unless said
// otherwise; the first argument of those taking an item may be "this".
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives::items {

// (name, class, owner or count, count): an item or weapon made from the
// class. A class name that is no safe relative path makes nothing.
void itemNew(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void weaponNew(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (item, animation, loop): starts the animation once, switches the idles
// off, then loops it when asked.
void animation(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (item, x, y, z) as floats, or (item, area, point, height): a point of the
// named area (-1 its control point) on the floor, with the approach point.
void setPos(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (item, angle): written as given; scripts pass the value the drawing reads.
void setAngle(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void setNameId(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Answers the item's "classic_id", -1 for no live item or weapon.
void getNameId(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (item, place): an int place; dropped to the ground (0) the item loses its
// owner, whose hand stance follows when it held the item.
void setPlace(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Answers the item's "place", -1 for no live item or weapon.
void getPlace(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void setVisible(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (item, action): a number, or an action's name ("none" 0, "walk" -1, else
// its Action row; an unknown name writes nothing).
void setFuncId(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (owner, weapon): 1 when a live stack of the weapon's ammunition with a
// count above 0 belongs to the owner (the empty name: to nobody), else 0.
void actorHasAmmo(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (weapon): 1 when any member of the party has ammunition for it, else 0.
void anyHeroHasAmmo(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::items
