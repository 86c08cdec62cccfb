// The questions the battle asks scripts about a fighter: where it should
// face, whether it acts once more, whether it may be struck at all, and the
// battle level's word when enemies appear. Each reads the answer by its
// value tag with the conversion the battle relies on.
#pragma once

#include "core/grid/grid_view.h"
#include "platform/result.h"

#include <optional>

namespace qm {
struct Object;
struct World;
}

namespace qm::core {

// Battle.OnEnemiesAppear() on the battle level object (every component
// answers); raised when the battle begins and at each enemy turn's end.
// Errors: those of the call.
Status battleOnEnemiesAppear(World& world, Object& level);

// Fighter.StandAngle(after_move), the first answer, in radians: an int by
// value, a float as is, a string parsed as a float (0 when it is not a
// number), a bool 0 or 1, an object, list or record 0. Nil, no answer or a
// failed call give none (the error is dropped).
std::optional<float> fighterStandAngle(World& world, Object& object, bool afterMove);

// Fighter.ExtraAction(), the first answer: true for a nonzero int or float
// (negative zero is zero), a non-empty string, true, an object, a list or a
// record; false for nil or no answer. Errors: those of the call.
Result<bool> fighterExtraAction(World& world, Object& object);

// Fighter.CanBeStruck(from_tile) on the target, asked only when its trait
// mask has the method: true when a component vetoes (the strike misses);
// `fromTile` is the attacker's tile, handed over as the tile value [x, y].
// Errors: OutOfMemory for the tile value, and those of the call.
Result<bool> fighterRefusesStrike(World& world, Object& target, Tile fromTile);

} // namespace qm::core
