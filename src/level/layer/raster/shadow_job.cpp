#include "level/layer/raster/raster_jobs.h"

#include "level/layer/raster/job_lanes.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading.h"
#include "level/layer/raster/raster_shading_eight.h"
#include "platform/thread_scratch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qm::layer {

namespace {

// Bit i set where counts[i] is not 0, of 64.
uint64_t occupiedBits(const uint8_t* counts)
{
#if defined(__SSE2__)
    uint64_t bits = 0;
    for (uint32_t i = 0; i < 64; i += 16) {
        const __m128i zero = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i)), _mm_setzero_si128());
        bits |= uint64_t{static_cast<uint16_t>(~_mm_movemask_epi8(zero))} << i;
    }
    return bits;
#else
    uint64_t bits = 0;
    for (uint32_t i = 0; i < 64; ++i) bits |= uint64_t{counts[i] != 0} << i;
    return bits;
#endif
}

} // namespace

void ShadowJob::reset(LayerTarget& layer, const uint8_t* counts)
{
    target = &layer;
    countMap = counts;
    const uint32_t cell = std::max(layer.scale, 1u);
    const uint64_t cellsWide = layer.width / cell;
    const uint64_t cellsHigh = layer.height / cell;
    stripCount = (cellsHigh + 7) / 8;
    nextStrip.store(0);
    for (size_t g = 0; g < 64; ++g) {
        groupMinX[g].store(cellsWide);
        groupMinY[g].store(cellsHigh);
        groupMaxX[g].store(0);
        groupMaxY[g].store(0);
    }
    tested.store(0);
    hiddenLow.store(0);
    for (uint32_t r = 0; r < kShadowCells; ++r)
        for (uint32_t w = 0; w < kShadowCells / 64; ++w) occupied[r][w] = counts == nullptr ? ~uint64_t{0} : occupiedBits(counts + r * kShadowCells + w * 64);
}

namespace {

// One thread's blends of count-map rows along the columns (the horizontal
// half of the bilinear lookup): two lines, each of one map row, kept while
// pixel rows read them, so that the next pair of map rows, which shares one
// with the last pair, fills only its new line. Valid within one shadow job
// call, per group.
struct CountLines {
    static constexpr uint32_t kColumns = 4096;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    float values[2][kColumns];
    uint32_t mapRow[2] = {kNone, kNone};
    // Per line and group, the columns filled so far: filledFrom .. filledEnd − 1.
    uint32_t filledFrom[2][8] = {};
    uint32_t filledEnd[2][8] = {};

    void clear()
    {
        mapRow[0] = mapRow[1] = kNone;
        emptyLine(0);
        emptyLine(1);
    }

    void emptyLine(uint32_t line)
    {
        std::fill_n(filledFrom[line], 8, 0u);
        std::fill_n(filledEnd[line], 8, 0u);
    }

    // The line holding map row r; when none does, the one other than `keep`
    // (2: either) is taken for it, empty.
    uint32_t lineFor(uint32_t r, uint32_t keep)
    {
        if (mapRow[0] == r) return 0;
        if (mapRow[1] == r) return 1;
        const uint32_t taken = keep == 0 ? 1 : 0;
        mapRow[taken] = r;
        emptyLine(taken);
        return taken;
    }

    // Group j's columns x0 .. x1 − 1 of the line filled where they are not yet
    // (kept as one run: a gap between runs is filled too).
    void fillRun(uint32_t line, uint32_t j, const uint8_t* map, uint32_t mapRowIndex, const GridEntry* columns, uint32_t x0,
                 uint32_t x1)
    {
        uint32_t& from = filledFrom[line][j];
        uint32_t& end = filledEnd[line][j];
        if (from >= end) {
            fill(line, map, mapRowIndex, columns, x0, x1);
            from = x0;
            end = x1;
            return;
        }
        if (x0 < from) {
            fill(line, map, mapRowIndex, columns, x0, from);
            from = x0;
        }
        if (x1 > end) {
            fill(line, map, mapRowIndex, columns, end, x1);
            end = x1;
        }
    }

    // The column table's fields apart, for the eight-column fill; none
    // (count 0) without AVX2. Taken afresh by each shadow job call.
    float fracs[kColumns];
    int32_t firstCells[kColumns];
    int32_t secondCells[kColumns];
    uint32_t splitCount = 0;

    bool sixteen = false;  // the fill may take sixteen columns at a time

