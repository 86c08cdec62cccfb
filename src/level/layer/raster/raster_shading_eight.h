// The band resolve's shading eight pixels at a time on processors with AVX2:
// shadeFour's operations lane by lane, so the same bytes as eight calls of
// shade. Each lane's item is read where it lies in the queue (gathered), or
// once when every lane shows the same item. Inside this module only.
#pragma once

#include "level/layer/raster/raster_shading.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define QM_LAYER_WIDE 1
#define QM_LAYER_AVX2 __attribute__((target("avx2")))
#endif

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(QM_LAYER_WIDE)

namespace qm::layer::shading {

static_assert(std::is_standard_layout_v<RasterItem> && sizeof(RasterItem) % 8 == 0);

// Eight lanes of a comparison's result picking `whenTrue`, the others `whenFalse`.
QM_LAYER_AVX2 inline __m256i laneSelect(__m256i mask, __m256i whenTrue, __m256i whenFalse)
{
    return _mm256_blendv_epi8(whenFalse, whenTrue, mask);
}

// clampBytes eight lanes at a time, or truncation where every lane is known to lie in 0..255.
QM_LAYER_AVX2 inline __m256i wideBytes(__m256 value, bool plain)
{
    if (plain) return _mm256_cvttps_epi32(value);
    const __m256 nan = _mm256_cmp_ps(value, value, _CMP_UNORD_Q);
    const __m256 high = _mm256_cmp_ps(value, _mm256_set1_ps(255.0f), _CMP_GE_OQ);
    const __m256 between = _mm256_andnot_ps(high, _mm256_cmp_ps(value, _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256i truncated = _mm256_cvttps_epi32(_mm256_and_ps(value, between));
    return _mm256_or_si256(truncated, _mm256_and_si256(_mm256_castps_si256(_mm256_or_ps(nan, high)),
                                                       _mm256_set1_epi32(255)));
}

// The items of eight pixels: each lane's item index in the queue.
struct EightItems {
    const RasterItem* queue = nullptr;
    const RasterItem* first = nullptr;  // lane 0's
    __m256i words;                      // each lane's item index × the item's size in 4-byte words
    bool one = false;                   // every lane shows the first item
};

// Whether shadeEight serves these items: what shadeFourAtOnce asks of four,
// with each texture's texel index and each item's place in 4-byte words
// within 32-bit lanes.
inline bool shadeEightAtOnce(const RasterItem* queue, const uint32_t (&index)[8], bool one)
{
    const auto fits = [](const RasterItem& item) {
        const Texels& t = item.texture;
        return !t.present() || uint64_t{t.width} * t.height < (uint64_t{1} << 29);
    };
    const RasterItem& first = queue[index[0]];
    if (first.style.mode == TextureMode::Shimmer || !fits(first)) return false;
    for (const uint32_t at : index) {
        if (uint64_t{at} * (sizeof(RasterItem) / 4) >= (uint64_t{1} << 30)) return false;
        if (one) continue;
        const RasterItem& item = queue[at];
        if (item.style.mode != first.style.mode || item.style.wrap != first.style.wrap ||
            item.style.layer != first.style.layer || item.texture.present() != first.texture.present() || !fits(item))
            return false;
    }
    return true;
}

// How shadeEight samples the item at queue place `index`: any eight items of
// one key other than kShadedAlone pass shadeEightAtOnce.
inline constexpr uint32_t kShadedAlone = 0xFFFFFFFFu;

inline uint32_t eightSampling(const RasterItem& item, uint32_t index)
{
    const Texels& t = item.texture;
    const bool fits = !t.present() || uint64_t{t.width} * t.height < (uint64_t{1} << 29);
    if (item.style.mode == TextureMode::Shimmer || !fits || uint64_t{index} * (sizeof(RasterItem) / 4) >= (uint64_t{1} << 30))
        return kShadedAlone;
    return static_cast<uint32_t>(item.style.mode) | uint32_t{item.style.wrap} << 8 | static_cast<uint32_t>(item.style.layer) << 9 |
           uint32_t{t.present()} << 12;
}

// A float field at byte `offset` of each lane's item.
QM_LAYER_AVX2 inline __m256 floatField(const EightItems& e, size_t offset)
{
    if (e.one) {
        float value;
        std::memcpy(&value, reinterpret_cast<const char*>(e.first) + offset, sizeof value);
        return _mm256_set1_ps(value);
    }
    return _mm256_i32gather_ps(reinterpret_cast<const float*>(e.queue),
                               _mm256_add_epi32(e.words, _mm256_set1_epi32(static_cast<int32_t>(offset / 4))), 4);
}

// A 32-bit whole-number field at byte `offset` of each lane's item.
QM_LAYER_AVX2 inline __m256i wordField(const EightItems& e, size_t offset)
{
    if (e.one) {
        uint32_t value;
        std::memcpy(&value, reinterpret_cast<const char*>(e.first) + offset, sizeof value);
        return _mm256_set1_epi32(static_cast<int32_t>(value));
    }
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(e.queue),
                                  _mm256_add_epi32(e.words, _mm256_set1_epi32(static_cast<int32_t>(offset / 4))), 4);
}

// Each lane's texture pixels, lanes 0-3 and 4-7 (unused when every lane
// shows the first item).
struct EightTextures {
    __m256i low;
    __m256i high;
};
// The texels at `offsets` (y × width + x) of each lane's texture.
QM_LAYER_AVX2 inline __m256i texelsAt(const EightItems& e, const EightTextures& textures, __m256i offsets)
{
    if (e.one) return _mm256_i32gather_epi32(reinterpret_cast<const int*>(e.first->texture.pixels), offsets, 4);
    const __m256i lowAt =
        _mm256_add_epi64(textures.low, _mm256_slli_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(offsets)), 2));
    const __m256i highAt =
        _mm256_add_epi64(textures.high, _mm256_slli_epi64(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(offsets, 1)), 2));
    const __m128i first = _mm256_i64gather_epi32(static_cast<const int*>(nullptr), lowAt, 1);
    const __m128i second = _mm256_i64gather_epi32(static_cast<const int*>(nullptr), highAt, 1);
    return _mm256_setr_m128i(first, second);
}

