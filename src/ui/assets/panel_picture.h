// The HUD panel's built-in picture: a riveted dark-metal plate of 222 × 444
// pixels drawn by the program itself, so that no picture file of unknown
// origin is built in.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"

#include <cstdint>

namespace qm::ui {

inline constexpr uint32_t kPanelWidth = 222;
inline constexpr uint32_t kPanelHeight = 444;

// Opaque RGBA: brushed dark steel, a bevelled rim and a rivet in each
// corner and along the long sides. Errors: OutOfMemory.
Result<RgbaImage> panelPicture();

} // namespace qm::ui
