// The objects console commands name: found by name ignoring ASCII case, and
// only when they have an engine record (a host); anything else counts as not
// found.
#pragma once

#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::console {

Object* findHosted(World& world, std::string_view name);
// The same, only when its host is an actor's: a fighter object.
Object* findActor(World& world, std::string_view name);
// The selected hero's object, when it has a host.
Object* selectedHero(World& world);

} // namespace qm::console