// The fields shadeEight reads of each lane's item, a field a vector.
struct EightFields {
    __m256 uv[6];       // u0, v0, u1, v1, u2, v2
    __m256 colours[9];  // r0, g0, b0, r1, g1, b1, r2, g2, b2
    __m256 uvScale;
    __m256 uOffset;
    __m256 vOffset;
    __m256i widths;
    __m256i heights;
    EightTextures textures;
};

constexpr size_t kItemUv = offsetof(RasterItem, uv);
constexpr size_t kItemScale = offsetof(RasterItem, style) + offsetof(TriangleStyle, uvScale);
constexpr size_t kItemTexture = offsetof(RasterItem, texture);
static_assert(offsetof(RasterItem, colours) == kItemUv + 6 * sizeof(float) && sizeof(TexCoord) == 2 * sizeof(float) &&
              sizeof(VertexColour) == 3 * sizeof(float) && offsetof(RasterItem, colours) + 9 * sizeof(float) <= sizeof(RasterItem));
static_assert(offsetof(TriangleStyle, uOffset) == offsetof(TriangleStyle, uvScale) + 4 &&
              offsetof(TriangleStyle, vOffset) == offsetof(TriangleStyle, uvScale) + 8 && kItemScale + 16 <= sizeof(RasterItem));
static_assert(offsetof(Texels, pixels) == 0 && offsetof(Texels, width) == 8 && offsetof(Texels, height) == 12);

