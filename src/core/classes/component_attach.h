// Attaching a script component to a world object: the component object with
// its parameters and variables, values checked against their declared
// types, the runtime class made once per World, and the marks it grants.
#pragma once

#include "platform/result.h"

#include <span>
#include <string_view>

namespace qm {
struct ComponentDecl;
struct NamedValue;
struct Object;
struct World;
}

namespace qm::world {

// Makes the component object (named after the component, owned by the host)
// and appends it to the host's components. Passed values go to `param`
// entries by exact name; other entries take their default, evaluated with
// the component as self, or keep the zero value of their kind. A value that
// fails its declared type is warned about and stored as nil converted.
// Errors: ScriptFault "<component> has no param <name>" (nothing is then
// attached), OutOfMemory, or a default's evaluation error.
Result<Object*> attachComponent(World& world, Object& host, const ComponentDecl& component,
                                std::span<const NamedValue> values);

} // namespace qm::world
