// The AVX2 and AVX-512 texel kernels. The library is built for plain x86-64,
// so each function here carries its own target and runs only after the
// processor said it has the extension.
#include "loaders/graphics/tex3df_rows.h"

#if defined(QM_TEX3DF_X86_KERNELS)
#include <immintrin.h>

#define QM_AVX2 __attribute__((target("avx2")))
#define QM_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))
#endif

namespace qm::tex3df::detail {

#if defined(QM_TEX3DF_X86_KERNELS)
namespace {

QM_AVX2 inline __m256i load32(const uint8_t* in) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)); }

QM_AVX2 inline void store32(uint8_t* out, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); }

// Sixteen bytes in both 128-bit lanes, for shuffles that widen them.
QM_AVX2 inline __m256i load16Twice(const uint8_t* in)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
}

// The same byte shuffle in both lanes.
QM_AVX2 inline __m256i laneShuffle(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8,
                                   char b9, char b10, char b11, char b12, char b13, char b14, char b15)
{
    return _mm256_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b0, b1, b2, b3, b4,
                            b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
}

// Sixteen two-byte texels with their quadwords reordered (0, 2, 1, 3), so that
// the in-lane unpacks that widen them come out in texel order.
QM_AVX2 inline __m256i loadWordTexels(const uint8_t* in) { return _mm256_permute4x64_epi64(load32(in), 0xD8); }

// Sixteen texel words in 16-bit lanes, big-endian byte order fixed.
QM_AVX2 inline __m256i loadWords(const uint8_t* in)
{
    const __m256i swap = laneShuffle(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    return _mm256_shuffle_epi8(loadWordTexels(in), swap);
}

// Sixteen pixels from R | G << 8 and B | A << 8 in 16-bit lanes.
QM_AVX2 inline void storeWordPixels(__m256i rg, __m256i ba, uint8_t* out)
{
    store32(out, _mm256_unpacklo_epi16(rg, ba));
    store32(out + 32, _mm256_unpackhi_epi16(rg, ba));
}

QM_AVX2 inline __m256i words(int value) { return _mm256_set1_epi16(static_cast<short>(value)); }

// Channel widening by bit replication is a multiply: a 5-bit v becomes
// (v * 33) >> 2 and a 6-bit v (v * 65) >> 4. The field stays where it lies in
// the word, and the multiplier also shifts the result into the byte wanted.
QM_AVX2 size_t rgb565(const uint8_t* in, uint8_t* out, size_t count)
{
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m256i w = loadWords(in + 2 * k);
        const __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(w, words(0xF800)), words(33 << 3));
        const __m256i g = _mm256_mulhi_epu16(_mm256_and_si256(w, words(0x07E0)), words(65 << 7));
        const __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(w, words(0x001F)), words(33 << 6)), 8);
        storeWordPixels(_mm256_or_si256(r, _mm256_slli_epi16(g, 8)), _mm256_or_si256(b, words(0xFF00)), out + 4 * k);
    }
    return k;
}

QM_AVX2 size_t argb1555(const uint8_t* in, uint8_t* out, size_t count)
{
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m256i w = loadWords(in + 2 * k);
        const __m256i high = words(0xFF00);
        const __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(w, words(0x7C00)), words(33 << 4));
        const __m256i g = _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(w, words(0x03E0)), words(33 << 1)), high);
        const __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(w, words(0x001F)), words(33 << 6)), 8);
        const __m256i a = _mm256_and_si256(_mm256_srai_epi16(w, 15), high);
        storeWordPixels(_mm256_or_si256(r, g), _mm256_or_si256(b, a), out + 4 * k);
    }
    return k;
}

