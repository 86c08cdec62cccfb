// Saved variables laid back onto an object, and saved object references
// made objects again: local ones by name or "owner#component", those of
// another level as far placeholders, one per distinct reference.
#pragma once

#include "core/objects/party_carry.h"
#include "platform/result.h"
#include "script/values/value.h"

#include <memory_resource>
#include <span>
#include <string_view>

namespace qm {
struct Object;
struct Runtime;
}

namespace qm::world {

// A saved object reference is an object value whose cell holds the text as
// its name and no object: "name", "level::name" or "owner#component". A
// cell with a qualifier stands for "qualifier::name". The cell and the text
// are made in `arena`. Errors: OutOfMemory.
Result<Value> savedReference(std::pmr::memory_resource& arena, std::string_view text);

// A local object by name, or else the component after the last '#' (exact
// bytes) of the object named before it ("owner#component").
Object* findLocal(const Runtime& runtime, std::string_view name);

// Each saved name the object has as a variable gets its resolved value,
// keeping the saved tag; names it lacks are passed over. Errors: OutOfMemory.
Status restoreVars(Runtime& runtime, std::string_view levelName, Object& object,
                   std::span<const SavedVariable> variables);

// The live value of a saved one: references resolved, lists and records
// resolved element by element, anything else copied deep. Nesting deeper
// than 64 lists or records gives BadSave. Errors: OutOfMemory, BadSave.
Result<Value> resolveSavedValue(Runtime& runtime, std::pmr::memory_resource& allocator, const Value& value,
                                std::string_view levelName);

} // namespace qm::world
