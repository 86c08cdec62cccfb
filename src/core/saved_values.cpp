/*
 * Restoring touches no variable and reports success; resolving gives a default-constructed value
 * for whatever is passed.
 */
#include "core/saved_values.h"

namespace qm::world {

Status restoreVars(Runtime&, std::string_view, Object&, std::span<const SavedVariable>) { return success(); }

Result<Value> resolveSavedValue(Runtime&, std::pmr::memory_resource&, const Value&, std::string_view)
{
    return Value();
}

} // namespace qm::world
