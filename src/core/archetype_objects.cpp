/*
 * Answers each object or item request with a successful Result that holds a null pointer, and
 * leaves its arguments unread.
 */
#include "core/archetype_objects.h"

namespace qm::world {

Result<Object*> createFromArchetype(World&, std::string_view, std::string_view, const ClassRecord&)
{
    return static_cast<Object*>(nullptr);
}

Result<Object*> createItem(World&, std::string_view, std::string_view, std::optional<std::string_view>,
                           std::optional<int32_t>, HostKind)
{
    return static_cast<Object*>(nullptr);
}

} // namespace qm::world
