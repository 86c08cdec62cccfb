// Calls of an object's script functions by a name world code holds as text:
// the classic lifecycle functions ("init", "post_init", "allowRender", ...).
#pragma once

#include "script/runtime/hooks.h"

#include <span>
#include <string_view>

namespace qm {
struct Object;
struct Runtime;
}

namespace qm::world {

// The object's method of that name (its class chain, then its components)
// run with the arguments. A name never interned has no method anywhere and
// is not added to the name table. No method: no answer, no error.
CallResult callByName(Runtime& runtime, Object& object, std::string_view name, std::span<const Value> args);

} // namespace qm::world
