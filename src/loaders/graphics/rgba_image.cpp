/*
 * Allocates pixel buffers, builds pictures on them and converts big-endian RGB565 words. The
 * public factories go through makeImage, which checks the size limit before it picks a zeroed or
 * an unfilled buffer. Both kinds of buffer are released with free, matching the C allocation calls
 * that make them.
 */
#include "loaders/graphics/rgba_image.h"

#include "loaders/store/read_le.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm {

void PixelBytes::Free::operator()(uint8_t* p) const { std::free(p); }

Result<PixelBytes> PixelBytes::zeroed(size_t size)
{
    PixelBytes out;
    // calloc and malloc may return null for a size of 0, which the check below would take for
    // OutOfMemory; an empty buffer is a success here.
    if (size == 0) return out;
    out.bytes_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!out.bytes_) return Error::OutOfMemory;
    out.size_ = size;
    return out;
}

Result<PixelBytes> PixelBytes::forOverwrite(size_t size)
{
    PixelBytes out;
    if (size == 0) return out;
    out.bytes_.reset(static_cast<uint8_t*>(std::malloc(size)));
    if (!out.bytes_) return Error::OutOfMemory;
    out.size_ = size;
    return out;
}

namespace {

Result<RgbaImage> makeImage(uint32_t width, uint32_t height, bool zeroed)
{
    const uint64_t pixels = uint64_t{width} * height;
    // Two 32-bit factors cannot overflow 64 bits, and past this check the byte size is at most
    // 2^30, so the cast below loses nothing even where size_t has 32 bits.
    if (pixels > kMaxImagePixels) return Error::OutOfMemory;
    const size_t size = static_cast<size_t>(pixels) * 4;
    RgbaImage image;
    QM_TRY_ASSIGN(image.pixels, zeroed ? PixelBytes::zeroed(size) : PixelBytes::forOverwrite(size));
    image.width = width;
    image.height = height;
    return image;
}

} // namespace

Result<RgbaImage> RgbaImage::blank(uint32_t width, uint32_t height) { return makeImage(width, height, true); }

Result<RgbaImage> RgbaImage::forOverwrite(uint32_t width, uint32_t height) { return makeImage(width, height, false); }

Result<RgbaImage> RgbaImage::clone() const
{
    QM_TRY_ASSIGN(RgbaImage copy, forOverwrite(width, height));
    // The fields are public, so width and height may no longer match the buffer; the copy below
    // relies on equal sizes.
    if (copy.pixels.size() != pixels.size()) return Error::BadData;
    if (pixels.size() != 0) std::memcpy(copy.pixels.data(), pixels.data(), pixels.size());
    return copy;
}

namespace rgba {
namespace {

#if defined(__SSE2__)
inline __m128i swapBytes(__m128i words) { return _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8)); }
#endif

} // namespace

void fromRgb565WordsBigEndian(const uint8_t* words, uint8_t* out, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8)
        detail::widen8(swapBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 2 * i))), out + 4 * i);
#endif
    // The last count % 8 pixels, or all of them without SSE2. The bytes F8 00 make the word
    // 0xF800, which is opaque red.
    for (; i < count; ++i)
        store(out + 4 * i, fromRgb565(static_cast<uint16_t>(words[2 * i] << 8 | words[2 * i + 1])));
}

} // namespace rgba
} // namespace qm