// Rows r[k] of eight floats each to their columns: r[j] lane k is r[k] lane j before.
QM_LAYER_AVX2 inline void transposeEight(__m256 (&r)[8])
{
    __m256 t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_ps(r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps(r[k], r[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = _mm256_shuffle_ps(t[k], t[k + 2], 0x44);
        u[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], 0xEE);
        u[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], 0x44);
        u[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], 0xEE);
    }
    for (int k = 0; k < 4; ++k) {
        r[k] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x20);
        r[k + 4] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x31);
    }
}

// Four 16-byte rows of each item, items k and k + 4 in r[k]'s halves, to
// their columns: r[j] lane k is item k's 4-byte word j.
QM_LAYER_AVX2 inline void transposeFourWords(__m256 (&r)[4])
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    r[0] = _mm256_shuffle_ps(t0, t2, 0x44);
    r[1] = _mm256_shuffle_ps(t0, t2, 0xEE);
    r[2] = _mm256_shuffle_ps(t1, t3, 0x44);
    r[3] = _mm256_shuffle_ps(t1, t3, 0xEE);
}

// The fields of the eight lanes' items: broadcast from the first when every
// lane shows it, else read a whole row of each item at once and turned into
// columns (the same values the gathers would take).
QM_LAYER_AVX2 inline EightFields fieldsOf(const EightItems& e)
{
    EightFields f;
    if (e.one) {
        for (int k = 0; k < 6; ++k) f.uv[k] = floatField(e, kItemUv + 4 * static_cast<size_t>(k));
        for (int k = 0; k < 9; ++k) f.colours[k] = floatField(e, kItemUv + 24 + 4 * static_cast<size_t>(k));
        f.uvScale = floatField(e, kItemScale);
        f.uOffset = floatField(e, kItemScale + 4);
        f.vOffset = floatField(e, kItemScale + 8);
        f.widths = wordField(e, kItemTexture + 8);
        f.heights = wordField(e, kItemTexture + 12);
        f.textures = {_mm256_setzero_si256(), _mm256_setzero_si256()};
        return f;
    }
    alignas(32) uint32_t words[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(words), e.words);
    const char* item[8];
    for (int k = 0; k < 8; ++k) item[k] = reinterpret_cast<const char*>(e.queue) + uint64_t{words[k]} * 4;
    // The uv and colour lists lie together: floats 0..7 and 7..14 of them.
    __m256 front[8], back[8];
    for (int k = 0; k < 8; ++k) {
        front[k] = _mm256_loadu_ps(reinterpret_cast<const float*>(item[k] + kItemUv));
        back[k] = _mm256_loadu_ps(reinterpret_cast<const float*>(item[k] + kItemUv + 28));
    }
    transposeEight(front);
    transposeEight(back);
    for (int k = 0; k < 6; ++k) f.uv[k] = front[k];
    f.colours[0] = front[6];
    for (int k = 1; k < 9; ++k) f.colours[k] = back[k - 1];
    __m256 style[4], texture[4];
    for (int k = 0; k < 4; ++k) {
        style[k] = _mm256_setr_m128(_mm_loadu_ps(reinterpret_cast<const float*>(item[k] + kItemScale)),
                                    _mm_loadu_ps(reinterpret_cast<const float*>(item[k + 4] + kItemScale)));
        texture[k] = _mm256_setr_m128(_mm_loadu_ps(reinterpret_cast<const float*>(item[k] + kItemTexture)),
                                      _mm_loadu_ps(reinterpret_cast<const float*>(item[k + 4] + kItemTexture)));
    }
    transposeFourWords(style);
    transposeFourWords(texture);
    f.uvScale = style[0];
    f.uOffset = style[1];
    f.vOffset = style[2];
    f.widths = _mm256_castps_si256(texture[2]);
    f.heights = _mm256_castps_si256(texture[3]);
    // Each lane's pixels from its low and high word: lanes 0, 1, 4, 5 and 2, 3, 6, 7, then in order.
    const __m256i low = _mm256_castps_si256(texture[0]), high = _mm256_castps_si256(texture[1]);
    const __m256i first = _mm256_unpacklo_epi32(low, high), second = _mm256_unpackhi_epi32(low, high);
    f.textures = {_mm256_permute2x128_si256(first, second, 0x20), _mm256_permute2x128_si256(first, second, 0x31)};
    return f;
}

