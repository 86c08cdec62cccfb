// The launcher's pictures, drawn by the program itself: six white icons on
// transparent ground, tinted when drawn, and the key art behind both screens.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::launcher {

enum class Icon : uint8_t { Gear, Information, BackArrow, CheckMark, Warning, Play };
inline constexpr int kIconCount = 6;
inline constexpr int kIconSide = 48;
inline constexpr int kKeyArtWidth = 1000;
inline constexpr int kKeyArtHeight = 900;

// Rows of kIconSide × 4 bytes R, G, B, A: white, the shape in the alpha.
std::vector<uint8_t> iconPixels(Icon icon);

// Rows of kKeyArtWidth × 4 bytes, opaque: a ruined city's towers against a
// dusk sky.
std::vector<uint8_t> keyArtPixels();

} // namespace qm::launcher
