#include "level/layer/raster/raster_jobs.h"

#include "level/layer/raster/job_lanes.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading_eight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

namespace qm::layer {

namespace {

// Whether the mask job draws a triangle of rows minY..maxY (finite) in the
// strip of 32 rows from `top`: its rows within a row of the strip's and two
// more below.
bool rowsReachStrip(float minY, float maxY, float top) { return !(maxY < top - 1.0f || minY > top + 33.0f); }

bool finitePoints(const ShadowTriangle& tri)
{
    const auto& p = tri.points;
    return std::all_of(p.begin(), p.end(), [](float f) { return std::isfinite(f); });
}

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

// The rows of a window within the strip of 32 rows from `start`.
struct StripRows {
    int32_t first = 0;
    int32_t last = -1;
};

StripRows stripRows(const MaskWindow& window, int32_t start)
{
    return {std::max<int32_t>(window.rowFirst, start), std::min<int32_t>(window.rowLast, start + 31)};
}

// One triangle on one mask row. A texel is covered where s = sN / d and
// t = tN / d (each rounded) are at least 0 and their rounded sum at most 1.
// With a = sN · sign(d) and b = tN · sign(d) (exact), both at least 0, and
// 1e-6 ≤ |d| ≤ 2^100: rounding moves s + t from (a + b) / |d| by less than
// 2^-22 relative, so a + b (rounded) at most |d| (1 − 2^-20) is covered and
// above |d| (1 + 2^-20) is not, without dividing. A lane below `margin`
// (−|d| · 2^-100) or NaN has a quotient below 0. Other lanes divide.
struct MaskRowEdges {
    float x0 = 0.0f, sAlong = 0.0f, tAlong = 0.0f, divisor = 0.0f, sign = 0.0f, margin = 0.0f;
    // The bounds on a + b; NaN (every lane divides) for a divisor beyond 2^100.
    float insideBelow = 0.0f, outsideAbove = 0.0f;
};

MaskRowEdges maskEdges(const ShadowTriangle& tri, float d)
{
    const auto& p = tri.points;
    MaskRowEdges e;
    e.x0 = p[0];
    e.sAlong = p[5] - p[1];
    e.tAlong = p[3] - p[1];
    e.divisor = d;
    e.sign = d > 0.0f ? 1.0f : -1.0f;
    e.margin = -std::fabs(d) * 0x1p-100f;
    const bool bounded = std::fabs(d) <= 0x1p100f;
    e.insideBelow = bounded ? std::fabs(d) * (1.0f - 0x1p-20f) : NAN;
    e.outsideAbove = bounded ? std::fabs(d) * (1.0f + 0x1p-20f) : NAN;
    return e;
}

#if defined(QM_LAYER_WIDE)
// MaskRowEdges' divisor, sign and bounds as eight lanes, each lane's own.
struct EdgeLanes {
    __m256 divisor, sign, margin, insideBelow, outsideAbove;
};

// The lanes of `valid` whose texels are covered, from their edge numerators.
QM_LAYER_AVX2 inline uint32_t coveredLanes(__m256 sNumerator, __m256 tNumerator, const EdgeLanes& e, uint32_t valid)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 sAhead = _mm256_mul_ps(sNumerator, e.sign), tAhead = _mm256_mul_ps(tNumerator, e.sign);
    const __m256 ahead = _mm256_and_ps(_mm256_cmp_ps(sAhead, e.margin, _CMP_GE_OQ), _mm256_cmp_ps(tAhead, e.margin, _CMP_GE_OQ));
    const auto aheadBits = static_cast<uint32_t>(_mm256_movemask_ps(ahead)) & valid;
    if (aheadBits == 0) return 0;
    // Lanes whose quotients the bounds decide without dividing (see MaskRowEdges).
    const __m256 bothAhead = _mm256_and_ps(_mm256_cmp_ps(sAhead, zero, _CMP_GE_OQ), _mm256_cmp_ps(tAhead, zero, _CMP_GE_OQ));
    const __m256 sum = _mm256_add_ps(sAhead, tAhead);
    const auto insideBits =
        static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(bothAhead, _mm256_cmp_ps(sum, e.insideBelow, _CMP_LE_OQ))));
    const auto outsideBits =
        static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(bothAhead, _mm256_cmp_ps(sum, e.outsideAbove, _CMP_GT_OQ))));
    if (((insideBits | outsideBits) & aheadBits) == aheadBits) return insideBits & valid;
    const __m256 s = _mm256_div_ps(sNumerator, e.divisor);
    const __m256 t = _mm256_div_ps(tNumerator, e.divisor);
    const __m256 inside = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(s, zero, _CMP_GE_OQ), _mm256_cmp_ps(t, zero, _CMP_GE_OQ)),
                                        _mm256_cmp_ps(_mm256_add_ps(s, t), _mm256_set1_ps(1.0f), _CMP_LE_OQ));
    return static_cast<uint32_t>(_mm256_movemask_ps(inside)) & valid;
}

