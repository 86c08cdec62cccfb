/*
 * Shades the pixels of shadow spans: it blends a coverage value from two count rows, compares the
 * shadow plane's depth less the bias with the stored depth, and darkens the pixels that are not
 * hidden. shadeShadowRow takes a row of spans, lets the sixteen- or eight-lane steps go as far as
 * they can where they are built in, and passes the columns they leave to shadeShadowSpan, which
 * goes on by fours and then singly. The widths share the same tallies and must keep the same
 * arithmetic, or a pixel's colour would depend on where its span begins.
 */
#include "level/layer/raster/shadow_shade.h"

#include "level/layer/raster/job_lanes.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading.h"
#include "level/layer/raster/raster_shading_eight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qm::layer {

namespace {

#if defined(QM_LAYER_WIDE)
// Eight lanes of the shadow job's four-lane steps below, each lane with the
// same IEEE operations in the same order (the module has no fused multiply-add).
using shading::laneSelect;
using shading::wideBytes;

// What a row's wide steps read once: its lines and buffers, and whether
// there is a next row, whose depths and colours the steps ask for ahead, a
// cache line at a time, over the columns they shade (the next row's spans
// most often lie over the same): the rows of a large target lie pages
// apart, where the processor's own look-ahead stops. Kept apart from the
// target so that the colour stores cannot reach them.
struct RowSteps {
    // Coverage of the two count rows around this pixel row, already spread over the pixel columns,
    // so that both are indexed by x like the depth and the colour.
    const float* top;
    const float* bottom;
    // A NaN in this buffer marks a pixel whose depth has to come from the low-resolution depth
    // instead.
    const float* depth;
    uint32_t* colour;
    // Also the distance from a pixel to the one below it, in depth and colour alike.
    uint64_t width;
    uint32_t y;
    float bias;
    // False on the target's last row, where a look ahead would point past the buffers.
    bool ahead;
    bool debugShadow;
    // Hidden pixels with low-resolution depth are tallied only from a cell size of 2 up, the same
    // rule as in shadeShadowSpan.
    bool countLow;

    RowSteps(const ShadowJob& job, const LayerTarget& target, uint32_t cell, const ShadowSpan& span)
        : top(span.top), bottom(span.bottom), depth(span.depth), colour(span.colour), width(target.width), y(span.y),
          bias(job.bias), ahead(span.y + 1 < target.height), debugShadow(target.debugShadow), countLow(cell >= 2)
    {
    }
};

// A span's tally kept in registers while the wide steps take it, left to
// right: the first shadowed pixel is the first shadowed block's, the last
// the last one's.
struct SpanSteps {
    // Written back by finish alone; until then the counts below run ahead of it.
    ShadowTally& tally;
    uint32_t tested;
    uint32_t hiddenLow;
    // The all-ones value means that no pixel was shadowed yet; lastBlock and lastBits hold nothing
    // of use until it changes.
    uint32_t firstShadowed = 0xFFFFFFFFu;
    uint32_t lastBlock = 0;
    uint32_t lastBits = 0;

    explicit SpanSteps(ShadowTally& kept) : tally(kept), tested(kept.tested), hiddenLow(kept.hiddenLow) {}

    // A block from column x with these lanes shadowed (not none).
    void shadowed(uint32_t x, uint32_t bits)
    {
        // The lowest set bit is the leftmost lane: a block at 40 with bits 0b1100 starts at 42.
        // The bits must not be 0, for which __builtin_ctz is undefined.
        if (firstShadowed == 0xFFFFFFFFu) firstShadowed = x + static_cast<uint32_t>(__builtin_ctz(bits));
        lastBlock = x;
        lastBits = bits;
        tested += static_cast<uint32_t>(__builtin_popcount(bits));
    }

