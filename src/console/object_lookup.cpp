/*
 * Narrows the runtime's name search to objects with a host, then to actors or the selected hero,
 * so callers can read `object->host` without a null check.
 */
#include "console/object_lookup.h"

#include "core/world/world.h"

namespace qm::console {

Object* findHosted(World& world, std::string_view name)
{
    if (name.empty()) return nullptr;
    Object* object = world.runtime.findObject(name);
    return object != nullptr && object->host != nullptr ? object : nullptr;
}

Object* findActor(World& world, std::string_view name)
{
    Object* object = findHosted(world, name);
    return object != nullptr && object->host->kind == HostKind::Actor ? object : nullptr;
}

Object* selectedHero(World& world)
{
    return findHosted(world, std::string_view(world.selectedHero));
}

} // namespace qm::console