// One triangle's texels on mask rows rowFirst .. rowLast, columns colFirst ..
// colLast, eight at a time, each lane with the four-lane steps' operations.
QM_LAYER_AVX2 void maskTriangleWide(uint8_t* mask, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast,
                                    const ShadowTriangle& tri, const MaskRowEdges& e)
{
    const auto& p = tri.points;
    const __m256 centres = _mm256_setr_ps(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f);
    const __m256 x0 = _mm256_set1_ps(e.x0), sAlong = _mm256_set1_ps(e.sAlong), tAlong = _mm256_set1_ps(e.tAlong);
    const EdgeLanes edges{_mm256_set1_ps(e.divisor), _mm256_set1_ps(e.sign), _mm256_set1_ps(e.margin),
                          _mm256_set1_ps(e.insideBelow), _mm256_set1_ps(e.outsideAbove)};
    const __m256 eight = _mm256_set1_ps(8.0f);
    // The texel centres x + 0.5 .. x + 7.5 from the first column, stepped by
    // whole texels: exact, with no conversion from the column on each step.
    const __m256 firstCentres = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(colFirst)), centres);
    for (int32_t y = rowFirst; y <= rowLast; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const __m256 sRow = _mm256_set1_ps((py - p[1]) * (p[4] - p[0]));
        const __m256 tRow = _mm256_set1_ps((py - p[1]) * (p[2] - p[0]));
        uint8_t* maskRow = mask + y * kMaskSide;
        __m256 centresOfX = firstCentres;
        for (int32_t x = colFirst; x <= colLast; x += 8, centresOfX = _mm256_add_ps(centresOfX, eight)) {
            const uint32_t valid = colLast - x >= 7 ? 0xFFu : (1u << (colLast - x + 1)) - 1u;
            const __m256 fromFirst = _mm256_sub_ps(centresOfX, x0);
            const __m256 sNumerator = _mm256_sub_ps(_mm256_mul_ps(fromFirst, sAlong), sRow);
            const __m256 tNumerator = _mm256_sub_ps(tRow, _mm256_mul_ps(fromFirst, tAlong));
            uint32_t covered = coveredLanes(sNumerator, tNumerator, edges, valid);
            if (covered == 0) continue;
            if (x + 8 > static_cast<int32_t>(kMaskSide)) {
                for (; covered != 0; covered &= covered - 1) maskRow[x + __builtin_ctz(covered)] = 1;
                continue;
            }
            // The eight texels at once: covered ones set to 1, the others kept.
            const uint64_t lanesOf = uint64_t{lanes::laneBytes(covered & 0xFu)} | uint64_t{lanes::laneBytes(covered >> 4)} << 32;
            uint64_t texels;
            std::memcpy(&texels, maskRow + x, 8);
            texels = (texels & ~lanesOf) | (0x0101010101010101ull & lanesOf);
            std::memcpy(maskRow + x, &texels, 8);
        }
    }
}

// Eight triangles' corners, a triangle a lane.
struct CornerLanes {
    __m256 x0, y0, x1, y1, x2, y2;
};

