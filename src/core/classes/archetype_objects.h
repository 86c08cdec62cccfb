// Objects made while a level runs, from an archetype: a data block through
// the World's archetype resolver, or else a classic script class; and items
// and weapons given an owner and a count.
#pragma once

#include "core/objects/host.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::world {

// None, with a warning, when the archetype names nothing. `name` must live
// as long as the object. Errors: the resolver's or createObject's (OutOfMemory).
Result<Object*> createFromArchetype(World& world, std::string_view name, std::string_view archetype,
                                    const ClassRecord& hostTemplate);

// An item (kind 4) or weapon (kind 6) with its class's set-up run ("class_init",
// Item.OnClassInit, "init", Object.OnCreate), then "owner", "place" and
// "count". None when the name is empty or taken. Errors: OutOfMemory and the
// script calls' (the object then stays in the World).
Result<Object*> createItem(World& world, std::string_view name, std::string_view archetype,
                           std::optional<std::string_view> owner, std::optional<int32_t> count, HostKind kind);

} // namespace qm::world
