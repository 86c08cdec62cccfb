// An object's classic variables file laid onto its declared variables: the
// "name=value" texts of the level's data become int and float values.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::world {

// The value's leading decimal digits as an unsigned number kept to its low
// 32 bits ("12abc" 12, "4294967301" 5); no sign is read, so "-5" gives 0.
int32_t leadingDigits(std::string_view value);

// Reads the file by the object's name through the World's provider. Names of
// 129 bytes or more, names that are no variable of the object and variables
// declared other than int or float are passed over. A name that is no safe
// relative path reads nothing, with the warning "<name>: NotFound". Errors:
// the provider's, OutOfMemory.
Status readClassicVars(World& world, Object& object);

} // namespace qm::world
