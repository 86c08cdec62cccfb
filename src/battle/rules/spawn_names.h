// The names battle spawns give their objects: a base name followed by the
// spawn counter, in a name field of fixed size.
#pragma once

#include "platform/result.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm::battle {

inline constexpr size_t kSpawnNameCapacity = 32;
using SpawnName = std::array<char, kSpawnNameCapacity>;

// Writes `base` followed by `number` in decimal (no sign, no leading zeros)
// into `out` and gives the written name. Errors: NoSpaceLeft when the two do
// not fit in 32 bytes; `out` is then unchanged.
Result<std::string_view> appendNumber(SpawnName& out, std::string_view base, uint32_t number);

} // namespace qm::battle