    // Has to run once at the end of a span, even after blocks were skipped, or the span's counts
    // are lost.
    void finish()
    {
        if (firstShadowed != 0xFFFFFFFFu) {
            tally.touchedFirst = std::min(tally.touchedFirst, firstShadowed);
            // 31 less the leading zeros is the highest set lane: a block at 48 with bits 0b1100
            // has 28 leading zeros, so the last column is 48 + 3 = 51.
            tally.touchedLast = std::max(tally.touchedLast, lastBlock + 31 - static_cast<uint32_t>(__builtin_clz(lastBits)));
        }
        // Assigned, not added, since both counts started from the tally's own values. Two spans of
        // one group must therefore run one after the other, not interleaved.
        tally.tested = tested;
        tally.hiddenLow = hiddenLow;
    }
};

// The stored depths of the lanes in `low` (whose depth is NaN) from the
// low-resolution depth.
inline void lowDepths(const LayerTarget& target, float* values, uint32_t low, uint32_t x, uint32_t y)
{
    // Each round clears the lowest set bit, so 0b0110 visits lane 1, then lane 2, then stops.
    for (; low != 0; low &= low - 1) {
        const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
        values[lane] = shading::storedDepth(target, x + lane, y);
    }
}

// The channel's byte (0 red, 1 green, 2 blue) of each of eight pixels, each
// scaled by its lane of `keep` and made a byte again, in 32-bit lanes.
QM_LAYER_AVX2 inline __m256i wideDarken(__m256i pixels, int at, __m256 keep, bool plain)
{
    // A shuffle index with its top bit set yields a zero byte, which widens the picked channel to
    // a whole 32-bit lane.
    const char none = static_cast<char>(0x80);
    const auto c = static_cast<char>(at);
    // For green the picks are bytes 1, 5, 9 and 13. The shuffle works within each 128-bit half, so
    // the same pattern is given twice.
    const __m256i channel = _mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(c, none, none, none, static_cast<char>(c + 4), none, none, none, static_cast<char>(c + 8), none,
                                 none, none, static_cast<char>(c + 12), none, none, none, c, none, none, none,
                                 static_cast<char>(c + 4), none, none, none, static_cast<char>(c + 8), none, none, none,
                                 static_cast<char>(c + 12), none, none, none));
    // A byte of 200 with a keep of 0.75 becomes 150. The caller may pass `plain` only when no
    // product leaves 0..255.
    return wideBytes(_mm256_mul_ps(_mm256_cvtepi32_ps(channel), keep), plain);
}

// Eight pixels from their red, green, blue and alpha bytes, each in a
// 32-bit lane of its own: the packs give each 128-bit half's four pixels
// channel by channel, which the shuffle puts pixel by pixel.
QM_LAYER_AVX2 inline __m256i widePixels(__m256i red, __m256i green, __m256i blue, __m256i alpha)
{
    // The packs saturate, but each lane already holds 0..255, so nothing is lost. Each half then
    // reads four reds, four greens, four blues and four alphas, and picking bytes 0, 4, 8 and 12
    // gives its first pixel.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(red, green), _mm256_packus_epi32(blue, alpha));
    return _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5,
                                                       9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}

