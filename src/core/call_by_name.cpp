/*
 * Calls an object's method by its text name; a name without a known id gives an empty CallResult
 * and never reaches the runtime.
 */
#include "core/call_by_name.h"

#include "script/names.h"
#include "script/runtime.h"

namespace qm::world {

CallResult callByName(Runtime& runtime, Object& object, std::string_view name, std::span<const Value> args)
{
    const std::optional<names::NameId> id = names::find(name);
    if (!id) return CallResult{};
    return runtime.callMethod(object, *id, name, args);
}

} // namespace qm::world
