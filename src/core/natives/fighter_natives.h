// The natives that act on one fighter of the running battle: its damage,
// states and forced target, its side, life and last attacker, a floating
// text over it, its transformation into another fighter, its guard tile and
// its classic marks. Each has the native calling convention; outside a
// battle, or for an object without a fighter, each does nothing and answers
// int 0 (nil for GetLastAttacker, the empty text for Side).
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives::fighterNatives {

// (who, amount, kind, from): the fighter loses the amount through the
// battle's damage, its last attacker set to from's fighter; a removed or
// neutral fighter takes nothing. Answers 1 in a battle.
void damage(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (who, into, anim, idle, sound): the fighter morphs into a block path, a
// classic fighter file that loads, or the generated file of a bare fighter
// script name, keeping its "hp"; answers 1 when it started.
void transform(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (actor, column, row): the actor guards the tile; its "ai_mode" becomes
// guard (3). No battle needed; always answers 0.
void guardTile(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (who, state, turns): sets one state counter (not added) to turns, 1 when
// not given; "defend" sets the defending flag for turns above 0. Answers 1
// for a known state.
void addState(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (who, target): the forced target, cleared without a fighter to aim at.
void setTarget(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (who): the object of the fighter that hit it last, or nil.
void lastAttacker(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (who, name): the object's first classic mark component of that exact
// name, or nil; no battle needed.
void markComponent(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (who): "hero", "enemy", "neutral" or "civilian"; the empty text otherwise.
void side(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (who): 1 while the fighter is not removed.
void isAlive(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (who, text): a floating popup text over the fighter; answers 1.
void popup(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::fighterNatives