// Row `lane` of eight in the low half, row lane + 4 in the high one.
QM_LAYER_AVX2 inline __m256 cornersByHalf(const __m128* rows, size_t lane) { return _mm256_set_m128(rows[lane + 4], rows[lane]); }

QM_LAYER_AVX2 inline CornerLanes cornerLanes(const std::array<const ShadowTriangle*, 8>& eight)
{
    __m128 corners[8];
    __m128 lastCorners[8];
    for (size_t lane = 0; lane < 8; ++lane) {
        corners[lane] = _mm_loadu_ps(eight[lane]->points.data());
        uint64_t last = 0;
        std::memcpy(&last, eight[lane]->points.data() + 4, sizeof last);
        lastCorners[lane] = _mm_castsi128_ps(_mm_cvtsi64_si128(static_cast<long long>(last)));
    }
    // Lanes 0 .. 3 in the low halves, 4 .. 7 in the high ones, then each
    // half's four corners turned into four lanes of each coordinate.
    const __m256 low01 = _mm256_unpacklo_ps(cornersByHalf(corners, 0), cornersByHalf(corners, 1));
    const __m256 high01 = _mm256_unpackhi_ps(cornersByHalf(corners, 0), cornersByHalf(corners, 1));
    const __m256 low23 = _mm256_unpacklo_ps(cornersByHalf(corners, 2), cornersByHalf(corners, 3));
    const __m256 high23 = _mm256_unpackhi_ps(cornersByHalf(corners, 2), cornersByHalf(corners, 3));
    const __m256 last01 = _mm256_unpacklo_ps(cornersByHalf(lastCorners, 0), cornersByHalf(lastCorners, 1));
    const __m256 last23 = _mm256_unpacklo_ps(cornersByHalf(lastCorners, 2), cornersByHalf(lastCorners, 3));
    return {_mm256_shuffle_ps(low01, low23, 0x44),   _mm256_shuffle_ps(low01, low23, 0xEE),
            _mm256_shuffle_ps(high01, high23, 0x44), _mm256_shuffle_ps(high01, high23, 0xEE),
            _mm256_shuffle_ps(last01, last23, 0x44), _mm256_shuffle_ps(last01, last23, 0xEE)};
}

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

// The most texels a triangle's window may hold in a strip for the triangle
// to be drawn beside seven others.
inline constexpr int32_t kSharedWindowTexels = 8;

