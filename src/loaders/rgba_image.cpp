/*
 * Provides zero-filled pixel storage and builds blank images, copies and RGB565 conversions on it.
 */
#include "loaders/rgba_image.h"

#include "loaders/read_le.h"

#include <cstdlib>

namespace qm {

// The bytes come from calloc, so they must go back through free, not delete.
void PixelBytes::Free::operator()(uint8_t* p) const { std::free(p); }

Result<PixelBytes> PixelBytes::zeroed(size_t size)
{
    PixelBytes out;
    // calloc may return null for size 0, which would pass for a failed allocation below.
    if (size == 0) return out;
    out.bytes_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!out.bytes_) return Error::OutOfMemory;
    out.size_ = size;
    return out;
}

Result<RgbaImage> RgbaImage::blank(uint32_t width, uint32_t height)
{
    // Widened before multiplying: 65,536 × 65,536 would wrap to 0 in 32 bits.
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels > kMaxImagePixels) return Error::OutOfMemory;
    RgbaImage image;
    QM_TRY_ASSIGN(image.pixels, PixelBytes::zeroed(static_cast<size_t>(pixels) * 4));
    image.width = width;
    image.height = height;
    return image;
}

Result<RgbaImage> RgbaImage::clone() const
{
    QM_TRY_ASSIGN(RgbaImage copy, blank(width, height));
    // The copy is sized from width and height, so a pixel buffer that disagrees with them would
    // overrun the copy or leave part of it blank.
    if (copy.pixels.size() != pixels.size()) return Error::BadData;
    if (pixels.size() != 0) std::memcpy(copy.pixels.data(), pixels.data(), pixels.size());
    return copy;
}

namespace rgba {

void fromRgb565Words(const uint8_t* words, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) store(out + 4 * i, fromRgb565(readU16(words + 2 * i)));
}

} // namespace rgba
} // namespace qm