// Each nibble widens through a 16-entry table of n * 17. The first texel byte
// holds A and R, the second G and B.
QM_AVX2 size_t argb4444(const uint8_t* in, uint8_t* out, size_t count)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i times17 = laneShuffle(0, 17, 34, 51, 68, 85, 102, 119, -120, -103, -86, -69, -52, -35, -18, -1);
    const __m256i rgba = laneShuffle(0, 3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13);
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m256i raw = loadWordTexels(in + 2 * k);
        const __m256i lowNibbles = _mm256_shuffle_epi8(times17, _mm256_and_si256(raw, nibble));  // R, B
        const __m256i highNibbles =
            _mm256_shuffle_epi8(times17, _mm256_and_si256(_mm256_srli_epi16(raw, 4), nibble));  // A, G
        // Unpacked, each pixel reads R, A, B, G.
        store32(out + 4 * k, _mm256_shuffle_epi8(_mm256_unpacklo_epi8(lowNibbles, highNibbles), rgba));
        store32(out + 4 * k + 32, _mm256_shuffle_epi8(_mm256_unpackhi_epi8(lowNibbles, highNibbles), rgba));
    }
    return k;
}

// Texel bytes A, I become I, I, I, A.
QM_AVX2 size_t ai88(const uint8_t* in, uint8_t* out, size_t count)
{
    const __m256i spread = _mm256_setr_epi8(1, 1, 1, 0, 3, 3, 3, 2, 5, 5, 5, 4, 7, 7, 7, 6,  //
                                            9, 9, 9, 8, 11, 11, 11, 10, 13, 13, 13, 12, 15, 15, 15, 14);
    size_t k = 0;
    for (; k + 8 <= count; k += 8) store32(out + 4 * k, _mm256_shuffle_epi8(load16Twice(in + 2 * k), spread));
    return k;
}

// The shuffle that spreads eight one-byte texels, starting at `first` of the
// sixteen in each lane, over eight pixels: texel byte into the pixel bytes
// named in `copied` (bit 0 = R ... bit 3 = A), 0 into the others.
QM_AVX2 inline __m256i spreadShuffle(int first, unsigned copied)
{
    alignas(32) int8_t shuffle[32];
    for (int pixel = 0; pixel < 8; ++pixel)
        for (int channel = 0; channel < 4; ++channel)
            shuffle[4 * pixel + channel] = (copied >> channel & 1) ? static_cast<int8_t>(first + pixel) : int8_t{-128};
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle));
}

// I8 and A8: the texel byte in some channels, `fill` in the others.
QM_AVX2 size_t spreadBytes(const uint8_t* in, uint8_t* out, size_t count, unsigned copied, uint32_t fill)
{
    const __m256i first = spreadShuffle(0, copied), second = spreadShuffle(8, copied);
    const __m256i rest = _mm256_set1_epi32(static_cast<int>(fill));
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m256i texels = load16Twice(in + k);
        store32(out + 4 * k, _mm256_or_si256(_mm256_shuffle_epi8(texels, first), rest));
        store32(out + 4 * k + 32, _mm256_or_si256(_mm256_shuffle_epi8(texels, second), rest));
    }
    return k;
}

// Bytes A, R, G, B become R, G, B, A.
QM_AVX2 size_t argb8888(const uint8_t* in, uint8_t* out, size_t count)
{
    const __m256i rotate = laneShuffle(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12);
    size_t k = 0;
    for (; k + 8 <= count; k += 8) store32(out + 4 * k, _mm256_shuffle_epi8(load32(in + 4 * k), rotate));
    return k;
}

QM_AVX2 size_t avx2(Tex3dfFormat format, const ByteTable&, const uint8_t* in, uint8_t* out, size_t count)
{
    switch (format) {
    case Tex3dfFormat::P8:
    case Tex3dfFormat::Yiq: return 0;  // an AVX2 gather is slower than the plain table loop
    case Tex3dfFormat::Argb4444: return argb4444(in, out, count);
    case Tex3dfFormat::Rgb565: return rgb565(in, out, count);
    case Tex3dfFormat::Argb1555: return argb1555(in, out, count);
    case Tex3dfFormat::I8: return spreadBytes(in, out, count, 0b0111, 0xFF000000u);
    case Tex3dfFormat::A8: return spreadBytes(in, out, count, 0b1000, 0x00FFFFFFu);
    case Tex3dfFormat::Ai88: return ai88(in, out, count);
    case Tex3dfFormat::Argb8888: return argb8888(in, out, count);
    }
    return 0;
}

