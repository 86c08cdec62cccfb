/*
 * Looks the text up without interning it and passes id, text and arguments on only when an id
 * exists.
 */
#include "core/objects/call_by_name.h"

#include "script/values/names.h"
#include "script/runtime/runtime.h"

namespace qm::world {

CallResult callByName(Runtime& runtime, Object& object, std::string_view name, std::span<const Value> args)
{
    const std::optional<names::NameId> id = names::find(name);
    if (!id) return CallResult{};
    return runtime.callMethod(object, *id, name, args);
}

} // namespace qm::world
