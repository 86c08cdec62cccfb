// Small helpers the picture decoder tests share: bytes from text, and pixels
// read back from an RgbaImage.
#pragma once

#include "loaders/graphics/rgba_image.h"

#include <array>
#include <ostream>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

// Error codes print by name in failed expectations.
inline std::ostream& operator<<(std::ostream& out, Error error) { return out << errorName(error); }

} // namespace qm

namespace qm::media_testing {

using Pixel = std::array<uint8_t, 4>;

inline std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline Pixel pixelAt(const RgbaImage& image, uint32_t x, uint32_t y)
{
    const uint8_t* p = image.pixels.data() + (size_t{y} * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline std::vector<Pixel> allPixels(const RgbaImage& image)
{
    std::vector<Pixel> out;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) out.push_back(pixelAt(image, x, y));
    return out;
}

inline constexpr Pixel kClear = {0, 0, 0, 0};

} // namespace qm::media_testing
