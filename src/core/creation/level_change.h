// Moving the party from the running World into another level's World: the
// party and a held scene carried out of the old World, the old World kept by
// its level name or (a battle level) destroyed, the target World found,
// rebuilt from the kept snapshot or made new, and the party put into it;
// and the restore step every World the party comes back to runs.
#pragma once

#include "core/creation/world_host.h"
#include "core/world/deferred_calls.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// What a level change hands the application's side of the switch. It owns
// everything it holds: the held calls' arguments are deep copies in its own
// storage, so they outlive the old World (a battle World is destroyed).
struct ChangeResult {
    std::string oldLevel;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> storage;  // the held calls' arguments
    std::vector<natives::DeferredCall> deferred;
    // The scene the old World held for the switch, resumed in the new one.
    std::string scriptletName;
    uint64_t scriptletPosition = 0;
    std::string dialogName;  // empty: the held scene showed no dialog
    bool resumeScriptlet = false;
    bool freeOldPlayState = false;    // the old level was a battle level
    bool reuseKeptPlayState = false;  // the target World came from the kept Worlds
    bool afterBattle = false;         // a battle level was left, or the old World asked for the after-battle events
};

namespace world {

// Whether entering the level plays the battle transition. Under the
// project's rules with its modules loaded: a "battle" block of that name
// exists (ASCII case ignored). Otherwise its name holds "__"; under the
// project's rules that fall-back is counted.
bool usesTransition(const World& world, std::string_view name);

// Moves the party from the current World into the level `target`. Entering
// a battle level whose name has "__" as its third and fourth bytes from a
// normal level first keeps a snapshot of the whole game in the host. Errors:
// NoWorld without a current World, NotFound for a target that is no safe
// name, BadSave or OutOfMemory from the snapshot, and those of making,
// restoring and entering the target World. A failure before the old World
// is let go leaves it current; after, the old World is current again when
// it still exists (kept), else no World is current.
Result<ChangeResult> changeLevel(WorldHost& host, std::string_view target);

// The step every World the party comes back to runs: the pending switch,
// interaction, panorama, cutscene and fade cleared; the heroes enabled; the
// level's restore script, placements, entry and event; the placements the
// level change recorded for its actors; the anims' restore scripts and
// events; the shown event. The first error ends it.
Status restoreLevel(World& world);

} // namespace world
} // namespace qm
