// What happens once a level's objects exist: actors placed from the level's
// placement list and its data block, the hero put at the level's entry, and
// the level's shown and entered events.
#pragma once

#include "core/catalogue/module_list.h"
#include "platform/result.h"

#include <optional>

namespace qm {
struct World;
}

namespace qm::world {

// The block the provider's level block key names, with its declaration;
// none for classic content or a key that names no block. Errors: OutOfMemory.
Result<std::optional<core::BlockRef>> levelBlock(const World& world);

// `arriving` is true for the restore after a level change, false at World
// creation. Errors: the first of the events, script calls and findActor.
Status applyPlacements(World& world, bool arriving);

// The selected hero on the first point of the path the level block's
// "entry" names. Errors: findActor's.
Status placeHeroAtEntry(World& world);

// "after_select_gui" and Level.OnShown; videos they queue are marked shown.
Status onLevelShown(World& world);

// Level.OnEnter, then Game.OnLevelEnter with the level object (or nil).
Status onLevelEnter(World& world);

} // namespace qm::world
