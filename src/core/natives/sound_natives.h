// The natives that put sounds into the level: a sound at the calling
// object, one picked at random from a list and played at a point, and an
// ambient-sound object. The first two queue requests in the World that the
// frame's sound update plays; each answers int 0.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives::sounds {

// (name, ?loop): the sound at the caller's anchor on the level picture (not
// placed when the caller has none); it loops when the second argument is a
// non-zero int. Anything but a non-empty text as the name does nothing.
void play(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (x, y, names, ?chance): one of the first ten comma-separated names, picked
// by the tick count, played at (x, y); with a chance n above 0 only on one
// draw in n.
void playRandom2D(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name, x, y, sound): a new ambient-sound object of that name at (x, y)
// sounding `sound`; nothing when the name is empty or taken.
void newAmbient(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::sounds
