// JPEG pictures (extension jpg, the classic backgrounds that are no bkg),
// decoded from memory through stb_image into an RgbaImage.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"

#include <cstdint>
#include <span>

namespace qm::jpeg {

// BadJpeg for 2 GiB and more or anything stb_image cannot decode; the picture's
// size is read from its head first and refused past kMaxImagePixels
// (OutOfMemory) before the decoder allocates.
Result<RgbaImage> decode(std::span<const uint8_t> bytes);

} // namespace qm::jpeg