// Eight of a strip's listed triangles at once, one a lane (the first `count`
// of `listed`), each stepping through the texels of its window in the strip
// row by row with the one-triangle steps' operations. Returns the lanes
// whose windows hold more than kSharedWindowTexels there, which it leaves
// for the one-triangle steps.
QM_LAYER_AVX2 uint32_t maskEightTriangles(uint8_t* mask, const ShadowTriangle* tris, const MaskWindow* windows,
                                          const uint32_t* listed, uint32_t count, int32_t start)
{
    std::array<const ShadowTriangle*, 8> at;
    __m128i boxes[8];
    for (uint32_t lane = 0; lane < 8; ++lane) {
        const uint32_t t = listed[lane < count ? lane : 0];
        at[lane] = &tris[t];
        uint64_t box = 0;
        std::memcpy(&box, &windows[t], sizeof box);
        boxes[lane] = _mm_cvtsi64_si128(static_cast<long long>(box));
    }
    const CornerLanes corners = cornerLanes(at);
    const __m256 x0 = corners.x0, y0 = corners.y0, x1 = corners.x1, y1 = corners.y1, x2 = corners.x2, y2 = corners.y2;
    // The windows' four numbers, each as eight lanes.
    const __m128i boxes0123Low = _mm_unpacklo_epi32(_mm_unpacklo_epi16(boxes[0], boxes[1]), _mm_unpacklo_epi16(boxes[2], boxes[3]));
    const __m128i boxes0123High = _mm_unpackhi_epi32(_mm_unpacklo_epi16(boxes[0], boxes[1]), _mm_unpacklo_epi16(boxes[2], boxes[3]));
    const __m128i boxes4567Low = _mm_unpacklo_epi32(_mm_unpacklo_epi16(boxes[4], boxes[5]), _mm_unpacklo_epi16(boxes[6], boxes[7]));
    const __m128i boxes4567High = _mm_unpackhi_epi32(_mm_unpacklo_epi16(boxes[4], boxes[5]), _mm_unpacklo_epi16(boxes[6], boxes[7]));
    const __m256i colFirst = _mm256_cvtepi16_epi32(_mm_unpacklo_epi64(boxes0123Low, boxes4567Low));
    const __m256i colLast = _mm256_cvtepi16_epi32(_mm_unpackhi_epi64(boxes0123Low, boxes4567Low));
    const __m256i rowFirst = _mm256_max_epi32(_mm256_cvtepi16_epi32(_mm_unpacklo_epi64(boxes0123High, boxes4567High)),
                                              _mm256_set1_epi32(start));
    const __m256i rowLast = _mm256_min_epi32(_mm256_cvtepi16_epi32(_mm_unpackhi_epi64(boxes0123High, boxes4567High)),
                                             _mm256_set1_epi32(start + 31));

    const __m256i zeroes = _mm256_setzero_si256(), ones = _mm256_set1_epi32(1);
    const __m256i cols = _mm256_max_epi32(_mm256_add_epi32(_mm256_sub_epi32(colLast, colFirst), ones), zeroes);
    const __m256i rows = _mm256_max_epi32(_mm256_add_epi32(_mm256_sub_epi32(rowLast, rowFirst), ones), zeroes);
    const __m256i inBatch = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(count)),
                                               _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i texels = _mm256_and_si256(_mm256_mullo_epi32(cols, rows), inBatch);
    const __m256i large = _mm256_cmpgt_epi32(texels, _mm256_set1_epi32(kSharedWindowTexels));

    // maskEdges, lane by lane.
    const __m256 sAlong = _mm256_sub_ps(y2, y0), tAlong = _mm256_sub_ps(y1, y0);
    const __m256 across1 = _mm256_sub_ps(x1, x0), across2 = _mm256_sub_ps(x2, x0);
    const __m256 divisor = _mm256_sub_ps(_mm256_mul_ps(across1, sAlong), _mm256_mul_ps(across2, tAlong));
    const __m256 magnitude = _mm256_and_ps(divisor, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    const __m256 drawn = _mm256_cmp_ps(magnitude, _mm256_set1_ps(1e-6f), _CMP_GE_OQ);
    texels = _mm256_andnot_si256(large, _mm256_and_si256(texels, _mm256_castps_si256(drawn)));
    const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps(0.5f);
    const __m256 bounded = _mm256_cmp_ps(magnitude, _mm256_set1_ps(0x1p100f), _CMP_LE_OQ);
    const __m256 notANumber = _mm256_set1_ps(NAN);
    const EdgeLanes edges{
        divisor, _mm256_blendv_ps(_mm256_set1_ps(-1.0f), _mm256_set1_ps(1.0f), _mm256_cmp_ps(divisor, zero, _CMP_GT_OQ)),
        _mm256_mul_ps(_mm256_sub_ps(zero, magnitude), _mm256_set1_ps(0x1p-100f)),
        _mm256_blendv_ps(notANumber, _mm256_mul_ps(magnitude, _mm256_set1_ps(1.0f - 0x1p-20f)), bounded),
        _mm256_blendv_ps(notANumber, _mm256_mul_ps(magnitude, _mm256_set1_ps(1.0f + 0x1p-20f)), bounded)};

    const __m256i spare = _mm256_add_epi32(_mm256_set1_epi32(start * static_cast<int32_t>(kMaskSide)),
                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i column = colFirst, row = rowFirst;
    for (int32_t step = 0;; ++step) {
        const auto active =
            static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(texels, _mm256_set1_epi32(step)))));
        if (active == 0) break;
        const __m256 fromFirst = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(column), half), x0);
        const __m256 down = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(row), half), y0);
        const __m256 sRow = _mm256_mul_ps(down, across2), tRow = _mm256_mul_ps(down, across1);
        const __m256 sNumerator = _mm256_sub_ps(_mm256_mul_ps(fromFirst, sAlong), sRow);
        const __m256 tNumerator = _mm256_sub_ps(tRow, _mm256_mul_ps(fromFirst, tAlong));
        const uint32_t covered = coveredLanes(sNumerator, tNumerator, edges, active);
        if (covered != 0) {
            // Every lane ORs its bit into its texel, without a branch on the
            // lanes: one past its window's texels takes a byte of the strip's
            // first row, which only this thread writes, and ORs 0 into it.
            alignas(32) std::array<int32_t, 8> texel;
            const __m256i inWindow = _mm256_cmpgt_epi32(texels, _mm256_set1_epi32(step));
            _mm256_store_si256(reinterpret_cast<__m256i*>(texel.data()),
                               _mm256_blendv_epi8(spare, _mm256_add_epi32(_mm256_slli_epi32(row, 9), column), inWindow));
            for (size_t lane = 0; lane < 8; ++lane) mask[texel[lane]] |= static_cast<uint8_t>((covered >> lane) & 1u);
        }
        // The next texel of each window, row by row.
        column = _mm256_add_epi32(column, ones);
        const __m256i wrapped = _mm256_cmpeq_epi32(_mm256_sub_epi32(column, colFirst), cols);
        column = _mm256_blendv_epi8(column, colFirst, wrapped);
        row = _mm256_sub_epi32(row, wrapped);
    }
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(large)));
}
#endif