    void split(const GridEntry* columns, uint32_t count, bool wide, bool sixteenWide)
    {
        sixteen = sixteenWide;
        splitCount = wide ? std::min(count, kColumns) : 0;
        for (uint32_t x = 0; x < splitCount; ++x) {
            fracs[x] = columns[x].frac;
            firstCells[x] = static_cast<int32_t>(columns[x].c0);
            secondCells[x] = static_cast<int32_t>(columns[x].c1);
        }
    }

    // The group's columns x0 .. x1 − 1 of line `line` from the map row `map`
    // (row `mapRowIndex` of the 256 × 256 count map), eight or four at a time
    // with the one-column operations.
    void fill(uint32_t line, const uint8_t* map, uint32_t mapRowIndex, const GridEntry* columns, uint32_t x0, uint32_t x1)
    {
        using lanes::Float4;
        using lanes::Int4;
        float* out = values[line];
        uint32_t x = x0;
#if defined(QM_LAYER_WIDE)
        // The wide fills read eight or sixteen bytes from a column's first
        // cell: short of the map's last row every such read stays inside the map.
        if (mapRowIndex + 1 < kShadowCells && x1 <= splitCount) {
            if (sixteen) x = fillSixteen(out, map, x, x1);
            x = fillWide(out, map, x, x1);
        }
#else
        (void)mapRowIndex;
#endif
        for (; x + 4 <= x1; x += 4) {
            const GridEntry* c = columns + x;
            const Float4 frac{c[0].frac, c[1].frac, c[2].frac, c[3].frac};
            const Float4 left = lanes::splat(1.0f) - frac;
            const Float4 first = lanes::toFloats(Int4{map[c[0].c0], map[c[1].c0], map[c[2].c0], map[c[3].c0]});
            const Float4 second = lanes::toFloats(Int4{map[c[0].c1], map[c[1].c1], map[c[2].c1], map[c[3].c1]});
            const Float4 value = left * first + frac * second;
            std::memcpy(out + x, &value, sizeof value);
        }
        for (; x < x1; ++x) {
            const GridEntry& col = columns[x];
            out[x] = (1.0f - col.frac) * map[col.c0] + col.frac * map[col.c1];
        }
    }

#if defined(QM_LAYER_WIDE)
    // fillWide's steps sixteen columns at a time while the sixteen reach at
    // most sixteen cells.
    QM_LAYER_AVX512 uint32_t fillSixteen(float* out, const uint8_t* map, uint32_t x, uint32_t x1) const
    {
        const __m512 one = _mm512_set1_ps(1.0f);
        for (; x + 16 <= x1; x += 16) {
            const int32_t base = firstCells[x];
            if (secondCells[x + 15] - base > 15) break;
            const __m512i first = _mm512_sub_epi32(_mm512_loadu_si512(firstCells + x), _mm512_set1_epi32(base));
            const __m512i second = _mm512_sub_epi32(_mm512_loadu_si512(secondCells + x), _mm512_set1_epi32(base));
            const __m512 counts = _mm512_maskz_cvtepi32_ps(
                kEveryLane, _mm512_maskz_cvtepu8_epi32(kEveryLane, _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + base))));
            const __m512 frac = _mm512_loadu_ps(fracs + x);
            const __m512 value =
                _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(one, frac), _mm512_maskz_permutexvar_ps(kEveryLane, first, counts)),
                              _mm512_mul_ps(frac, _mm512_maskz_permutexvar_ps(kEveryLane, second, counts)));
            _mm512_storeu_ps(out + x, value);
        }
        return x;
    }

    // fill's columns eight at a time from the split table while the eight
    // reach at most eight cells (each lane picks its two counts out of eight
    // read at once); returns the first column it left.
    QM_LAYER_AVX2 uint32_t fillWide(float* out, const uint8_t* map, uint32_t x, uint32_t x1) const
    {
        const __m256 one = _mm256_set1_ps(1.0f);
        for (; x + 8 <= x1; x += 8) {
            const int32_t base = firstCells[x];
            if (secondCells[x + 7] - base > 7) break;
            const __m256i first = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(firstCells + x)),
                                                   _mm256_set1_epi32(base));
            const __m256i second = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(secondCells + x)),
                                                    _mm256_set1_epi32(base));
            const __m256 counts = _mm256_cvtepi32_ps(
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(map + base))));
            const __m256 frac = _mm256_loadu_ps(fracs + x);
            const __m256 value = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, frac), _mm256_permutevar8x32_ps(counts, first)),
                                               _mm256_mul_ps(frac, _mm256_permutevar8x32_ps(counts, second)));
            _mm256_storeu_ps(out + x, value);
        }
        return x;
    }
#endif
};