// The byte-table formats, 64 texels at a time: the table split into one
// 256-byte plane per channel, each looked up with two 128-byte permutes and
// a blend on the index's top bit, then the planes interleaved into pixels.
// GCC 12 warns of the undefined vector behind the unmasked forms of some
// AVX-512 conversions; a mask of every lane makes the same instructions.
constexpr __mmask16 kAll16 = 0xFFFF;
constexpr __mmask64 kAll64 = ~__mmask64{0};

QM_AVX512 size_t permuteTable(const ByteTable& table, const uint8_t* in, uint8_t* out, size_t count)
{
    if (count < 64) return 0;
    alignas(64) uint8_t planes[4][256];
    for (size_t chunk = 0; chunk < 16; ++chunk) {
        const __m512i entries = _mm512_loadu_si512(table.data() + 16 * chunk);
        for (unsigned channel = 0; channel < 4; ++channel)
            _mm_store_si128(reinterpret_cast<__m128i*>(&planes[channel][16 * chunk]),
                            _mm512_maskz_cvtepi32_epi8(kAll16, _mm512_maskz_srli_epi32(kAll16, entries, 8 * channel)));
    }
    __m512i quarter[4][4];
    for (unsigned channel = 0; channel < 4; ++channel)
        for (unsigned part = 0; part < 4; ++part) quarter[channel][part] = _mm512_load_si512(&planes[channel][64 * part]);

    // In-lane unpacks take dword d of every 128-bit lane into output d, so
    // the texels' dwords are transposed first to come out in order.
    const __m512i transpose = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    size_t k = 0;
    for (; k + 64 <= count; k += 64) {
        const __m512i texels = _mm512_maskz_permutexvar_epi32(kAll16, transpose, _mm512_loadu_si512(in + k));
        const __mmask64 upperHalf = _mm512_movepi8_mask(texels);
        __m512i channel[4];
        for (unsigned c = 0; c < 4; ++c) {
            const __m512i lower = _mm512_permutex2var_epi8(quarter[c][0], texels, quarter[c][1]);
            const __m512i upper = _mm512_permutex2var_epi8(quarter[c][2], texels, quarter[c][3]);
            channel[c] = _mm512_mask_blend_epi8(upperHalf, lower, upper);
        }
        const __m512i rgLow = _mm512_unpacklo_epi8(channel[0], channel[1]);
        const __m512i rgHigh = _mm512_unpackhi_epi8(channel[0], channel[1]);
        const __m512i baLow = _mm512_unpacklo_epi8(channel[2], channel[3]);
        const __m512i baHigh = _mm512_unpackhi_epi8(channel[2], channel[3]);
        uint8_t* to = out + 4 * k;
        _mm512_storeu_si512(to, _mm512_unpacklo_epi16(rgLow, baLow));
        _mm512_storeu_si512(to + 64, _mm512_unpackhi_epi16(rgLow, baLow));
        _mm512_storeu_si512(to + 128, _mm512_unpacklo_epi16(rgHigh, baHigh));
        _mm512_storeu_si512(to + 192, _mm512_unpackhi_epi16(rgHigh, baHigh));
    }
    return k;
}

// Thirty-two texel words in 16-bit lanes: one byte permute both orders the
// quadwords for the in-lane unpacks (0, 4, 1, 5, ...) and fixes the byte order.
QM_AVX512 inline __m512i wordPermute512()
{
    alignas(64) uint8_t index[64];
    for (unsigned at = 0; at < 64; ++at) {
        const unsigned quad = at / 8, from = (quad % 2 == 0) ? quad / 2 : 4 + quad / 2;
        index[at] = static_cast<uint8_t>(8 * from + ((at % 8) ^ 1));
    }
    return _mm512_load_si512(index);
}

