// The fighter effect rows: the flash and hit effects a kind of fighter shows
// with an effect source, over the weapon's own rows.
#pragma once

#include "rules/rows/row_types.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::fighterFx {

// The first FighterFx row for the fighter-effect key and the source: a key
// written as a name counts as its classic id (-1 when the catalogue lacks
// it); a row that leaves out its second key (the weapon) matches with every
// source. None when no row matches. Stale project rules count a classic fallback and take the
// built-in rows.
const rows::FighterFxRow* find(World& world, int32_t key, int32_t source);

} // namespace qm::fighterFx