// shadeFour's texel coordinate (u or v, `part` 0 or 1) of eight lanes.
QM_LAYER_AVX2 inline __m256 coordinateEight(const EightFields& f, __m256 w0, __m256 w1, __m256 w2, int part, __m256 offset)
{
    const __m256 at = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w0, f.uv[part]), _mm256_mul_ps(w1, f.uv[2 + part])),
                                    _mm256_mul_ps(w2, f.uv[4 + part]));
    return _mm256_add_ps(_mm256_mul_ps(at, f.uvScale), offset);
}

// shadeFour's finiteOrZero and clamp to 0..1.
QM_LAYER_AVX2 inline __m256 unitEight(__m256 value)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 magnitude = _mm256_and_ps(value, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    value = _mm256_blendv_ps(zero, value, _mm256_cmp_ps(magnitude, _mm256_set1_ps(FLT_MAX), _CMP_LE_OQ));
    value = _mm256_blendv_ps(value, zero, _mm256_cmp_ps(value, zero, _CMP_LT_OQ));
    return _mm256_blendv_ps(value, one, _mm256_cmp_ps(one, value, _CMP_LT_OQ));
}

// shadeFour's texel index: clamped to 0..last, then truncated.
QM_LAYER_AVX2 inline __m256i indexEight(__m256 value, __m256i lastIndex)
{
    const __m256 last = _mm256_cvtepi32_ps(lastIndex);
    value = _mm256_blendv_ps(value, _mm256_setzero_ps(), _mm256_cmp_ps(value, _mm256_setzero_ps(), _CMP_LT_OQ));
    return _mm256_cvttps_epi32(_mm256_blendv_ps(value, last, _mm256_cmp_ps(last, value, _CMP_LT_OQ)));
}

// Channel `shift` of eight texels as floats.
QM_LAYER_AVX2 inline __m256 channelEight(__m256i texels, int shift)
{
    return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(texels, shift), _mm256_set1_epi32(0xFF)));
}

