#include "level/layer/raster/raster_jobs.h"

#include "level/layer/raster/job_lanes.h"
#include "level/layer/raster/mask_corners.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading_eight.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace qm::layer {

namespace {

// The windows of four triangles (lanes of `valid` only; the others, those
// with a point not finite and those with |d| below 1e-6 are empty). A window
// holds the texels whose centres the floor and ceiling of the triangle's
// bounds enclose, within the mask, as the job takes them without windows.
//
// A triangle at most 8 texels wide and high with |d| at least 2^-10 then
// loses the texels whose centres lie more than 2^-8 / |d| + 2^-10 outside
// its bounds, which it cannot cover: with every operand within 9.5 of its
// corners, rounding moves the numerators by at most 610 and d by at most
// 514 units of 2^-24, so s and t each by at most 1123 · 2^-24 / |d|. A
// covered centre x0 + s (x1 − x0) + t (x2 − x0), with s, t ≥ 0 and
// s + t ≤ 1, so lies within 2 · 8 · 1123 · 2^-24 / |d| < 2^-9 / |d| of the
// bounds, and likewise in y; the margin is twice that, and 2^-10 more for
// the rounding of the window's own sums.
// What a window's strip code says: the strip it lies in (0 to 15), none
// (kEmptyWindow), or kSeveralStrips plus its first of several.
inline constexpr uint8_t kEmptyWindow = 16;
inline constexpr uint8_t kSeveralStrips = 32;

inline void maskWindowsOfFour(const ShadowTriangle* four, lanes::Int4 valid, MaskWindow* out, uint8_t* codes)
{
    using namespace lanes;
    std::array<Float4, 6> p;
    for (size_t i = 0; i < 6; ++i)
        p[i] = Float4{four[0].points[i], four[1].points[i], four[2].points[i], four[3].points[i]};
    // A finite value times zero is zero; an infinity or NaN gives NaN.
    const Float4 zero = splat(0.0f), half = splat(0.5f);
    Float4 nonFinite = zero;
    for (const Float4& value : p) nonFinite = nonFinite + value * zero;
    const Int4 kept = valid & (nonFinite == zero);
    // The lanes left out work on zeros, so that every lane below stays finite.
    for (Float4& value : p) value = select(kept, value, zero);
    const Float4 minX = least(least(p[0], p[2]), p[4]), maxX = most(most(p[0], p[2]), p[4]);
    const Float4 minY = least(least(p[1], p[3]), p[5]), maxY = most(most(p[1], p[3]), p[5]);
    const Float4 d = (p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1]);
    const Float4 absD = std::bit_cast<Float4>(std::bit_cast<Int4>(d) & 0x7FFFFFFF);
    const Int4 drawn = kept & (absD >= splat(1e-6f));
    const Int4 small = drawn & (absD >= splat(0x1p-10f)) & (maxX - minX <= splat(8.0f)) & (maxY - minY <= splat(8.0f));
    const Float4 margin = select(small, splat(0x1p-8f) / select(small, absD, splat(1.0f)) + splat(0x1p-10f), zero);
    // Whole numbers within low .. high, as lanes of integers.
    const auto whole = [](Float4 value, float low, float high) {
        return __builtin_convertvector(least(most(value, splat(low)), splat(high)), Int4);
    };
    const auto ceilingOf = [](Float4 value) { return -floorOf(-value); };
    const auto largest = [](Int4 a, Int4 b) { return select(a > b, a, b); };
    const auto smallest = [](Int4 a, Int4 b) { return select(a < b, a, b); };
    Int4 colFirst = whole(floorOf(minX), 0.0f, 512.0f), colLast = whole(ceilingOf(maxX), -1.0f, 511.0f);
    Int4 rowFirst = whole(floorOf(minY), 0.0f, 512.0f), rowLast = whole(ceilingOf(maxY), -1.0f, 511.0f);
    colFirst = select(small, largest(colFirst, whole(ceilingOf(minX - margin - half), -1.0f, 512.0f)), colFirst);
    colLast = select(small, smallest(colLast, whole(floorOf(maxX + margin - half), -1.0f, 512.0f)), colLast);
    rowFirst = select(small, largest(rowFirst, whole(ceilingOf(minY - margin - half), -1.0f, 512.0f)), rowFirst);
    rowLast = select(small, smallest(rowLast, whole(floorOf(maxY + margin - half), -1.0f, 512.0f)), rowLast);
    const Int4 inside = drawn & (colFirst <= colLast) & (rowFirst <= rowLast);
    colFirst &= inside;
    rowFirst &= inside;
    colLast = select(inside, colLast, Int4{-1, -1, -1, -1});
    rowLast = select(inside, rowLast, Int4{-1, -1, -1, -1});
    const Int4 firstStrip = rowFirst >> 5, lastStrip = rowLast >> 5;
    const Int4 code = select(inside, select(firstStrip == lastStrip, firstStrip, firstStrip + kSeveralStrips), Int4{} + kEmptyWindow);
    for (size_t j = 0; j < 4; ++j) {
        out[j] = {static_cast<int16_t>(colFirst[j]), static_cast<int16_t>(colLast[j]), static_cast<int16_t>(rowFirst[j]),
                  static_cast<int16_t>(rowLast[j])};
        codes[j] = static_cast<uint8_t>(code[j]);
    }
}