// Which pixel columns read which count-map columns, for a column table
// whose cells never fall from one column to the next: pixels from
// firstPixel[m] read map column m or a later one, and those before
// endPixel[m] read it or an earlier one. Without such a table (`ordered`
// clear) every pixel is looked at.
struct MapColumnPixels {
    uint32_t firstPixel[kShadowCells];
    uint32_t endPixel[kShadowCells];
    bool ordered = false;

    void build(const GridEntry* columns, uint32_t count)
    {
        ordered = true;
        uint32_t first = 0, end = 0;
        for (uint32_t x = 0; x < count; ++x) {
            const GridEntry& c = columns[x];
            if (c.c0 > c.c1 || c.c1 >= kShadowCells || (x > 0 && (c.c0 < columns[x - 1].c0 || c.c1 < columns[x - 1].c1))) {
                ordered = false;
                return;
            }
            for (; first <= c.c1; ++first) firstPixel[first] = x;
            for (; end < c.c0; ++end) endPixel[end] = x;
        }
        for (; first < kShadowCells; ++first) firstPixel[first] = count;
        for (; end < kShadowCells; ++end) endPixel[end] = count;
    }

    // The part of pixels x0 .. x1 − 1 (x1 > x0) that may read a count not 0
    // of the map rows whose occupied columns are `bits`; false for none.
    bool occupiedRun(const uint64_t (&bits)[kShadowCells / 64], const GridEntry* columns, uint32_t& x0, uint32_t& x1) const
    {
        if (!ordered) return true;
        const uint32_t from = columns[x0].c0, last = columns[x1 - 1].c1;
        uint32_t m0 = kShadowCells;
        for (uint32_t w = from / 64; w <= last / 64 && m0 == kShadowCells; ++w) {
            uint64_t word = bits[w];
            if (w == from / 64) word &= ~uint64_t{0} << (from % 64);
            if (word != 0) m0 = w * 64 + static_cast<uint32_t>(std::countr_zero(word));
        }
        if (m0 > last) return false;
        uint32_t m1 = m0;
        for (uint32_t w = last / 64 + 1; w-- > m0 / 64;) {
            uint64_t word = bits[w];
            if (w == last / 64 && last % 64 != 63) word &= (uint64_t{1} << (last % 64 + 1)) - 1;
            if (word != 0) {
                m1 = w * 64 + 63 - static_cast<uint32_t>(std::countl_zero(word));
                break;
            }
        }
        x0 = std::max(x0, firstPixel[m0]);
        x1 = std::min(x1, endPixel[m1]);
        return x0 < x1;
    }
};

} // namespace

namespace {

template <class T>
void atomicMin(std::atomic<T>& value, T candidate)
{
    T seen = value.load(std::memory_order_relaxed);
    while (candidate < seen && !value.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
    }
}

template <class T>
void atomicMax(std::atomic<T>& value, T candidate)
{
    T seen = value.load(std::memory_order_relaxed);
    while (candidate > seen && !value.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
    }
}

// One pixel row of one active group: its place, the row's blends and map
// rows, the group's shadow plane, and the kept count lines (null without).
struct ShadowSpan {
    uint32_t y = 0;
    uint32_t xFirst = 0;
    uint32_t xEnd = 0;
    float rowLeft = 0.0f;
    float rowFrac = 0.0f;
    const uint8_t* map0 = nullptr;
    const uint8_t* map1 = nullptr;
    const float* top = nullptr;
    const float* bottom = nullptr;
    float flatPlane = 0.0f;
    float planeAbove = 0.0f;
    float upTerm = 0.0f;
    uint32_t* colour = nullptr;
    const float* depth = nullptr;
};

// What one group's spans on a cell row count: tested and hidden pixels, and
// the first and last shadowed column.
struct ShadowTally {
    uint32_t tested = 0;
    uint32_t hiddenLow = 0;
    uint32_t touchedFirst = 0xFFFFFFFFu;
    uint32_t touchedLast = 0;
};

// One pixel row's spans of its active groups in the fixed view, with kept
// count lines: what the eight- or sixteen-pixel steps take in one call.
struct ShadowRow {
    struct Span {
        uint32_t xFirst = 0;
        uint32_t xEnd = 0;
        float flatPlane = 0.0f;
        uint32_t group = 0;
    };
    ShadowSpan common;  // the row's place, blends, lines and buffers
    Span spans[8];
    uint32_t count = 0;
};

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
    const float* top;
    const float* bottom;
    const float* depth;
    uint32_t* colour;
    uint64_t width;
    uint32_t y;
    float bias;
    bool ahead;
    bool debugShadow;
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
    ShadowTally& tally;
    uint32_t tested;
    uint32_t hiddenLow;
    uint32_t firstShadowed = 0xFFFFFFFFu;
    uint32_t lastBlock = 0;
    uint32_t lastBits = 0;

