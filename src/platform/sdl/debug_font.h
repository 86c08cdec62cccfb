// The renderer's built-in 8 × 8 debug font: printable ASCII in 5 × 8 strokes
// (baseline at row 6, descenders in row 7), one byte a row, bit 7 leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace qm::platform {

constexpr int kDebugGlyphSize = 8;

// The glyph of a byte; anything outside ' ' to '~' gets the one of '?'.
const std::array<uint8_t, kDebugGlyphSize>& debugGlyph(unsigned char c);

} // namespace qm::platform