// The row's spans eight pixels at a time, each as shadeShadowSpan's steps
// would shade it; returns in `ends` the first column of each span left to
// the narrower steps. With kFiniteStrength (the job's strength finite) every
// lane's clamped strength lies in 0..1, coverage being finite: the bytes
// need no clamping.
template <bool kFiniteStrength>
QM_LAYER_AVX2 void shadeShadowRowWide(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowRow& row,
                                      ShadowTally* tallies, uint32_t* ends)
{
    const ShadowSpan& span = row.common;
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 rowLeft = _mm256_set1_ps(span.rowLeft), rowFrac = _mm256_set1_ps(span.rowFrac);
    const __m256 strengthOf = _mm256_set1_ps(job.strength), quarter = _mm256_set1_ps(0.25f);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    // Red sits in the lowest byte and alpha in the highest, so this is opaque red, the debug
    // colour of hidden pixels.
    const __m256i red = _mm256_set1_epi32(static_cast<int32_t>(0xFF0000FFu));
    const RowSteps rs(job, target, cell, span);
    const bool debugShadow = rs.debugShadow;
    uint32_t* const colour = rs.colour;
    for (uint32_t k = 0; k < row.count; ++k) {
        const ShadowRow::Span& part = row.spans[k];
        SpanSteps steps(tallies[part.group]);
        // The plane's depth is one value for the whole span here, so the bias comes off once,
        // ahead of the loop. The camera's slanted planes are left to shadeShadowSpan.
        const __m256 planeLessBias = _mm256_sub_ps(_mm256_set1_ps(part.flatPlane), _mm256_set1_ps(rs.bias));
        const uint32_t xEnd = part.xEnd;
        uint32_t x = part.xFirst;
        // Only whole blocks are taken: a span from 10 to 30 is shaded at 10 and 18, and `ends`
        // receives 26.
        for (; x + 8 <= xEnd; x += 8) {
            // With row weights 0.75 and 0.25, a count of 4 above and 0 below give a coverage of 3.
            const __m256 coverage = _mm256_add_ps(_mm256_mul_ps(rowLeft, _mm256_loadu_ps(rs.top + x)),
                                                  _mm256_mul_ps(rowFrac, _mm256_loadu_ps(rs.bottom + x)));
            // An ordered compare, so a NaN coverage counts as no shadow, as does 0.
            const __m256 shadowed = _mm256_cmp_ps(coverage, zero, _CMP_GT_OQ);
            // (Written out in the steps: GCC drops the calls of a function
            // that only asks for memory, as if it did nothing.)
            if (rs.ahead && (x & 15) == 0) {
                // A 64-byte line holds sixteen of these four-byte values, hence the test for
                // multiples of 16.
                __builtin_prefetch(rs.depth + rs.width + x, 0);
                __builtin_prefetch(rs.colour + rs.width + x, 1);
            }
            const auto shadowedBits = static_cast<uint32_t>(_mm256_movemask_ps(shadowed));
            if (shadowedBits == 0) continue;
            // Recorded ahead of the depth test, so pixels found hidden still count as tested and
            // widen the touched range.
            steps.shadowed(x, shadowedBits);
            __m256 stored = _mm256_loadu_ps(rs.depth + x);
            // Only NaN is unordered with itself, so these bits mark the lanes without a depth of
            // their own. They are kept for the hiddenLow count after the depths have been filled
            // in.
            const auto lowBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(stored, stored, _CMP_UNORD_Q)));
            // Lanes outside the shadow keep their NaN, which saves the lookup and changes nothing,
            // as the hidden test is masked to the shadowed lanes.
            if ((lowBits & shadowedBits) != 0) {
                alignas(32) float values[8];
                _mm256_store_ps(values, stored);
                lowDepths(target, values, lowBits & shadowedBits, x, rs.y);
                stored = _mm256_load_ps(values);
            }
            // Strictly greater: a plane at 10 with a bias of 0.5 over a stored depth of 9.5 is not
            // hidden and gets shaded.
            const __m256 hidden = _mm256_and_ps(_mm256_cmp_ps(planeLessBias, stored, _CMP_GT_OQ), shadowed);
            const auto hiddenBits = static_cast<uint32_t>(_mm256_movemask_ps(hidden));
            if (rs.countLow) steps.hiddenLow += static_cast<uint32_t>(__builtin_popcount(hiddenBits & lowBits));
            const uint32_t litBits = shadowedBits & ~hiddenBits;
            // When all shadowed lanes are hidden there is nothing to write, unless the debug view
            // has to paint them red.
            if (litBits == 0 && !(debugShadow && hiddenBits != 0)) continue;
            // Coverage 3 at strength 0.5 gives 0.375. The factors are multiplied in the same order
            // as in shadeShadowSpan, since another order could round differently.
            __m256 strength = _mm256_mul_ps(_mm256_mul_ps(coverage, strengthOf), quarter);
            if constexpr (kFiniteStrength) {
                // No lane is NaN: the least and greatest give the clamp (a −0
                // may become 0, the same once kept or scaled to a byte).
                strength = _mm256_min_ps(_mm256_max_ps(strength, zero), one);
            } else {
                // Compares and blends instead of min and max, because a NaN fails both compares
                // and so stays NaN, as it does in the narrower steps.
                strength = _mm256_blendv_ps(strength, zero, _mm256_cmp_ps(strength, zero, _CMP_LT_OQ));
                strength = _mm256_blendv_ps(strength, one, _mm256_cmp_ps(one, strength, _CMP_LT_OQ));
            }
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + x));
            const __m256i alphas = _mm256_srli_epi32(pixels, 24);
            const __m256i empty = _mm256_cmpeq_epi32(alphas, _mm256_setzero_si256());
            const auto fullBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(strength, one, _CMP_EQ_OQ)));
            __m256i shaded;
            // Only the lit lanes are asked; what the others compute here is thrown away by the
            // select before the store.
            if ((litBits & ~fullBits) == 0) {
                // Every lit pixel takes the whole strength: its colour goes to
                // black under its own alpha, and an empty one takes alpha 255.
                shaded = _mm256_and_si256(_mm256_or_si256(pixels, empty), alpha);
            } else {
                const __m256 keep = _mm256_sub_ps(one, strength);
                // Without a finite strength the lanes are checked themselves. A NaN fails both
                // compares, so a single one sends the whole block through the clamping conversion.
                const bool plain =
                    kFiniteStrength || _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(strength, zero, _CMP_GE_OQ),
                                                                        _mm256_cmp_ps(strength, one, _CMP_LE_OQ))) == 0xFF;
                // Only what some lane shows: darkened pixels, or the shadow's own on empty ones.
                const auto emptyBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(empty)));
                if (emptyBits == 0) {
                    shaded = widePixels(wideDarken(pixels, 0, keep, plain), wideDarken(pixels, 1, keep, plain),
                                        wideDarken(pixels, 2, keep, plain), alphas);
                } else {
                    // An empty pixel becomes black with the strength as its alpha: 0.375 × 255 =
                    // 95.625, stored as 95.
                    shaded = _mm256_slli_epi32(wideBytes(_mm256_mul_ps(strength, _mm256_set1_ps(255.0f)), plain), 24);
                    if (emptyBits != 0xFF) {
                        const __m256i darkened = widePixels(wideDarken(pixels, 0, keep, plain), wideDarken(pixels, 1, keep, plain),
                                                            wideDarken(pixels, 2, keep, plain), alphas);
                        shaded = laneSelect(empty, shaded, darkened);
                    }
                }
            }
            // Lanes that are not lit get their old pixel back, so storing all eight is harmless
            // within the span.
            const __m256i lit = _mm256_castps_si256(_mm256_andnot_ps(hidden, shadowed));
            __m256i out = laneSelect(lit, shaded, pixels);
            if (debugShadow) out = laneSelect(_mm256_castps_si256(hidden), red, out);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour + x), out);
        }
        steps.finish();
        // The first column not yet shaded, which shadeShadowRow hands on as the start of the
        // narrower steps.
        ends[k] = x;
    }
}