    explicit SpanSteps(ShadowTally& kept) : tally(kept), tested(kept.tested), hiddenLow(kept.hiddenLow) {}

    // A block from column x with these lanes shadowed (not none).
    void shadowed(uint32_t x, uint32_t bits)
    {
        if (firstShadowed == 0xFFFFFFFFu) firstShadowed = x + static_cast<uint32_t>(__builtin_ctz(bits));
        lastBlock = x;
        lastBits = bits;
        tested += static_cast<uint32_t>(__builtin_popcount(bits));
    }

    void finish()
    {
        if (firstShadowed != 0xFFFFFFFFu) {
            tally.touchedFirst = std::min(tally.touchedFirst, firstShadowed);
            tally.touchedLast = std::max(tally.touchedLast, lastBlock + 31 - static_cast<uint32_t>(__builtin_clz(lastBits)));
        }
        tally.tested = tested;
        tally.hiddenLow = hiddenLow;
    }
};

// The stored depths of the lanes in `low` (whose depth is NaN) from the
// low-resolution depth.
inline void lowDepths(const LayerTarget& target, float* values, uint32_t low, uint32_t x, uint32_t y)
{
    for (; low != 0; low &= low - 1) {
        const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
        values[lane] = shading::storedDepth(target, x + lane, y);
    }
}

// The channel's byte (0 red, 1 green, 2 blue) of each of eight pixels, each
// scaled by its lane of `keep` and made a byte again, in 32-bit lanes.
QM_LAYER_AVX2 inline __m256i wideDarken(__m256i pixels, int at, __m256 keep, bool plain)
{
    const char none = static_cast<char>(0x80);
    const auto c = static_cast<char>(at);
    const __m256i channel = _mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(c, none, none, none, static_cast<char>(c + 4), none, none, none, static_cast<char>(c + 8), none,
                                 none, none, static_cast<char>(c + 12), none, none, none, c, none, none, none,
                                 static_cast<char>(c + 4), none, none, none, static_cast<char>(c + 8), none, none, none,
                                 static_cast<char>(c + 12), none, none, none));
    return wideBytes(_mm256_mul_ps(_mm256_cvtepi32_ps(channel), keep), plain);
}