// One triangle's texels on rows rowFirst .. rowLast, columns colFirst .. colLast.
void maskTriangle(uint8_t* mask, const ShadowTriangle& tri, StripRows rows, int32_t colFirst, int32_t colLast, bool wide)
{
    const auto& p = tri.points;
    const float d = (p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1]);
    if (!(std::fabs(d) >= 1e-6f)) return;
    const MaskRowEdges e = maskEdges(tri, d);
#if defined(QM_LAYER_WIDE)
    if (wide) {
        maskTriangleWide(mask, rows.first, rows.last, colFirst, colLast, tri, e);
        return;
    }
#else
    (void)wide;
#endif
    // Four texels at a time, each lane with the one-texel formula's
    // operations; lanes the edges' bounds decide go without dividing.
    using lanes::Float4;
    using lanes::splat;
    const Float4 divisor = splat(d), sign = splat(e.sign), margin = splat(e.margin);
    const Float4 insideBelow = splat(e.insideBelow), outsideAbove = splat(e.outsideAbove);
    const Float4 x0 = splat(p[0]), sAlong = splat(e.sAlong), tAlong = splat(e.tAlong);
    const Float4 zero = splat(0.0f), one = splat(1.0f);
    const Float4 centres{0.5f, 1.5f, 2.5f, 3.5f};
    for (int32_t y = rows.first; y <= rows.last; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const Float4 sRow = splat((py - p[1]) * (p[4] - p[0]));
        const Float4 tRow = splat((py - p[1]) * (p[2] - p[0]));
        uint8_t* maskRow = mask + y * kMaskSide;
        for (int32_t x = colFirst; x <= colLast; x += 4) {
            const uint32_t valid = lanes::firstLanes(static_cast<uint32_t>(colLast - x + 1));
            const Float4 fromFirst = (splat(static_cast<float>(x)) + centres) - x0;
            const Float4 sNumerator = fromFirst * sAlong - sRow;
            const Float4 tNumerator = tRow - fromFirst * tAlong;
            const Float4 sAhead = sNumerator * sign, tAhead = tNumerator * sign;
            const uint32_t aheadBits = lanes::laneBits((sAhead >= margin) & (tAhead >= margin)) & valid;
            if (aheadBits == 0) continue;
            const lanes::Int4 bothAhead = (sAhead >= zero) & (tAhead >= zero);
            const Float4 sum = sAhead + tAhead;
            const uint32_t insideBits = lanes::laneBits(bothAhead & (sum <= insideBelow));
            const uint32_t outsideBits = lanes::laneBits(bothAhead & (sum > outsideAbove));
            uint32_t covered = insideBits & valid;
            if (((insideBits | outsideBits) & aheadBits) != aheadBits) {
                const Float4 s = sNumerator / divisor;
                const Float4 t = tNumerator / divisor;
                covered = lanes::laneBits((s >= zero) & (t >= zero) & (s + t <= one)) & valid;
            }
            if (x + 4 <= static_cast<int32_t>(kMaskSide)) {
                // The four texels at once: covered ones set to 1, the others kept.
                uint32_t texels;
                std::memcpy(&texels, maskRow + x, 4);
                const uint32_t lanesOf = lanes::laneBytes(covered);
                texels = (texels & ~lanesOf) | (0x01010101u & lanesOf);
                std::memcpy(maskRow + x, &texels, 4);
                continue;
            }
            for (; covered != 0; covered &= covered - 1) maskRow[x + __builtin_ctz(covered)] = 1;
        }
    }
}

