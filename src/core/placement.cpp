/*
 * Each placement call leaves the world and the object exactly as they were.
 */
#include "core/placement.h"

namespace qm::world {

void placeAtPathPoint(World&, Object&, std::string_view, int64_t, int32_t) {}

void placeOnTile(World&, Object&, float, float, float) {}

void placeOnTileByValues(World&, Object&, std::span<const Value>) {}

} // namespace qm::world