// clampBytes sixteen lanes at a time, or truncation where every lane is known to lie in 0..255.
QM_LAYER_AVX512 inline __m512i sixteenBytes(__m512 value, bool plain)
{
    if (plain) return _mm512_maskz_cvttps_epi32(kEveryLane, value);
    // NaN and values from 255 up become 255, values of 0 or less become 0, and the rest is
    // truncated: 300 gives 255, −3 gives 0 and 95.6 gives 95.
    const __mmask16 nan = _mm512_cmp_ps_mask(value, value, _CMP_UNORD_Q);
    const __mmask16 high = _mm512_cmp_ps_mask(value, _mm512_set1_ps(255.0f), _CMP_GE_OQ);
    // The other lanes are zeroed before the conversion, so it never meets a value outside the
    // integer range.
    const __mmask16 between = static_cast<__mmask16>(_mm512_cmp_ps_mask(value, _mm512_setzero_ps(), _CMP_GT_OQ) & ~high);
    const __m512i truncated = _mm512_maskz_cvttps_epi32(kEveryLane, _mm512_maskz_mov_ps(between, value));
    return _mm512_mask_mov_epi32(truncated, static_cast<__mmask16>(nan | high), _mm512_set1_epi32(255));
}

// wideDarken for sixteen pixels.
QM_LAYER_AVX512 inline __m512i sixteenDarken(__m512i pixels, int at, __m512 keep, bool plain)
{
    const char none = static_cast<char>(0x80);
    const auto c = static_cast<char>(at);
    const auto c4 = static_cast<char>(at + 4), c8 = static_cast<char>(at + 8), c12 = static_cast<char>(at + 12);
    // The shuffle picks within each 128-bit quarter, so one pattern of sixteen indices is repeated
    // for all four.
    const __m512i pick = _mm512_maskz_broadcast_i32x4(
        kEveryLane, _mm_setr_epi8(c, none, none, none, c4, none, none, none, c8, none, none, none, c12, none, none, none));
    const __m512i channel = _mm512_shuffle_epi8(pixels, pick);
    return sixteenBytes(_mm512_mul_ps(_mm512_maskz_cvtepi32_ps(kEveryLane, channel), keep), plain);
}

// widePixels for sixteen pixels: the packs and the shuffle work within each 128-bit quarter alike.
QM_LAYER_AVX512 inline __m512i sixteenPixels(__m512i red, __m512i green, __m512i blue, __m512i alpha)
{
    const __m512i bytes = _mm512_packus_epi16(_mm512_packus_epi32(red, green), _mm512_packus_epi32(blue, alpha));
    const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm512_shuffle_epi8(bytes, _mm512_maskz_broadcast_i32x4(kEveryLane, order));
}