// A listed triangle within its window and the strip's rows.
void maskListed(const ShadowMaskJob& job, uint32_t t, int32_t start, bool wide)
{
    const MaskWindow& window = job.windows[t];
    maskTriangle(job.target->mask.data, job.target->shadowTris[t], stripRows(window, start), window.colFirst,
                 window.colLast, wide);
}

// The strip of 32 rows from `start` over the triangles sorted into it.
void maskSortedStrip(const ShadowMaskJob& job, int32_t start, bool wide)
{
    const uint32_t strip = static_cast<uint32_t>(start) / kMaskStripRows;
    const uint32_t* listed = job.stripTris + job.stripStarts[strip];
    const uint32_t count = job.stripStarts[strip + 1] - job.stripStarts[strip];
#if defined(QM_LAYER_WIDE)
    if (wide) {
        const LayerTarget& target = *job.target;
        for (uint32_t at = 0; at < count; at += 8) {
            uint32_t large = maskEightTriangles(target.mask.data, target.shadowTris.data(), job.windows, listed + at,
                                                std::min(count - at, 8u), start);
            for (; large != 0; large &= large - 1) maskListed(job, listed[at + static_cast<uint32_t>(__builtin_ctz(large))], start, true);
        }
        return;
    }
#endif
    for (uint32_t at = 0; at < count; ++at) maskListed(job, listed[at], start, wide);
}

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

void shadowMaskJob(void* record)
{
    auto& job = *static_cast<ShadowMaskJob*>(record);
    LayerTarget& target = *job.target;
    const bool wide = wideLanes();
    for (;;) {
        const int32_t start = job.nextRow.fetch_add(32, std::memory_order_relaxed);
        if (start >= static_cast<int32_t>(kMaskSide)) return;
        if (job.stripTris != nullptr) {
            maskSortedStrip(job, start, wide);
            continue;
        }
        const float top = static_cast<float>(start);
        for (const ShadowTriangle& tri : target.shadowTris) {
            const auto& p = tri.points;
            if (!finitePoints(tri)) continue;
            const float minY = std::min({p[1], p[3], p[5]});
            const float maxY = std::max({p[1], p[3], p[5]});
            if (!rowsReachStrip(minY, maxY, top)) continue;
            const float minX = std::min({p[0], p[2], p[4]});
            const float maxX = std::max({p[0], p[2], p[4]});
            const int32_t colFirst = static_cast<int32_t>(std::clamp(std::floor(minX), 0.0f, 512.0f));
            const int32_t colLast = static_cast<int32_t>(std::clamp(std::ceil(maxX), -1.0f, 511.0f));
            const int32_t rowFirst = std::max(static_cast<int32_t>(std::clamp(std::floor(minY), 0.0f, 512.0f)), start);
            const int32_t rowLast = std::min(static_cast<int32_t>(std::clamp(std::ceil(maxY), -1.0f, 511.0f)), start + 31);
            maskTriangle(target.mask.data, tri, {rowFirst, rowLast}, colFirst, colLast, wide);
        }
    }
}

} // namespace qm::layer
