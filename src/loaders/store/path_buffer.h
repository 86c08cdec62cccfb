// The fixed buffers that lookup paths are built in: a path that does not fit
// is answered as not found, never truncated.
#pragma once

#include <array>
#include <cstddef>

namespace qm {

inline constexpr size_t kPathBufferSize = 256;       // engine and classic paths
inline constexpr size_t kWalkBufferSize = 512;       // a case-insensitive folder walk
inline constexpr size_t kPackageNameBufferSize = 272; // "src/assets/" + an engine path

using PathBuffer = std::array<char, kPathBufferSize>;
using WalkBuffer = std::array<char, kWalkBufferSize>;

} // namespace qm
