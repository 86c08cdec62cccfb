/*
 * The level entry steps each succeed at once and leave the world unchanged.
 */
#include "core/level_entry.h"

namespace qm::world {

Status applyPlacements(World&, bool) { return success(); }

Status placeHeroAtEntry(World&) { return success(); }

Status onLevelShown(World&) { return success(); }

Status onLevelEnter(World&) { return success(); }

} // namespace qm::world