#if defined(QM_LAYER_WIDE)
// Whole numbers within low .. high, as lanes of integers.
QM_LAYER_AVX2 inline __m256i wholeLanes(__m256 value, float low, float high)
{
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(value, _mm256_set1_ps(low)), _mm256_set1_ps(high)));
}

// A window's first texel on one axis: the floor of the bounds' low end, and
// for the `small` lanes none whose centre lies more than `margin` below it.
QM_LAYER_AVX2 inline __m256i windowStart(__m256 low, __m256 margin, __m256i small)
{
    const __m256i bounding = wholeLanes(_mm256_floor_ps(low), 0.0f, 512.0f);
    const __m256 nearest = _mm256_ceil_ps(_mm256_sub_ps(_mm256_sub_ps(low, margin), _mm256_set1_ps(0.5f)));
    return _mm256_blendv_epi8(bounding, _mm256_max_epi32(bounding, wholeLanes(nearest, -1.0f, 512.0f)), small);
}

// A window's last texel on one axis: the ceiling of the bounds' high end,
// and for the `small` lanes none whose centre lies more than `margin` above it.
QM_LAYER_AVX2 inline __m256i windowEnd(__m256 high, __m256 margin, __m256i small)
{
    const __m256i bounding = wholeLanes(_mm256_ceil_ps(high), -1.0f, 511.0f);
    const __m256 nearest = _mm256_floor_ps(_mm256_sub_ps(_mm256_add_ps(high, margin), _mm256_set1_ps(0.5f)));
    return _mm256_blendv_epi8(bounding, _mm256_min_epi32(bounding, wholeLanes(nearest, -1.0f, 512.0f)), small);
}

