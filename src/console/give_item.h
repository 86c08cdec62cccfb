// The items the console makes: "dbg_" + the World's debug item counter +
// "_" + the class file, owned by a hero and lying in its backpack.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::console {

inline constexpr size_t kItemNameCapacity = 96;

// The class file with ".s" appended unless it ends in exactly ".s".
std::string_view scriptFileName(World& world, std::string_view file);

// A new item (a weapon for "cw_" files) of the class file for the owner,
// the count written when given, then merged into an earlier ammo stack.
// None when the item creation made none. Errors: NoSpaceLeft when the name
// passes 96 bytes (no item is made), OutOfMemory and the creation's.
Result<Object*> giveItem(World& world, std::string_view file, std::string_view owner, std::optional<int32_t> count);

} // namespace qm::console