// shade for eight pixels, a pixel (and its item) a lane, as shadeFour weighs four.
QM_LAYER_AVX2 inline __m256i shadeEight(const EightItems& e, __m256 w0, __m256 w1, __m256 w2)
{
    const RasterItem& first = *e.first;
    constexpr size_t kStyle = offsetof(RasterItem, style);
    const EightFields fields = fieldsOf(e);
    __m256i channels[4];
    if (!first.texture.present()) {
        const uint32_t bytes = first.style.layer == LayerBuffer::Main ? kGrey200 : kOpaqueWhite;
        for (int c = 0; c < 4; ++c) channels[c] = _mm256_set1_epi32(static_cast<int32_t>((bytes >> (8 * c)) & 0xFFu));
    } else {
        __m256 u = coordinateEight(fields, w0, w1, w2, 0, fields.uOffset);
        __m256 v = coordinateEight(fields, w0, w1, w2, 1, fields.vOffset);
        if (first.style.wrap) {
            // The processor's floor is floorOf's value for every float.
            u = _mm256_sub_ps(u, _mm256_round_ps(u, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
            v = _mm256_sub_ps(v, _mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        }
        u = unitEight(u);
        v = unitEight(v);
        const __m256i widths = fields.widths;
        const __m256i heights = fields.heights;
        const __m256 half = _mm256_set1_ps(0.5f);
        const __m256 fx = _mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(widths), u), half);
        const __m256 fy = _mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(heights), v), half);
        const __m256 floorX = _mm256_round_ps(fx, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m256 floorY = _mm256_round_ps(fy, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i lastX = _mm256_sub_epi32(widths, one), lastY = _mm256_sub_epi32(heights, one);
        const __m256i x0 = indexEight(floorX, lastX), y0 = indexEight(floorY, lastY);
        const __m256i x1 = laneSelect(_mm256_cmpgt_epi32(lastX, _mm256_add_epi32(x0, one)), _mm256_add_epi32(x0, one), lastX);
        const __m256i y1 = laneSelect(_mm256_cmpgt_epi32(lastY, _mm256_add_epi32(y0, one)), _mm256_add_epi32(y0, one), lastY);
        const __m256 ax = _mm256_sub_ps(fx, floorX), ay = _mm256_sub_ps(fy, floorY);
        const __m256i row0 = _mm256_mullo_epi32(y0, widths), row1 = _mm256_mullo_epi32(y1, widths);
        const EightTextures& textures = fields.textures;
        const __m256i c00 = texelsAt(e, textures, _mm256_add_epi32(row0, x0));
        const __m256i c10 = texelsAt(e, textures, _mm256_add_epi32(row0, x1));
        const __m256i c01 = texelsAt(e, textures, _mm256_add_epi32(row1, x0));
        const __m256i c11 = texelsAt(e, textures, _mm256_add_epi32(row1, x1));
        const __m256 unit = _mm256_set1_ps(1.0f);
        const __m256 left = _mm256_sub_ps(unit, ax), up = _mm256_sub_ps(unit, ay);
        const __m256i most = _mm256_set1_epi32(255);
        for (int c = 0; c < 4; ++c) {
            const __m256 top = _mm256_add_ps(_mm256_mul_ps(channelEight(c00, 8 * c), left), _mm256_mul_ps(channelEight(c10, 8 * c), ax));
            const __m256 bottom =
                _mm256_add_ps(_mm256_mul_ps(channelEight(c01, 8 * c), left), _mm256_mul_ps(channelEight(c11, 8 * c), ax));
            const __m256 mixed = _mm256_add_ps(_mm256_mul_ps(top, up), _mm256_mul_ps(bottom, ay));
            const __m256i nearest = _mm256_cvttps_epi32(_mm256_add_ps(mixed, half));
            channels[c] = laneSelect(_mm256_cmpgt_epi32(nearest, most), most, nearest);
        }
        if (first.style.mode == TextureMode::Desaturate) {
            const __m256 r = _mm256_cvtepi32_ps(channels[0]), g = _mm256_cvtepi32_ps(channels[1]);
            const __m256 b = _mm256_cvtepi32_ps(channels[2]);
            const __m256 grey = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.299f), r), _mm256_mul_ps(_mm256_set1_ps(0.587f), g)),
                _mm256_mul_ps(_mm256_set1_ps(0.114f), b));
            const __m256 amount = floatField(e, kStyle + offsetof(TriangleStyle, modeParameter));
            channels[0] = wideBytes(_mm256_add_ps(r, _mm256_mul_ps(_mm256_sub_ps(grey, r), amount)), false);
            channels[1] = wideBytes(_mm256_add_ps(g, _mm256_mul_ps(_mm256_sub_ps(grey, g), amount)), false);
            channels[2] = wideBytes(_mm256_add_ps(b, _mm256_mul_ps(_mm256_sub_ps(grey, b), amount)), false);
        }
    }
    __m256i out = _mm256_slli_epi32(channels[3], 24);
    for (int c = 0; c < 3; ++c) {
        const __m256 light = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w0, fields.colours[c]), _mm256_mul_ps(w1, fields.colours[3 + c])),
                                           _mm256_mul_ps(w2, fields.colours[6 + c]));
        const __m256i lit = wideBytes(_mm256_mul_ps(_mm256_cvtepi32_ps(channels[c]), light), false);
        out = _mm256_or_si256(out, _mm256_slli_epi32(lit, 8 * c));
    }
    return out;
}

} // namespace qm::layer::shading

#endif
