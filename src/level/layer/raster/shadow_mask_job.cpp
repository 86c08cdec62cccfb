#include "level/layer/raster/raster_jobs.h"

#include "level/layer/raster/job_lanes.h"
#include "level/layer/raster/mask_corners.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading_eight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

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

} // namespace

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