// maskWindowsOfFour's windows of eight triangles, with its operations lane by lane.
QM_LAYER_AVX2 void maskWindowsOfEight(const ShadowTriangle* eight, MaskWindow* out, uint8_t* codes)
{
    std::array<const ShadowTriangle*, 8> at;
    for (size_t lane = 0; lane < 8; ++lane) at[lane] = eight + lane;
    CornerLanes c = cornerLanes(at);
    const __m256 zero = _mm256_setzero_ps();
    // A finite value times zero is zero; an infinity or NaN gives NaN.
    __m256 nonFinite = zero;
    for (const __m256 value : {c.x0, c.y0, c.x1, c.y1, c.x2, c.y2}) nonFinite = _mm256_add_ps(nonFinite, _mm256_mul_ps(value, zero));
    const __m256 kept = _mm256_cmp_ps(nonFinite, zero, _CMP_EQ_OQ);
    for (__m256* value : {&c.x0, &c.y0, &c.x1, &c.y1, &c.x2, &c.y2}) *value = _mm256_and_ps(*value, kept);
    const __m256 minX = _mm256_min_ps(_mm256_min_ps(c.x0, c.x1), c.x2), maxX = _mm256_max_ps(_mm256_max_ps(c.x0, c.x1), c.x2);
    const __m256 minY = _mm256_min_ps(_mm256_min_ps(c.y0, c.y1), c.y2), maxY = _mm256_max_ps(_mm256_max_ps(c.y0, c.y1), c.y2);
    const __m256 d = _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(c.x1, c.x0), _mm256_sub_ps(c.y2, c.y0)),
                                   _mm256_mul_ps(_mm256_sub_ps(c.x2, c.x0), _mm256_sub_ps(c.y1, c.y0)));
    const __m256 absD = _mm256_and_ps(d, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    const __m256 drawn = _mm256_and_ps(kept, _mm256_cmp_ps(absD, _mm256_set1_ps(1e-6f), _CMP_GE_OQ));
    const __m256 eight8 = _mm256_set1_ps(8.0f);
    const __m256 smallEnough = _mm256_and_ps(_mm256_cmp_ps(_mm256_sub_ps(maxX, minX), eight8, _CMP_LE_OQ),
                                             _mm256_cmp_ps(_mm256_sub_ps(maxY, minY), eight8, _CMP_LE_OQ));
    const __m256 small = _mm256_and_ps(_mm256_and_ps(drawn, smallEnough), _mm256_cmp_ps(absD, _mm256_set1_ps(0x1p-10f), _CMP_GE_OQ));
    const __m256 margin = _mm256_and_ps(
        small, _mm256_add_ps(_mm256_div_ps(_mm256_set1_ps(0x1p-8f), _mm256_blendv_ps(_mm256_set1_ps(1.0f), absD, small)),
                             _mm256_set1_ps(0x1p-10f)));
    const __m256i smallLanes = _mm256_castps_si256(small);
    const __m256i colFirst = windowStart(minX, margin, smallLanes), colLast = windowEnd(maxX, margin, smallLanes);
    const __m256i rowFirst = windowStart(minY, margin, smallLanes), rowLast = windowEnd(maxY, margin, smallLanes);
    const __m256i inside = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_cmpgt_epi32(colFirst, colLast), _mm256_cmpgt_epi32(rowFirst, rowLast)), _mm256_castps_si256(drawn));
    const __m256i none = _mm256_set1_epi32(-1);
    // Each window's four numbers side by side: (colFirst, colLast, rowFirst,
    // rowLast) of lanes 0, 1 | 4, 5 and of 2, 3 | 6, 7, then in lane order.
    const __m256i firsts = _mm256_packs_epi32(_mm256_and_si256(colFirst, inside), _mm256_and_si256(rowFirst, inside));
    const __m256i lasts = _mm256_packs_epi32(_mm256_blendv_epi8(none, colLast, inside), _mm256_blendv_epi8(none, rowLast, inside));
    const __m256i columns = _mm256_unpacklo_epi16(firsts, lasts), rows = _mm256_unpackhi_epi16(firsts, lasts);
    const __m256i even = _mm256_unpacklo_epi32(columns, rows), odd = _mm256_unpackhi_epi32(columns, rows);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(even, odd, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4), _mm256_permute2x128_si256(even, odd, 0x31));
    const __m256i firstStrip = _mm256_srai_epi32(rowFirst, 5);
    const __m256i code = _mm256_blendv_epi8(
        _mm256_set1_epi32(kEmptyWindow),
        _mm256_blendv_epi8(_mm256_add_epi32(firstStrip, _mm256_set1_epi32(kSeveralStrips)), firstStrip,
                           _mm256_cmpeq_epi32(firstStrip, _mm256_srai_epi32(rowLast, 5))),
        inside);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(code, code), _mm256_packs_epi32(code, code));
    const uint64_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(bytes))) |
                            uint64_t{static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)))} << 32;
    std::memcpy(codes, &packed, sizeof packed);
}
#endif

// Walks the strip codes in list order: sixteen at a time, those whose codes
// are all `strip` or kEmptyWindow go to `sixteen` (their first index and a
// bit per code that is `strip`); the others one by one to `one`, which may
// change `strip`.
template <class Sixteen, class One>
void forSixteenCodes(std::span<const uint8_t> codes, const uint32_t& strip, Sixteen sixteen, One one)
{
    size_t t = 0;
#if defined(__SSE2__)
    const __m128i empty = _mm_set1_epi8(static_cast<char>(kEmptyWindow));
    for (; t + 16 <= codes.size(); t += 16) {
        const __m128i some = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.data() + t));
        const auto same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(some, _mm_set1_epi8(static_cast<char>(strip)))));
        const auto none = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(some, empty)));
        if ((same | none) == 0xFFFFu) {
            sixteen(t, same);
            continue;
        }
        for (size_t j = 0; j < 16; ++j) one(t + j);
    }
#endif
    for (; t < codes.size(); ++t) one(t);
}

} // namespace

