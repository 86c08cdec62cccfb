// Writing one data block into one existing world object: its variable
// declarations, its items (typed by the class schema under the engine's own
// rules, enum names resolved), its own code and its attach entries.
#pragma once

#include "platform/error.h"
#include "script/values/script_error.h"
#include "script/values/value.h"

#include <string_view>

namespace qm {
struct Block;
struct Decl;
struct Object;
struct Runtime;
struct VarSlot;
struct World;
}

namespace qm::world {

// Item names longer than this are refused.
inline constexpr size_t kBlockNameCapacity = 128;

// The declarations, items, own code and attach entries of the block, in
// that order, evaluated with the object as self; names resolve relative to
// the declaration. The first error returns at once and what was written
// stays. Errors: OutOfMemory, ScriptFault (lastError set: a name too long,
// own code that did not link, no such component, or a failing expression),
// or what an attach passes up.
// A block of the checked modules, whose items' engine fields are looked up
// once for every World that shares the modules, or one the engine made for
// a single write.
enum class BlockSource : uint8_t { Modules, Made };

Error applyBlockValues(World& world, Object& object, const Decl& decl, const Block& block, BlockSource source);

// Stores the value into the slot converted to the slot's declared kind, its
// texts and items copied into the world's arena. Errors: OutOfMemory.
Error storeConverted(Runtime& runtime, VarSlot& slot, const Value& value);

// The caller's rule for a block it applies: a script fault is a warning
// "<object>: <error>" and the work goes on (None); other errors pass.
Error warnScriptFault(const Runtime& runtime, const Object& object, Error error);

} // namespace qm::world
