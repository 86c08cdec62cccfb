// The level's scripted scenes: starting one by name (read once into the
// World's cache, queued while a dialog plays), and the world tick's step that
// serves the running scene's wait and runs its commands until the next wait.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

#include <string_view>

namespace qm {
struct GameData;
}

namespace qm::scene {

// Starts, queues or ignores the scriptlet `name` in the World that the
// calling-World links end at. A name the level lacks starts nothing and
// gives success; no loader gives NotFound and a loader's error is passed on,
// and neither keeps a cache entry. OutOfMemory when a copy cannot be kept.
Status startScriptlet(World& world, std::string_view name);

// The scene step of the world tick: the first error of a scene command or of
// the end-of-scene actions; the tick ends with it.
Status step(World& world);

// The warning "scriptlet <name>: <error name>".
void warnScriptlet(std::string_view name, Error error);

// The World's loader over the level's provider: NotFound and disabled
// scriptlets become entries marked missing.
ScriptletLoader providerLoader(GameData& data);

} // namespace qm::scene