bool sortIntoStrips(ShadowMaskJob& job, FrameArena& arena)
{
    const std::span<const ShadowTriangle> tris = job.target->shadowTris;
    // A triangle is listed in at most 16 strips: the lists' length stays within 32 bits.
    if (tris.size() > 0xFFFFFFFFu / kMaskStrips) return false;
    bool ok = false;
    const std::span<uint32_t> starts = arena.makeUnfilled<uint32_t>(kMaskStrips + 1, ok);
    if (!ok) return false;
    const std::span<MaskWindow> windows = arena.makeUnfilled<MaskWindow>(tris.size(), ok);
    if (!ok) return false;
    const std::span<uint8_t> codes = arena.makeUnfilled<uint8_t>(tris.size(), ok);
    if (!ok) return false;
    // The windows a group at a time, the last group's missing triangles
    // made up of zeros, whose windows are empty.
    const size_t group = wideLanes() ? 8 : 4;
    const auto windowsOf = [&](const ShadowTriangle* first, MaskWindow* out, uint8_t* outCodes) {
#if defined(QM_LAYER_WIDE)
        if (group == 8) {
            maskWindowsOfEight(first, out, outCodes);
            return;
        }
#endif
        maskWindowsOfFour(first, lanes::Int4{-1, -1, -1, -1}, out, outCodes);
    };
    size_t i = 0;
    for (; i + group <= tris.size(); i += group) windowsOf(&tris[i], &windows[i], &codes[i]);
    if (i < tris.size()) {
        std::array<ShadowTriangle, 8> rest{};
        std::array<MaskWindow, 8> restWindows;
        std::array<uint8_t, 8> restCodes;
        std::copy(tris.begin() + static_cast<ptrdiff_t>(i), tris.end(), rest.begin());
        windowsOf(rest.data(), restWindows.data(), restCodes.data());
        std::copy_n(restWindows.begin(), tris.size() - i, windows.begin() + static_cast<ptrdiff_t>(i));
        std::copy_n(restCodes.begin(), tris.size() - i, codes.begin() + static_cast<ptrdiff_t>(i));
    }
    // Each strip's count, its start, then its triangles in list order, its
    // next free place moved along while filling. Neighbours in the list
    // mostly lie in one strip or have empty windows: while they do, the
    // strip's count or place stays in a register, and sixteen whose codes
    // all say so are taken at once.
    std::array<uint32_t, kMaskStrips> next{};
    uint32_t strip = 0, run = 0;
    const auto countOne = [&](size_t t) {
        const uint32_t code = codes[t];
        if (code == kEmptyWindow) return;
        if (code == strip) {
            ++run;
            return;
        }
        next[strip] += run;
        run = 0;
        const uint32_t first = static_cast<uint32_t>(windows[t].rowFirst) / 32, last = static_cast<uint32_t>(windows[t].rowLast) / 32;
        strip = first;
        for (uint32_t k = first; k <= last; ++k) ++next[k];
    };
    forSixteenCodes(codes, strip, [&](size_t, uint32_t same) { run += static_cast<uint32_t>(std::popcount(same)); }, countOne);
    next[strip] += run;
    uint32_t total = 0;
    starts[0] = 0;
    for (uint32_t k = 0; k < kMaskStrips; ++k) {
        const uint32_t count = next[k];
        next[k] = total;
        total += count;
        starts[k + 1] = total;
    }
    const std::span<uint32_t> items = arena.makeUnfilled<uint32_t>(std::max<uint32_t>(total, 1), ok);
    if (!ok) return false;
    strip = 0;
    uint32_t place = next[0];
    const auto fillOne = [&](size_t t) {
        const uint32_t code = codes[t];
        if (code == kEmptyWindow) return;
        if (code != strip) {
            next[strip] = place;
            const uint32_t first = static_cast<uint32_t>(windows[t].rowFirst) / 32;
            const uint32_t last = static_cast<uint32_t>(windows[t].rowLast) / 32;
            for (uint32_t k = first + 1; k <= last; ++k) items[next[k]++] = static_cast<uint32_t>(t);
            strip = first;
            place = next[strip];
        }
        items[place++] = static_cast<uint32_t>(t);
    };
    forSixteenCodes(codes, strip, [&](size_t t, uint32_t same) {
        for (; same != 0; same &= same - 1) items[place++] = static_cast<uint32_t>(t) + static_cast<uint32_t>(std::countr_zero(same));
    }, fillOne);
    job.stripTris = items.data();
    job.stripStarts = starts.data();
    job.windows = windows.data();
    return true;
}

} // namespace qm::layer