QM_AVX512 inline __m512i words512(int value) { return _mm512_set1_epi16(static_cast<short>(value)); }

QM_AVX512 inline void storeWordPixels512(__m512i rg, __m512i ba, uint8_t* out)
{
    _mm512_storeu_si512(out, _mm512_unpacklo_epi16(rg, ba));
    _mm512_storeu_si512(out + 64, _mm512_unpackhi_epi16(rg, ba));
}

// The 512-bit forms of rgb565 and argb1555 above.
QM_AVX512 size_t rgb565Wide(const uint8_t* in, uint8_t* out, size_t count)
{
    const __m512i permute = wordPermute512();
    size_t k = 0;
    for (; k + 32 <= count; k += 32) {
        const __m512i w = _mm512_maskz_permutexvar_epi8(kAll64, permute, _mm512_loadu_si512(in + 2 * k));
        const __m512i r = _mm512_mulhi_epu16(_mm512_and_si512(w, words512(0xF800)), words512(33 << 3));
        const __m512i g = _mm512_mulhi_epu16(_mm512_and_si512(w, words512(0x07E0)), words512(65 << 7));
        const __m512i b =
            _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(w, words512(0x001F)), words512(33 << 6)), 8);
        storeWordPixels512(_mm512_or_si512(r, _mm512_slli_epi16(g, 8)), _mm512_or_si512(b, words512(0xFF00)),
                           out + 4 * k);
    }
    return k;
}

QM_AVX512 size_t argb1555Wide(const uint8_t* in, uint8_t* out, size_t count)
{
    const __m512i permute = wordPermute512();
    const __m512i high = words512(0xFF00);
    size_t k = 0;
    for (; k + 32 <= count; k += 32) {
        const __m512i w = _mm512_maskz_permutexvar_epi8(kAll64, permute, _mm512_loadu_si512(in + 2 * k));
        const __m512i r = _mm512_mulhi_epu16(_mm512_and_si512(w, words512(0x7C00)), words512(33 << 4));
        const __m512i g =
            _mm512_and_si512(_mm512_mullo_epi16(_mm512_and_si512(w, words512(0x03E0)), words512(33 << 1)), high);
        const __m512i b =
            _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(w, words512(0x001F)), words512(33 << 6)), 8);
        const __m512i a = _mm512_and_si512(_mm512_srai_epi16(w, 15), high);
        storeWordPixels512(_mm512_or_si512(r, g), _mm512_or_si512(b, a), out + 4 * k);
    }
    return k;
}

} // namespace

size_t convertAvx2(Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out, size_t count)
{
    return avx2(format, table, in, out, count);
}

size_t convertAvx512(Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out, size_t count)
{
    size_t done = 0;
    switch (format) {
    case Tex3dfFormat::P8:
    case Tex3dfFormat::Yiq: done = permuteTable(table, in, out, count); break;
    case Tex3dfFormat::Rgb565: done = rgb565Wide(in, out, count); break;
    case Tex3dfFormat::Argb1555: done = argb1555Wide(in, out, count); break;
    default: break;
    }
    // The rest, and the formats whose 256-bit kernels already keep up.
    const size_t texelBytes = bytesPerTexel(format);
    return done + avx2(format, table, in + done * texelBytes, out + 4 * done, count - done);
}

#else
size_t convertAvx2(Tex3dfFormat, const ByteTable&, const uint8_t*, uint8_t*, size_t) { return 0; }
size_t convertAvx512(Tex3dfFormat, const ByteTable&, const uint8_t*, uint8_t*, size_t) { return 0; }
#endif

} // namespace qm::tex3df::detail