// shadeShadowRowWide's steps sixteen pixels at a time, each lane with the
// same operations; a span's last pixels take lanes masked to the span, so
// every span is shaded to its end.
template <bool kFiniteStrength>
QM_LAYER_AVX512 void shadeShadowRowSixteen(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowRow& row,
                                           ShadowTally* tallies, uint32_t* ends)
{
    const ShadowSpan& span = row.common;
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
    const __m512 rowLeft = _mm512_set1_ps(span.rowLeft), rowFrac = _mm512_set1_ps(span.rowFrac);
    const __m512 strengthOf = _mm512_set1_ps(job.strength), quarter = _mm512_set1_ps(0.25f);
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m512i red = _mm512_set1_epi32(static_cast<int32_t>(0xFF0000FFu));
    const RowSteps rs(job, target, cell, span);
    const bool debugShadow = rs.debugShadow;
    uint32_t* const colour = rs.colour;
    for (uint32_t k = 0; k < row.count; ++k) {
        const ShadowRow::Span& part = row.spans[k];
        SpanSteps steps(tallies[part.group]);
        const __m512 planeLessBias = _mm512_sub_ps(_mm512_set1_ps(part.flatPlane), _mm512_set1_ps(rs.bias));
        const uint32_t xEnd = part.xEnd;
        for (uint32_t x = part.xFirst; x < xEnd; x += 16) {
            // With 5 columns left the mask is (1 << 5) − 1 = 0x1F, the lowest five lanes; with 16
            // or more it is full.
            const auto inSpan = static_cast<__mmask16>(xEnd - x >= 16 ? 0xFFFFu : (1u << (xEnd - x)) - 1);
            // Masked loads read nothing outside the span and put 0 there, so a last block may
            // reach past the end of a line without touching that memory.
            const __m512 coverage = _mm512_add_ps(_mm512_mul_ps(rowLeft, _mm512_maskz_loadu_ps(inSpan, rs.top + x)),
                                                  _mm512_mul_ps(rowFrac, _mm512_maskz_loadu_ps(inSpan, rs.bottom + x)));
            // Each block moves on by sixteen values, a cache line's worth, so no test of x is
            // needed here.
            if (rs.ahead) {
                __builtin_prefetch(rs.depth + rs.width + x, 0);
                __builtin_prefetch(rs.colour + rs.width + x, 1);
            }
            const uint32_t shadowedBits = _mm512_mask_cmp_ps_mask(inSpan, coverage, zero, _CMP_GT_OQ);
            if (shadowedBits == 0) continue;
            steps.shadowed(x, shadowedBits);
            __m512 stored = _mm512_maskz_loadu_ps(inSpan, rs.depth + x);
            const uint32_t lowBits = _mm512_mask_cmp_ps_mask(inSpan, stored, stored, _CMP_UNORD_Q);
            if ((lowBits & shadowedBits) != 0) {
                alignas(64) float values[16];
                _mm512_store_ps(values, stored);
                lowDepths(target, values, lowBits & shadowedBits, x, rs.y);
                stored = _mm512_load_ps(values);
            }
            // Compared only in the shadowed lanes, so a NaN left in another lane and the lanes
            // past the span's end cannot become hidden.
            const uint32_t hiddenBits =
                _mm512_mask_cmp_ps_mask(static_cast<__mmask16>(shadowedBits), planeLessBias, stored, _CMP_GT_OQ);
            if (rs.countLow) steps.hiddenLow += static_cast<uint32_t>(__builtin_popcount(hiddenBits & lowBits));
            const uint32_t litBits = shadowedBits & ~hiddenBits;
            if (litBits == 0 && !(debugShadow && hiddenBits != 0)) continue;
            __m512 strength = _mm512_mul_ps(_mm512_mul_ps(coverage, strengthOf), quarter);
            if constexpr (kFiniteStrength) {
                strength = _mm512_maskz_min_ps(kEveryLane, _mm512_maskz_max_ps(kEveryLane, strength, zero), one);
            } else {
                strength = _mm512_mask_mov_ps(strength, _mm512_cmp_ps_mask(strength, zero, _CMP_LT_OQ), zero);
                strength = _mm512_mask_mov_ps(strength, _mm512_cmp_ps_mask(one, strength, _CMP_LT_OQ), one);
            }
            const __m512i pixels = _mm512_maskz_loadu_epi32(inSpan, colour + x);
            const __m512i alphas = _mm512_maskz_srli_epi32(kEveryLane, pixels, 24);
            const __mmask16 empty = _mm512_cmpeq_epi32_mask(alphas, _mm512_setzero_si512());
            const uint32_t fullBits = _mm512_cmp_ps_mask(strength, one, _CMP_EQ_OQ);
            __m512i shaded;
            if ((litBits & ~fullBits) == 0) {
                // Keeps the alpha and clears the colour, then gives empty pixels alpha 255.
                shaded = _mm512_mask_mov_epi32(_mm512_and_si512(pixels, alpha), empty, alpha);
            } else {
                const __m512 keep = _mm512_sub_ps(one, strength);
                const bool plain =
                    kFiniteStrength || static_cast<uint16_t>(_mm512_cmp_ps_mask(strength, zero, _CMP_GE_OQ) &
                                                             _mm512_cmp_ps_mask(strength, one, _CMP_LE_OQ)) == 0xFFFFu;
                if (empty == 0) {
                    shaded = sixteenPixels(sixteenDarken(pixels, 0, keep, plain), sixteenDarken(pixels, 1, keep, plain),
                                           sixteenDarken(pixels, 2, keep, plain), alphas);
                } else {
                    shaded = _mm512_maskz_slli_epi32(
                        kEveryLane, sixteenBytes(_mm512_mul_ps(strength, _mm512_set1_ps(255.0f)), plain), 24);
                    if (empty != 0xFFFFu) {
                        const __m512i darkened =
                            sixteenPixels(sixteenDarken(pixels, 0, keep, plain), sixteenDarken(pixels, 1, keep, plain),
                                          sixteenDarken(pixels, 2, keep, plain), alphas);
                        shaded = _mm512_mask_mov_epi32(darkened, empty, shaded);
                    }
                }
            }
            // Only lit lanes take the shaded value; the debug red then goes over the hidden ones,
            // and the two sets never overlap.
            __m512i out = _mm512_mask_mov_epi32(pixels, static_cast<__mmask16>(litBits), shaded);
            if (debugShadow) out = _mm512_mask_mov_epi32(out, static_cast<__mmask16>(hiddenBits), red);
            // Stored under the span's mask, so columns past its end are not even rewritten with
            // their old value; they may belong to another span.
            _mm512_mask_storeu_epi32(colour + x, inSpan, out);
        }
        steps.finish();
        // Nothing is left over, so shadeShadowRow skips this span in its closing loop.
        ends[k] = xEnd;
    }
}
#endif

} // namespace