// Eight pixels from their red, green, blue and alpha bytes, each in a
// 32-bit lane of its own: the packs give each 128-bit half's four pixels
// channel by channel, which the shuffle puts pixel by pixel.
QM_LAYER_AVX2 inline __m256i widePixels(__m256i red, __m256i green, __m256i blue, __m256i alpha)
{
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
    const __m256i red = _mm256_set1_epi32(static_cast<int32_t>(0xFF0000FFu));
    const RowSteps rs(job, target, cell, span);
    const bool debugShadow = rs.debugShadow;
    uint32_t* const colour = rs.colour;
    for (uint32_t k = 0; k < row.count; ++k) {
        const ShadowRow::Span& part = row.spans[k];
        SpanSteps steps(tallies[part.group]);
        const __m256 planeLessBias = _mm256_sub_ps(_mm256_set1_ps(part.flatPlane), _mm256_set1_ps(rs.bias));
        const uint32_t xEnd = part.xEnd;
        uint32_t x = part.xFirst;
        for (; x + 8 <= xEnd; x += 8) {
            const __m256 coverage = _mm256_add_ps(_mm256_mul_ps(rowLeft, _mm256_loadu_ps(rs.top + x)),
                                                  _mm256_mul_ps(rowFrac, _mm256_loadu_ps(rs.bottom + x)));
            const __m256 shadowed = _mm256_cmp_ps(coverage, zero, _CMP_GT_OQ);
            // (Written out in the steps: GCC drops the calls of a function
            // that only asks for memory, as if it did nothing.)
            if (rs.ahead && (x & 15) == 0) {
                __builtin_prefetch(rs.depth + rs.width + x, 0);
                __builtin_prefetch(rs.colour + rs.width + x, 1);
            }
            const auto shadowedBits = static_cast<uint32_t>(_mm256_movemask_ps(shadowed));
            if (shadowedBits == 0) continue;
            steps.shadowed(x, shadowedBits);
            __m256 stored = _mm256_loadu_ps(rs.depth + x);
            const auto lowBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(stored, stored, _CMP_UNORD_Q)));
            if ((lowBits & shadowedBits) != 0) {
                alignas(32) float values[8];
                _mm256_store_ps(values, stored);
                lowDepths(target, values, lowBits & shadowedBits, x, rs.y);
                stored = _mm256_load_ps(values);
            }
            const __m256 hidden = _mm256_and_ps(_mm256_cmp_ps(planeLessBias, stored, _CMP_GT_OQ), shadowed);
            const auto hiddenBits = static_cast<uint32_t>(_mm256_movemask_ps(hidden));
            if (rs.countLow) steps.hiddenLow += static_cast<uint32_t>(__builtin_popcount(hiddenBits & lowBits));
            const uint32_t litBits = shadowedBits & ~hiddenBits;
            if (litBits == 0 && !(debugShadow && hiddenBits != 0)) continue;
            __m256 strength = _mm256_mul_ps(_mm256_mul_ps(coverage, strengthOf), quarter);
            if constexpr (kFiniteStrength) {
                // No lane is NaN: the least and greatest give the clamp (a −0
                // may become 0, the same once kept or scaled to a byte).
                strength = _mm256_min_ps(_mm256_max_ps(strength, zero), one);
            } else {
                strength = _mm256_blendv_ps(strength, zero, _mm256_cmp_ps(strength, zero, _CMP_LT_OQ));
                strength = _mm256_blendv_ps(strength, one, _mm256_cmp_ps(one, strength, _CMP_LT_OQ));
            }
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + x));
            const __m256i alphas = _mm256_srli_epi32(pixels, 24);
            const __m256i empty = _mm256_cmpeq_epi32(alphas, _mm256_setzero_si256());
            const auto fullBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(strength, one, _CMP_EQ_OQ)));
            __m256i shaded;
            if ((litBits & ~fullBits) == 0) {
                // Every lit pixel takes the whole strength: its colour goes to
                // black under its own alpha, and an empty one takes alpha 255.
                shaded = _mm256_and_si256(_mm256_or_si256(pixels, empty), alpha);
            } else {
                const __m256 keep = _mm256_sub_ps(one, strength);
                const bool plain =
                    kFiniteStrength || _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(strength, zero, _CMP_GE_OQ),
                                                                        _mm256_cmp_ps(strength, one, _CMP_LE_OQ))) == 0xFF;
                // Only what some lane shows: darkened pixels, or the shadow's own on empty ones.
                const auto emptyBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(empty)));
                if (emptyBits == 0) {
                    shaded = widePixels(wideDarken(pixels, 0, keep, plain), wideDarken(pixels, 1, keep, plain),
                                        wideDarken(pixels, 2, keep, plain), alphas);
                } else {
                    shaded = _mm256_slli_epi32(wideBytes(_mm256_mul_ps(strength, _mm256_set1_ps(255.0f)), plain), 24);
                    if (emptyBits != 0xFF) {
                        const __m256i darkened = widePixels(wideDarken(pixels, 0, keep, plain), wideDarken(pixels, 1, keep, plain),
                                                            wideDarken(pixels, 2, keep, plain), alphas);
                        shaded = laneSelect(empty, shaded, darkened);
                    }
                }
            }
            const __m256i lit = _mm256_castps_si256(_mm256_andnot_ps(hidden, shadowed));
            __m256i out = laneSelect(lit, shaded, pixels);
            if (debugShadow) out = laneSelect(_mm256_castps_si256(hidden), red, out);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour + x), out);
        }
        steps.finish();
        ends[k] = x;
    }
}

// clampBytes sixteen lanes at a time, or truncation where every lane is known to lie in 0..255.
QM_LAYER_AVX512 inline __m512i sixteenBytes(__m512 value, bool plain)
{
    if (plain) return _mm512_maskz_cvttps_epi32(kEveryLane, value);
    const __mmask16 nan = _mm512_cmp_ps_mask(value, value, _CMP_UNORD_Q);
    const __mmask16 high = _mm512_cmp_ps_mask(value, _mm512_set1_ps(255.0f), _CMP_GE_OQ);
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
            const auto inSpan = static_cast<__mmask16>(xEnd - x >= 16 ? 0xFFFFu : (1u << (xEnd - x)) - 1);
            const __m512 coverage = _mm512_add_ps(_mm512_mul_ps(rowLeft, _mm512_maskz_loadu_ps(inSpan, rs.top + x)),
                                                  _mm512_mul_ps(rowFrac, _mm512_maskz_loadu_ps(inSpan, rs.bottom + x)));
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
            __m512i out = _mm512_mask_mov_epi32(pixels, static_cast<__mmask16>(litBits), shaded);
            if (debugShadow) out = _mm512_mask_mov_epi32(out, static_cast<__mmask16>(hiddenBits), red);
            _mm512_mask_storeu_epi32(colour + x, inSpan, out);
        }
        steps.finish();
        ends[k] = xEnd;
    }
}
#endif

