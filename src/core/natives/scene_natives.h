// The natives that start scriptlets and dialogs, queue cutscene videos,
// fade the screen in, show a signature picture and switch the interface
// between its modes. They leave requests in the World that the world tick,
// the frame and the HUD carry out. Each has the native calling convention
// and answers int 0.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives::scenes {

// (name): starts the level's scriptlet; a failure is a warning, not an error.
void startScriptlet(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name): in the World at the end of the calling-world chain, the scriptlet
// that follows the running one (the empty name: none), or started at once
// when none runs.
void setAddonScriptlet(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name): the dialog of that name; (name, id): the dialog `id` under `name`.
void dialog(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void dialogInit(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (): the screen goes from black to clear; held back for the new level when
// the script run that asked for a level switch calls it.
void fadeIn(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name, x, y, flag): a video for the player's queue. A name that is no safe
// relative path queues nothing and is a warning.
void playVideo(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (n): picture n from now on; none or a negative n switches it off.
void signature(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (on): the panorama bars.
void panorama(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (mode), an int: 2 interface off, 1 panorama off, 0 interface back with the
// camera on the hero; other modes and other tags do nothing.
void setMode(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// (name): "gui_safebox" opens the caller's safe box, "gui_staging" the
// battle's staging screen (in a battle only); ASCII case ignored.
void selectMode(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::scenes