// Shades the columns from `from` to the span's end, four at a time and then one by one. It handles
// the cases the wide steps do not: the camera's slanted plane, and coverage read straight from the
// count map when no prepared lines are given. `from` may lie past xFirst when the wide steps have
// done the start.
void shadeShadowSpan(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowSpan& span, ShadowTally& tally,
                     uint32_t from)
{
    using lanes::Float4;
    using lanes::Int4;
    using lanes::splat;
    using lanes::UInt4;
    const ShadowCamera& cam = job.camera;
    const Float4 zero = splat(0.0f), one = splat(1.0f);
    uint32_t x = from;
    for (; x + 4 <= span.xEnd; x += 4) {
        // Each pixel column has its entry: the two count cells it lies between, the weight of the
        // second, and the offset that gives its world position.
        const GridEntry* cols = target.columns.data + x;
        Float4 coverage;
        // Prepared lines are already blended across the columns, so only the two rows remain to be
        // weighted.
        if (span.top != nullptr) {
            Float4 top, bottom;
            std::memcpy(&top, span.top + x, sizeof top);
            std::memcpy(&bottom, span.bottom + x, sizeof bottom);
            coverage = splat(span.rowLeft) * top + splat(span.rowFrac) * bottom;
        } else {
            const Float4 colFrac{cols[0].frac, cols[1].frac, cols[2].frac, cols[3].frac};
            const Float4 colLeft = one - colFrac;
            const auto counts = [&](const uint8_t* map, uint32_t GridEntry::*cellOf) {
                return __builtin_convertvector((Int4{map[cols[0].*cellOf], map[cols[1].*cellOf],
                                                     map[cols[2].*cellOf], map[cols[3].*cellOf]}),
                                               Float4);
            };
            const Float4 counts00 = counts(span.map0, &GridEntry::c0), counts01 = counts(span.map0, &GridEntry::c1);
            const Float4 counts10 = counts(span.map1, &GridEntry::c0), counts11 = counts(span.map1, &GridEntry::c1);
            // Bilinear: a column weight of 0.25 over counts 4 and 0 gives 3 above; with counts of
            // 1 below and equal row weights the coverage is 0.5 × 3 + 0.5 × 1 = 2.
            coverage = splat(span.rowLeft) * (colLeft * counts00 + colFrac * counts01) +
                       splat(span.rowFrac) * (colLeft * counts10 + colFrac * counts11);
        }
        const Int4 shadowed = coverage > zero;
        const uint32_t shadowedBits = lanes::laneBits(shadowed);
        if (shadowedBits == 0) continue;
        tally.touchedFirst = std::min(tally.touchedFirst, x + static_cast<uint32_t>(__builtin_ctz(shadowedBits)));
        tally.touchedLast = std::max(tally.touchedLast, x + 31 - static_cast<uint32_t>(__builtin_clz(shadowedBits)));
        Float4 plane = splat(span.flatPlane);
        // Under the 3D camera the plane's depth changes from column to column, so it is solved per
        // pixel: the height to the plane divided by the ray's height gained per unit of depth. A
        // height of −6 at a rate of −0.5 lies at depth 12.
        if (cam.on) {
            const Float4 worldX =
                splat(target.scrollX) + Float4{cols[0].base, cols[1].base, cols[2].base, cols[3].base};
            const Float4 rate = splat(cam.forwardHeight) +
                                splat(cam.rightHeight) * (worldX - splat(cam.centreX)) / splat(cam.focalX) +
                                splat(span.upTerm);
            // Clearing the sign bit gives the absolute value. A ray this close to level does not
            // meet the plane at a usable depth; infinity makes the pixel hidden behind any finite
            // stored depth.
            const Int4 level = std::bit_cast<Float4>(std::bit_cast<Int4>(rate) & 0x7FFFFFFF) < splat(1e-6f);
            plane = lanes::select(level, splat(INFINITY), splat(span.planeAbove) / rate);
        }
        Float4 stored;
        std::memcpy(&stored, span.depth + x, sizeof stored);
        // Taken before the loop below replaces the NaNs, since hiddenLow still needs to know which
        // depths came from the low-resolution depth.
        const Int4 lowKey = stored != stored;
        for (uint32_t low = lanes::laneBits(lowKey & shadowed); low != 0; low &= low - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
            stored[lane] = shading::storedDepth(target, x + lane, span.y);
        }
        tally.tested += lanes::laneCount(shadowedBits);
        const Int4 hidden = (plane - splat(job.bias) > stored) & shadowed;
        if (cell >= 2) tally.hiddenLow += lanes::laneCount(lanes::laneBits(hidden & lowKey));
        Float4 strength = coverage * splat(job.strength) * splat(0.25f);
        // Written as compares and selects so that a NaN strength passes through unchanged,
        // matching std::clamp in the single steps.
        strength = lanes::select(strength < zero, zero, strength);
        strength = lanes::select(one < strength, one, strength);
        UInt4 pixels;
        std::memcpy(&pixels, span.colour + x, sizeof pixels);
        const Float4 keep = one - strength;
        // With the strength in 0..1 (no NaN) every product below lies in
        // 0..255, where clamping to a byte is truncating.
        const bool plainBytes = lanes::laneBits((strength >= zero) & (strength <= one)) == 0xFu;
        const auto toBytes = [&](Float4 value) {
            return std::bit_cast<UInt4>(plainBytes ? __builtin_convertvector(value, Int4) : shading::clampBytes(value));
        };
        const auto darken = [&](int shift) {
            return toBytes(lanes::toFloats(std::bit_cast<Int4>((pixels >> shift) & 0xFFu)) * keep) << shift;
        };
        // Scales the three colour channels and leaves the alpha byte as it was.
        const UInt4 darkened = darken(0) | darken(8) | darken(16) | (pixels & 0xFF000000u);
        const UInt4 onEmpty = toBytes(strength * splat(255.0f)) << 24;
        const Int4 opaque = std::bit_cast<Int4>(pixels >> 24) != 0;
        // Any alpha above 0 counts as opaque here and darkens the colour; only alpha 0 takes the
        // shadow's own black. Unlit lanes keep their pixel.
        UInt4 out = lanes::select(shadowed & ~hidden, lanes::select(opaque, darkened, onEmpty), pixels);
        // Adding to a zero vector spreads the one colour over all four lanes.
        if (target.debugShadow) out = lanes::select(hidden, UInt4{} + 0xFF0000FFu, out);
        std::memcpy(span.colour + x, &out, sizeof out);
    }
    // At most three columns remain, each taking the steps above with the same operations in the
    // same order.
    for (; x < span.xEnd; ++x) {
        const GridEntry& col = target.columns.data[x];
        const float colLeft = 1.0f - col.frac;
        const float coverage =
            span.top != nullptr ? span.rowLeft * span.top[x] + span.rowFrac * span.bottom[x]
                                : span.rowLeft * (colLeft * span.map0[col.c0] + col.frac * span.map0[col.c1]) +
                                      span.rowFrac * (colLeft * span.map1[col.c0] + col.frac * span.map1[col.c1]);
        // Written as a negated compare so that a NaN coverage is skipped along with 0.
        if (!(coverage > 0.0f)) continue;
        tally.touchedFirst = std::min(tally.touchedFirst, x);
        tally.touchedLast = std::max(tally.touchedLast, x);
        float plane = span.flatPlane;
        if (cam.on) {
            const float worldX = target.scrollX + col.base;
            const float rate =
                cam.forwardHeight + cam.rightHeight * (worldX - cam.centreX) / cam.focalX + span.upTerm;
            plane = std::fabs(rate) < 1e-6f ? INFINITY : span.planeAbove / rate;
        }
        float stored = span.depth[x];
        const bool lowKey = std::isnan(stored);
        if (lowKey) stored = shading::storedDepth(target, x, span.y);
        ++tally.tested;
        // A hidden pixel keeps its colour, or turns red in the debug view, but has already been
        // counted as tested and touched.
        if (plane - job.bias > stored) {
            if (lowKey && cell >= 2) ++tally.hiddenLow;
            if (target.debugShadow) span.colour[x] = 0xFF0000FFu;
            continue;
        }
        const float s = std::clamp(coverage * job.strength * 0.25f, 0.0f, 1.0f);
        const uint32_t pixel = span.colour[x];
        if ((pixel >> 24) != 0) {
            const float keep = 1.0f - s;
            // Each channel is made a byte before it is shifted into place, so no fraction can
            // spill into its neighbour; 128 at a keep of 0.5 becomes 64.
            span.colour[x] = shading::clampByte(static_cast<float>(pixel & 0xFFu) * keep) |
                             shading::clampByte(static_cast<float>((pixel >> 8) & 0xFFu) * keep) << 8 |
                             shading::clampByte(static_cast<float>((pixel >> 16) & 0xFFu) * keep) << 16 |
                             (pixel & 0xFF000000u);
        } else {
            span.colour[x] = shading::clampByte(s * 255.0f) << 24;
        }
    }
}

