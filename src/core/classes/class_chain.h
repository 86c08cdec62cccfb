// The chain of blocks an object made from a data block takes its values
// from: its archetypes (deepest first), the same_as target whose items it
// copies, and the items that name other blocks, rule rows or classic codes,
// turned into the numbers the engine reads.
#pragma once

#include "core/catalogue/module_list.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::classes {

// Chains deeper than this fail with ArchetypeCycle.
inline constexpr uint32_t kMaxChainDepth = 16;

// Whether the block is one of its declaration's own blocks, not a nested one.
bool isTopLevel(const core::BlockRef& ref);
// Whether the block or a block of its archetype chain (up to 17 archetypes)
// has an item of that exact name.
bool chainHasItem(World& world, core::BlockRef ref, std::string_view name);

// Applies the archetype chain, then the same_as target's inherited items,
// the block's own values, the target's values for the block's empty
// declarations and the block's references. Callers pass depth 0. Errors:
// ArchetypeCycle, NoArchetype, NoAction, NoWeaponClass, OutOfMemory; a
// script fault in any block is a warning and the chain goes on.
Error applyChain(World& world, Object& object, const core::BlockRef& ref, uint32_t depth);

// The block that `ref`'s block derives from: a block of its kind by its
// archetype name, searched from its declaration; none without a checker or
// when no such block exists. Each answer is kept in the World while the
// checker's blocks stay as they are: objects of a level ask for the same
// archetypes again and again.
std::optional<core::BlockRef> archetypeOf(World& world, const core::BlockRef& ref);

// The block that the block's "same_as" item names (its path may end in a
// kind filter "<kind>"), other than the block itself, in block kind order.
std::optional<core::BlockRef> sameAsTarget(World& world, const Block& block);

// Phase 0 copies the target's items the block inherits, before the block's
// own values; phase 1 fills the block's declarations without a value from
// the target's items of their names.
Error applySameAs(World& world, Object& object, const core::BlockRef& own, const core::BlockRef& target,
                  uint32_t phase);

// The six reference passes over the block's items: ammo, thrown and
// pickable; action numbers; a weapon's effect sources and weapon classes;
// the battle class; the camera record. Errors: NoArchetype, NoAction,
// NoWeaponClass (each of the last two after its error line), ArchetypeCycle,
// OutOfMemory.
Error applyReferences(World& world, Object& object, const core::BlockRef& ref);

// The block's classic id: its own int "classic_id", its archetype's, or the
// catalogue's id of its qualified name (0 when there is none). Errors:
// ArchetypeCycle, NoArchetype.
Result<uint32_t> blockClassicId(World& world, const core::BlockRef& ref, uint32_t depth);

} // namespace qm::classes