// Darkens the span's shadowed pixels from column `from` on (four at a time,
// then one by one), each lane with the one-pixel formulas' operations.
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
        const GridEntry* cols = target.columns.data + x;
        Float4 coverage;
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
            coverage = splat(span.rowLeft) * (colLeft * counts00 + colFrac * counts01) +
                       splat(span.rowFrac) * (colLeft * counts10 + colFrac * counts11);
        }
        const Int4 shadowed = coverage > zero;
        const uint32_t shadowedBits = lanes::laneBits(shadowed);
        if (shadowedBits == 0) continue;
        tally.touchedFirst = std::min(tally.touchedFirst, x + static_cast<uint32_t>(__builtin_ctz(shadowedBits)));
        tally.touchedLast = std::max(tally.touchedLast, x + 31 - static_cast<uint32_t>(__builtin_clz(shadowedBits)));
        Float4 plane = splat(span.flatPlane);
        if (cam.on) {
            const Float4 worldX =
                splat(target.scrollX) + Float4{cols[0].base, cols[1].base, cols[2].base, cols[3].base};
            const Float4 rate = splat(cam.forwardHeight) +
                                splat(cam.rightHeight) * (worldX - splat(cam.centreX)) / splat(cam.focalX) +
                                splat(span.upTerm);
            const Int4 level = std::bit_cast<Float4>(std::bit_cast<Int4>(rate) & 0x7FFFFFFF) < splat(1e-6f);
            plane = lanes::select(level, splat(INFINITY), splat(span.planeAbove) / rate);
        }
        Float4 stored;
        std::memcpy(&stored, span.depth + x, sizeof stored);
        const Int4 lowKey = stored != stored;
        for (uint32_t low = lanes::laneBits(lowKey & shadowed); low != 0; low &= low - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
            stored[lane] = shading::storedDepth(target, x + lane, span.y);
        }
        tally.tested += lanes::laneCount(shadowedBits);
        const Int4 hidden = (plane - splat(job.bias) > stored) & shadowed;
        if (cell >= 2) tally.hiddenLow += lanes::laneCount(lanes::laneBits(hidden & lowKey));
        Float4 strength = coverage * splat(job.strength) * splat(0.25f);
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
        const UInt4 darkened = darken(0) | darken(8) | darken(16) | (pixels & 0xFF000000u);
        const UInt4 onEmpty = toBytes(strength * splat(255.0f)) << 24;
        const Int4 opaque = std::bit_cast<Int4>(pixels >> 24) != 0;
        UInt4 out = lanes::select(shadowed & ~hidden, lanes::select(opaque, darkened, onEmpty), pixels);
        if (target.debugShadow) out = lanes::select(hidden, UInt4{} + 0xFF0000FFu, out);
        std::memcpy(span.colour + x, &out, sizeof out);
    }
    for (; x < span.xEnd; ++x) {
        const GridEntry& col = target.columns.data[x];
        const float colLeft = 1.0f - col.frac;
        const float coverage =
            span.top != nullptr ? span.rowLeft * span.top[x] + span.rowFrac * span.bottom[x]
                                : span.rowLeft * (colLeft * span.map0[col.c0] + col.frac * span.map0[col.c1]) +
                                      span.rowFrac * (colLeft * span.map1[col.c0] + col.frac * span.map1[col.c1]);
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
        if (plane - job.bias > stored) {
            if (lowKey && cell >= 2) ++tally.hiddenLow;
            if (target.debugShadow) span.colour[x] = 0xFF0000FFu;
            continue;
        }
        const float s = std::clamp(coverage * job.strength * 0.25f, 0.0f, 1.0f);
        const uint32_t pixel = span.colour[x];
        if ((pixel >> 24) != 0) {
            const float keep = 1.0f - s;
            span.colour[x] = shading::clampByte(static_cast<float>(pixel & 0xFFu) * keep) |
                             shading::clampByte(static_cast<float>((pixel >> 8) & 0xFFu) * keep) << 8 |
                             shading::clampByte(static_cast<float>((pixel >> 16) & 0xFFu) * keep) << 16 |
                             (pixel & 0xFF000000u);
        } else {
            span.colour[x] = shading::clampByte(s * 255.0f) << 24;
        }
    }
}

