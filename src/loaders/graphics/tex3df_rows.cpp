/*
 * Converts a run of 3df texels into RGBA pixels of four bytes each. The chosen vector kernels take
 * a leading part of the run and report how many texels they did; the portable code then continues
 * from that texel, so a kernel that returns 0 still leaves a complete result. The processor is
 * probed once, and the convertTexels form without a kernel argument keeps using the last entry of
 * that list. The caller provides count readable texels and room for 4 * count bytes.
 */
#include "loaders/graphics/tex3df_rows.h"

#include "loaders/store/read_le.h"
#include "loaders/graphics/rgba_image.h"

#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::tex3df {
namespace {

// Multiplying a nibble by 17 repeats it in both halves of the byte, so 0 stays 0 and 15 becomes
// 255. The word 0x8F0A gives A = 136, R = 255, G = 0, B = 170.
uint32_t fromArgb4444(uint32_t w)
{
    return rgba::pack(((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17, (w >> 12) * 17);
}

uint32_t fromArgb1555(uint32_t w)
{
    // The top three bits of each field are repeated below it to reach the full range: 31 gives 248
    // | 7 = 255 and 16 gives 128 | 4 = 132.
    const uint32_t r5 = (w >> 10) & 31, g5 = (w >> 5) & 31, b5 = w & 31;
    return rgba::pack(r5 << 3 | r5 >> 2, g5 << 3 | g5 >> 2, b5 << 3 | b5 >> 2, (w & 0x8000) ? 255 : 0);
}

uint32_t fromAi88(uint32_t w)
{
    const uint32_t i = w & 0xFF;
    return rgba::pack(i, i, i, w >> 8);
}

#if defined(__SSE2__)
// Eight big-endian texel words in 16-bit lanes, byte order fixed.
__m128i loadWords(const uint8_t* in)
{
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // File bytes 12 34 load as 0x3412; the two shifts give 0x1200 and 0x0034, which join to
    // 0x1234.
    return _mm_or_si128(_mm_slli_epi16(raw, 8), _mm_srli_epi16(raw, 8));
}

// Eight pixels from their channels, one byte value in each 16-bit lane.
void storePixels(__m128i r, __m128i g, __m128i b, __m128i a, uint8_t* out)
{
    // Each lane must hold at most 255, or a channel would spill into its neighbour. Interleaving
    // the R, G words with the B, A words then leaves the bytes in R, G, B, A order.
    const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8));
    const __m128i ba = _mm_or_si128(b, _mm_slli_epi16(a, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, ba));
}

// The input must be masked to 0..31 first, so that the result stays within a byte.
__m128i widen5(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); }
__m128i widen4(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 4), v); }

void argb4444Block(const uint8_t* in, uint8_t* out)
{
    const __m128i w = loadWords(in);
    const __m128i nibble = _mm_set1_epi16(15);
    storePixels(widen4(_mm_and_si128(_mm_srli_epi16(w, 8), nibble)),
                widen4(_mm_and_si128(_mm_srli_epi16(w, 4), nibble)), widen4(_mm_and_si128(w, nibble)),
                widen4(_mm_srli_epi16(w, 12)), out);
}

void argb1555Block(const uint8_t* in, uint8_t* out)
{
    const __m128i w = loadWords(in);
    const __m128i five = _mm_set1_epi16(31);
    // The arithmetic shift copies the alpha bit over the whole lane, and the logical shift then
    // leaves 255 or 0 in the low byte.
    storePixels(widen5(_mm_and_si128(_mm_srli_epi16(w, 10), five)), widen5(_mm_and_si128(_mm_srli_epi16(w, 5), five)),
                widen5(_mm_and_si128(w, five)), _mm_srli_epi16(_mm_srai_epi16(w, 15), 8), out);
}

void ai88Block(const uint8_t* in, uint8_t* out)
{
    const __m128i w = loadWords(in);
    const __m128i i = _mm_and_si128(w, _mm_set1_epi16(0xFF));
    storePixels(i, i, i, _mm_srli_epi16(w, 8), out);
}
#else
// Without SSE2 these only give convertPortable something to name; convertWords leaves out the loop
// that would call them.
void argb4444Block(const uint8_t*, uint8_t*) {}
void argb1555Block(const uint8_t*, uint8_t*) {}
void ai88Block(const uint8_t*, uint8_t*) {}
#endif