// Shades all spans of one pixel row, each into the tally of its group. Where the wide steps are
// built in, the row must have its prepared coverage lines and flat planes, because those steps
// read both lines without a null check and do not look at the camera.
void shadeShadowRow(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowRow& row, ShadowTally* tallies)
{
    // One entry per span, so a row may carry at most eight.
    uint32_t ends[8];
    // Starting at each span's first column means that, without the wide steps, shadeShadowSpan
    // does the whole row.
    for (uint32_t k = 0; k < row.count; ++k) ends[k] = row.spans[k].xFirst;
#if defined(QM_LAYER_WIDE)
    // Asked once per row, so that the loops need no test per block; an infinite or NaN strength
    // takes the variant that checks its lanes.
    const bool finite = std::isfinite(job.strength);
    if (sixteenLanes()) {
        if (finite) shadeShadowRowSixteen<true>(job, target, cell, row, tallies, ends);
        else shadeShadowRowSixteen<false>(job, target, cell, row, tallies, ends);
    } else {
        if (finite) shadeShadowRowWide<true>(job, target, cell, row, tallies, ends);
        else shadeShadowRowWide<false>(job, target, cell, row, tallies, ends);
    }
#endif
    for (uint32_t k = 0; k < row.count; ++k) {
        const ShadowRow::Span& part = row.spans[k];
        if (ends[k] >= part.xEnd) continue;
        // The copy carries what the row's spans share; the three fields set next are this span's
        // own.
        ShadowSpan span = row.common;
        span.xFirst = part.xFirst;
        span.xEnd = part.xEnd;
        span.flatPlane = part.flatPlane;
        shadeShadowSpan(job, target, cell, span, tallies[part.group], ends[k]);
    }
}

} // namespace qm::layer