// Shades the row's spans eight pixels at a time (the processor having
// AVX2), and what each leaves with shadeShadowSpan's steps.
void shadeShadowRow(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowRow& row, ShadowTally* tallies)
{
    uint32_t ends[8];
    for (uint32_t k = 0; k < row.count; ++k) ends[k] = row.spans[k].xFirst;
#if defined(QM_LAYER_WIDE)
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
        ShadowSpan span = row.common;
        span.xFirst = part.xFirst;
        span.xEnd = part.xEnd;
        span.flatPlane = part.flatPlane;
        shadeShadowSpan(job, target, cell, span, tallies[part.group], ends[k]);
    }
}

// The occupied run of each group on rows that read one pair of map rows.
struct GroupRuns {
    uint32_t mapRow0 = 0xFFFFFFFFu;
    uint32_t mapRow1 = 0xFFFFFFFFu;
    uint32_t known = 0;  // bit j: group j's run is worked out
    bool everyColumn = false;
    uint64_t occupied[kShadowCells / 64] = {};
    uint32_t first[8] = {};
    uint32_t end[8] = {};
};

} // namespace

void shadowJob(void* record)
{
    auto& job = *static_cast<ShadowJob*>(record);
    LayerTarget& target = *job.target;
    const uint32_t cell = std::max(target.scale, 1u);
    const uint32_t cellsWide = target.width / cell;
    const uint32_t cellsHigh = target.height / cell;
    const uint32_t groupHeight = std::max(1u, cellsHigh / 8);
    const uint32_t groupWidth = std::max(1u, cellsWide / 8);
    const ShadowCamera& cam = job.camera;
    // A wider target goes without the lines and blends every pixel afresh.
    const bool lined = uint64_t{cellsWide} * cell <= CountLines::kColumns;
    // In the fixed view, rows with kept count lines take the eight-pixel steps where the processor has them.
    const bool wideRows = lined && !cam.on && wideLanes();
    CountLines& lines = platform::threadScratch<CountLines>();
    lines.clear();
    MapColumnPixels& mapColumns = platform::threadScratch<MapColumnPixels>();
    mapColumns.build(target.columns.data, static_cast<uint32_t>(std::min<uint64_t>(target.columns.count, uint64_t{cellsWide} * cell)));
    lines.split(target.columns.data, lined ? static_cast<uint32_t>(std::min<uint64_t>(target.columns.count, CountLines::kColumns)) : 0,
                wideLanes(), sixteenLanes());
    // What this thread's strips touched and counted, handed to the job once
    // when no strip is left (each handing is a locked operation).
    uint32_t tested = 0;
    uint32_t hiddenLow = 0;
    PixelRect touched[64];
    GroupRuns runs;
    for (;;) {
        const uint64_t strip = job.nextStrip.fetch_add(1, std::memory_order_relaxed);
        if (strip >= job.stripCount) break;
        PixelRect* local = nullptr;
        const uint32_t rowFirst = static_cast<uint32_t>(strip * 8);
        const uint32_t rowEnd = std::min(rowFirst + 8, cellsHigh);
        uint32_t groupRow = 0;
        for (uint32_t r = rowFirst; r < rowEnd; ++r) {
            groupRow = std::min(r / groupHeight, 7u);
            local = touched + groupRow * 8;
            const ShadowGroup* groups = &target.shadowGroups[groupRow * 8];
            if (std::none_of(groups, groups + 8, [](const ShadowGroup& g) { return g.active != 0; })) continue;
            // Row by row across the active groups, so that what depends on the
            // row or the group alone is worked out once; the touched cells of
            // each group on this cell row lie between its first and last
            // shadowed column.
            ShadowTally tallies[8];
            for (uint32_t y = r * cell; y < (r + 1) * cell; ++y) {
                const GridEntry row = target.rows.data[y];
                const float rowLeft = 1.0f - row.frac;
                const uint8_t* map0 = job.countMap + row.c0 * 256;
                const uint8_t* map1 = job.countMap + row.c1 * 256;
                const float worldY = target.scrollY + row.base;
                const float upTerm = cam.upHeight * (cam.centreY - worldY) / cam.focalY;
                uint32_t* colourRow = target.colour.data + uint64_t{y} * target.width;
                const float* depthRow = target.depth.data + uint64_t{y} * target.width;
                uint32_t topLine = 0, bottomLine = 0;
                if (lined) {
                    // The top line goes where it keeps the bottom's map row, if held.
                    topLine = lines.lineFor(row.c0, lines.mapRow[0] == row.c1 ? 0 : lines.mapRow[1] == row.c1 ? 1 : 2);
                    bottomLine = lines.lineFor(row.c1, topLine);
                }
                ShadowRow shadowRow;
                ShadowSpan& common = shadowRow.common;
                common.y = y;
                common.rowLeft = rowLeft;
                common.rowFrac = row.frac;
                common.map0 = map0;
                common.map1 = map1;
                common.top = lined ? lines.values[topLine] : nullptr;
                common.bottom = lined ? lines.values[bottomLine] : nullptr;
                common.upTerm = upTerm;
                common.colour = colourRow;
                common.depth = depthRow;
                // The groups' occupied runs hold while the row reads the same
                // two map rows, as the next few rows do; a group's run is
                // worked out, and its count lines filled, when first asked for.
                if (row.c0 != runs.mapRow0 || row.c1 != runs.mapRow1) {
                    runs.mapRow0 = row.c0;
                    runs.mapRow1 = row.c1;
                    runs.known = 0;
                    uint64_t everyColumn = ~uint64_t{0};
                    for (uint32_t w = 0; w < kShadowCells / 64; ++w) {
                        runs.occupied[w] = job.occupied[row.c0][w] | job.occupied[row.c1][w];
                        everyColumn &= runs.occupied[w];
                    }
                    runs.everyColumn = ~everyColumn == 0;
                }
                for (uint32_t j = 0; j < 8; ++j) {
                    if (groups[j].active == 0) continue;
                    if ((runs.known & (1u << j)) == 0) {
                        runs.known |= 1u << j;
                        const uint32_t cellFirst = j * groupWidth;
                        const uint32_t cellEnd = j == 7 ? cellsWide : std::min((j + 1) * groupWidth, cellsWide);
                        uint32_t xFirst = cellFirst * cell;
                        uint32_t xEnd = cellEnd * cell;
                        // Only the pixels that may read a count other than 0.
                        if (xFirst < xEnd && !runs.everyColumn) {
                            const uint32_t groupFirst = xFirst, groupEnd = xEnd;
                            if (!mapColumns.occupiedRun(runs.occupied, target.columns.data, xFirst, xEnd)) {
                                xFirst = xEnd = 0;
                            } else {
                                // Whole eights of pixels where the group has room, so
                                // that the eight-pixel steps take the run to its end.
                                const uint32_t width = std::min((xEnd - xFirst + 7) / 8 * 8, groupEnd - groupFirst);
                                xEnd = std::min(xFirst + width, groupEnd);
                                xFirst = xEnd - width;
                            }
                        }
                        runs.first[j] = xFirst;
                        runs.end[j] = xEnd;
                        if (lined && xFirst < xEnd) {
                            lines.fillRun(topLine, j, map0, row.c0, target.columns.data, xFirst, xEnd);
                            if (bottomLine != topLine)
                                lines.fillRun(bottomLine, j, map1, row.c1, target.columns.data, xFirst, xEnd);
                        }
                    }
                    const uint32_t xFirst = runs.first[j], xEnd = runs.end[j];
                    if (xFirst >= xEnd) continue;
                    const float height = groups[j].floorHeight;
                    const float flatPlane = -(worldY + 2.0f * height / 1.4121f);
                    if (wideRows) {
                        shadowRow.spans[shadowRow.count++] = {xFirst, xEnd, flatPlane, j};
                        continue;
                    }
                    ShadowSpan span = shadowRow.common;
                    span.xFirst = xFirst;
                    span.xEnd = xEnd;
                    span.flatPlane = flatPlane;
                    span.planeAbove = height * cam.worldScale - cam.eyeHeight;
                    shadeShadowSpan(job, target, cell, span, tallies[j], xFirst);
                }
                if (shadowRow.count != 0) shadeShadowRow(job, target, cell, shadowRow, tallies);
            }
            for (uint32_t j = 0; j < 8; ++j) {
                const ShadowTally& tally = tallies[j];
                tested += tally.tested;
                hiddenLow += tally.hiddenLow;
                if (tally.touchedFirst <= tally.touchedLast)
                    local[j].widen(tally.touchedFirst / cell, r, tally.touchedLast / cell + 1, r + 1);
            }
        }
    }
    for (size_t g = 0; g < 64; ++g) {
        if (touched[g].empty()) continue;
        atomicMin(job.groupMinX[g], uint64_t{touched[g].minX});
        atomicMin(job.groupMinY[g], uint64_t{touched[g].minY});
        atomicMax(job.groupMaxX[g], uint64_t{touched[g].maxX});
        atomicMax(job.groupMaxY[g], uint64_t{touched[g].maxY});
    }
    if (tested != 0) job.tested.fetch_add(tested, std::memory_order_relaxed);
    if (hiddenLow != 0) job.hiddenLow.fetch_add(hiddenLow, std::memory_order_relaxed);
}

} // namespace qm::layer
