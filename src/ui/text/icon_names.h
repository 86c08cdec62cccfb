// The names of the pictures an object or a weapon class is shown with.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui {

// The object's "icon" when it holds a text; empty otherwise (a number, none).
std::string_view iconName(const Object& object);

// The icon the weapon rows give for a classic id, keyed (while the engine's
// own rules are on) by the first weapon of the world with that "classic_id";
// may be empty.
std::string_view weaponRowOfClass(World& world, uint32_t classicId);

} // namespace qm::ui
