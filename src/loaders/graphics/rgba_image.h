// RgbaImage: a decoded picture (bytes R, G, B, A per pixel, top row first) as
// every picture decoder hands it to the renderer, and the colour conversions
// that the classic 16-bit pictures share.
#pragma once

#include "platform/result.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm {

static_assert(std::endian::native == std::endian::little, "pixels are stored as little-endian 32-bit words");

// Owned pixel bytes: zero-filled, where large fresh buffers come straight from
// the system as zero pages, or left for a decoder that writes every byte.
class PixelBytes {
public:
    PixelBytes() = default;
    PixelBytes(PixelBytes&& other) noexcept : bytes_(std::move(other.bytes_)), size_(other.size_) { other.size_ = 0; }
    PixelBytes& operator=(PixelBytes&& other) noexcept
    {
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        other.size_ = 0;
        return *this;
    }

    // Zero-filled bytes; OutOfMemory when the system refuses them.
    static Result<PixelBytes> zeroed(size_t size);
    // Bytes whose every one the caller writes before anyone reads them.
    static Result<PixelBytes> forOverwrite(size_t size);

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    std::span<uint8_t> span() { return {bytes_.get(), size_}; }
    std::span<const uint8_t> span() const { return {bytes_.get(), size_}; }

private:
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Free> bytes_;
    size_t size_ = 0;
};

// The largest picture any decoder makes: 2^28 pixels (1 GiB of RGBA). Sizes
// come from files; one past this is refused before anything is allocated.
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;

struct RgbaImage {
    PixelBytes pixels;  // width × height × 4 bytes; empty for a picture with no pixels
    uint32_t width = 0;
    uint32_t height = 0;

    // A fully transparent picture: every byte 0. OutOfMemory past kMaxImagePixels.
    static Result<RgbaImage> blank(uint32_t width, uint32_t height);
    // A picture for a decoder that writes every pixel, so the zero fill is
    // left out. OutOfMemory past kMaxImagePixels.
    static Result<RgbaImage> forOverwrite(uint32_t width, uint32_t height);

    // A copy that owns its own pixels.
    Result<RgbaImage> clone() const;

    std::span<const uint8_t> bytes() const { return pixels.span(); }
    std::span<uint8_t> bytes() { return pixels.span(); }
};

namespace rgba {

// One pixel as it lies in memory: R in the lowest byte.
constexpr uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// RGB565 widened to 8 bits a channel by bit replication, fully opaque.
constexpr uint32_t fromRgb565(uint16_t word)
{
    const uint32_t r5 = word >> 11;
    const uint32_t g6 = (word >> 5) & 0x3F;
    const uint32_t b5 = word & 0x1F;
    return pack(r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2, 255);
}

inline void store(uint8_t* at, uint32_t pixel) { std::memcpy(at, &pixel, 4); }

#if defined(__SSE2__)
namespace detail {

// Eight RGB565 words in 16-bit lanes to eight pixels. Bit replication is a
// multiplication: a 5-bit channel c widens to c << 3 | c >> 2 = (c × 33) >> 2
// and a 6-bit one to (c × 65) >> 4, which the high half of a 16-bit product
// gives straight from the channel in place (red × 264, green × 8320).
inline void widen8(__m128i words, uint8_t* out)
{
    const __m128i r =
        _mm_mulhi_epu16(_mm_and_si128(words, _mm_set1_epi16(static_cast<short>(0xF800))), _mm_set1_epi16(264));
    const __m128i g = _mm_mulhi_epu16(_mm_and_si128(words, _mm_set1_epi16(0x07E0)), _mm_set1_epi16(8320));
    const __m128i b =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(words, _mm_set1_epi16(0x001F)), _mm_set1_epi16(33)), 2);
    const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8));
    const __m128i ba = _mm_or_si128(b, _mm_set1_epi16(static_cast<short>(0xFF00)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, ba));
}

inline __m128i load8Words(const uint8_t* words) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words)); }

} // namespace detail
#endif

// `count` little-endian RGB565 words at `words` into `count` pixels at `out`.
// Inline, as the run decoders call it for every short run: a run of eight or
// more ends with its last eight pixels, some of them written twice, rather
// than pixel by pixel.
inline void fromRgb565Words(const uint8_t* words, uint8_t* out, size_t count)
{
#if defined(__SSE2__)
    if (count >= 8) {
        size_t i = 0;
        for (; i + 8 <= count; i += 8) detail::widen8(detail::load8Words(words + 2 * i), out + 4 * i);
        if (i < count) detail::widen8(detail::load8Words(words + 2 * (count - 8)), out + 4 * (count - 8));
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i) {
        uint16_t word;
        std::memcpy(&word, words + 2 * i, 2);
        store(out + 4 * i, fromRgb565(word));
    }
}

// The same for big-endian words (the 3df textures).
void fromRgb565WordsBigEndian(const uint8_t* words, uint8_t* out, size_t count);

// `count` copies of one pixel; inline for the same reason, ending with an
// overlapping store of four pixels.
inline void fill(uint8_t* out, uint32_t pixel, size_t count)
{
#if defined(__SSE2__)
    if (count >= 4) {
        const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
        size_t i = 0;
        for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), four);
        if (i < count) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * (count - 4)), four);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i) store(out + 4 * i, pixel);
}

} // namespace rgba
} // namespace qm