// Two-byte texels: eight at a time where the block kernel exists, the rest one by one.
template <class Block, class Convert>
void convertWords(const uint8_t* in, uint8_t* out, size_t count, Block block, Convert convert)
{
    size_t k = 0;
#if defined(__SSE2__)
    // A block reads 16 bytes and writes 32, so it runs only while eight texels remain. Of 19
    // texels, 16 go through here and 3 through the loop below.
    for (; k + 8 <= count; k += 8) block(in + 2 * k, out + 4 * k);
#endif
    for (; k < count; ++k) {
        const uint32_t word = static_cast<uint32_t>(in[2 * k] << 8 | in[2 * k + 1]);
        rgba::store(out + 4 * k, convert(word));
    }
}

// Eight texels read at once and two pixels written at once: the loop is
// bound by loads and stores, not by arithmetic.
void lookUpBytes(const ByteTable& table, const uint8_t* in, uint8_t* out, size_t n)
{
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const uint64_t eight = readU64(in + k);
        for (unsigned pair = 0; pair < 4; ++pair) {
            // The earlier texel takes the low half, which lands first in memory on a little-endian
            // machine. Pair 1 looks up bytes 2 and 3 and writes pixels k + 2 and k + 3.
            const uint64_t two = table[(eight >> (16 * pair)) & 0xFF] |
                                 uint64_t{table[(eight >> (16 * pair + 8)) & 0xFF]} << 32;
            std::memcpy(out + 4 * (k + 2 * pair), &two, 8);
        }
    }
    for (; k < n; ++k) rgba::store(out + 4 * k, table[in[k]]);
}

void convertPortable(Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out, size_t n)
{
    switch (format) {
    case Tex3dfFormat::P8:
    case Tex3dfFormat::Yiq: lookUpBytes(table, in, out, n); break;
    case Tex3dfFormat::I8:
        // The multiplication copies the byte into R, G and B: 0x80 becomes 0x808080, and alpha is
        // set to 255.
        for (size_t k = 0; k < n; ++k) rgba::store(out + 4 * k, in[k] * 0x010101u | 0xFF000000u);
        break;
    case Tex3dfFormat::A8:
        for (size_t k = 0; k < n; ++k) rgba::store(out + 4 * k, uint32_t{in[k]} << 24 | 0x00FFFFFFu);
        break;
    case Tex3dfFormat::Argb4444: convertWords(in, out, n, argb4444Block, fromArgb4444); break;
    case Tex3dfFormat::Rgb565: rgba::fromRgb565WordsBigEndian(in, out, n); break;
    case Tex3dfFormat::Argb1555: convertWords(in, out, n, argb1555Block, fromArgb1555); break;
    case Tex3dfFormat::Ai88: convertWords(in, out, n, ai88Block, fromAi88); break;
    case Tex3dfFormat::Argb8888:
        // Bytes A, R, G, B read as one little-endian word: a rotation puts A last.
        for (size_t k = 0; k < n; ++k) rgba::store(out + 4 * k, std::rotr(readU32(in + 4 * k), 8));
        break;
    }
}

std::vector<Kernels> probeKernels()
{
    // Portable is present on any processor, so the list is not empty and taking its last entry is
    // valid.
    std::vector<Kernels> found{Kernels::Portable};
#if defined(QM_TEX3DF_X86_KERNELS)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        found.push_back(Kernels::Avx2);
        // Tested only inside the AVX2 branch because convertAvx512 hands its remainder to the AVX2
        // kernels.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("avx512vbmi"))
            found.push_back(Kernels::Avx512);
    }
#endif
    return found;
}

} // namespace

std::span<const Kernels> supportedKernels()
{
    // Built on the first call and left unchanged, so the returned span stays valid.
    static const std::vector<Kernels> kernels = probeKernels();
    return kernels;
}

// The kernel set must be one that supportedKernels() lists, as the vector code uses instructions
// other processors lack.
void convertTexels(Kernels kernels, Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out,
                   size_t count)
{
    size_t done = 0;
    switch (kernels) {
    case Kernels::Portable: break;
    case Kernels::Avx2: done = detail::convertAvx2(format, table, in, out, count); break;
    case Kernels::Avx512: done = detail::convertAvx512(format, table, in, out, count); break;
    }
    // Input and output advance by different sizes. For 37 Rgb565 texels AVX2 does 32, so this
    // starts at in + 64 and out + 128 with 5 left.
    convertPortable(format, table, in + done * bytesPerTexel(format), out + done * 4, count - done);
}

void convertTexels(Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out, size_t count)
{
    static const Kernels fastest = supportedKernels().back();
    convertTexels(fastest, format, table, in, out, count);
}

} // namespace qm::tex3df
