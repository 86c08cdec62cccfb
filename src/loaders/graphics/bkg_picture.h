// The classic level backgrounds ("bkg1", extension bkg): a picture of at most
// 8192 × 8192 assembled from RGB565 tiles. Pure decoding over bytes.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qm::bkg1 {

inline constexpr uint32_t kMaxSide = 8192;

// Every tile is checked against the picture and the data before the picture
// is allocated; parts that no tile covers stay transparent.
Result<RgbaImage> decode(std::span<const uint8_t> bytes);

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The width and height fields of a head, when exactly the first 20 bytes are
// given (the magic is not tested: a size question, not a decoding).
std::optional<PictureSize> sizeFromHead(std::span<const uint8_t> head);

} // namespace qm::bkg1
