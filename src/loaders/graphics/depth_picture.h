// The classic depth pictures ("zbc1", extension zbf): width × height 16-bit
// depth values in a run-coded stream. Pure decoding over bytes.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

struct DepthPicture {
    std::vector<uint16_t> depths;  // row-major, width × height values
    uint32_t width = 0;
    uint32_t height = 0;
};

namespace zbc1 {

// The stream is walked once without writing before anything is allocated, so
// a head that claims more values than the stream holds costs nothing.
Result<DepthPicture> decode(std::span<const uint8_t> bytes);

// The picture as the viewer shows it: each depth's high byte as an opaque grey,
// decoded straight from the stream.
Result<RgbaImage> decodeGrey(std::span<const uint8_t> bytes);

// The same grey picture from decoded depths.
Result<RgbaImage> toGrey(const DepthPicture& picture);

} // namespace zbc1
} // namespace qm
