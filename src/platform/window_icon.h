// The window icon: a 256 × 256 RGBA picture drawn by the program itself, so
// that no picture file of unknown origin is built in.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::icon {

inline constexpr int kWindowSide = 256;

// Rows of kWindowSide × 4 bytes R, G, B, A: a quill over a moor at dusk on a
// round badge, transparent outside it, its edges smoothed.
std::vector<uint8_t> windowPixels();

} // namespace qm::icon
