#include "level/layer/raster/band_scratch.h"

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

// What the opaque steps read of an item, copied where the buffers they
// write cannot alias it: its corners stay in registers while depth is
// written (the same arithmetic, so the same bytes).
struct OpaqueCorners {
    std::array<ScreenVertex, 3> vertices;
    float depthBias = 0.0f;
    bool writeDepth = true;
};

// Where an opaque item's pixel passes the depth test: its depth stored, the
// overlay cleared, the visibility entry taken.
inline void takePixel(LayerTarget& target, BandScratch& scratch, uint32_t index, bool writeDepth, uint32_t x, uint32_t y,
                      uint32_t y0, float z, shading::Weights weights)
{
    const uint64_t at = uint64_t{y} * target.width + x;
    if (writeDepth) target.depth.data[at] = z;
    if (target.overlay != nullptr && (target.overlay[at] >> 24) != 0) target.overlay[at] = 0;
    const uint32_t local = (y - y0) * target.width + x;
    scratch.items()[local] = index;
    scratch.weights(0)[local] = weights.w0;
    scratch.weights(1)[local] = weights.w1;
    scratch.weights(2)[local] = weights.w2;
    scratch.noteTaken(y - y0, x, x + 1);
}

#if defined(QM_LAYER_WIDE)
// takePixel for the passing lanes of eight pixels x .. x + 7 of band row
// `row` that lie within the target's row, from the target's place `at` and
// the band's place `local`: each of the eight places is read and written back
// whole, the others as they were (the row, and the band's scratch, belong to
// this thread).
QM_LAYER_AVX2 inline void takeEight(LayerTarget& target, BandScratch& scratch, uint32_t index, bool writeDepth,
                                    uint32_t passing, uint64_t at, uint32_t row, uint32_t x, uint32_t local, __m256 z,
                                    __m256 w0, __m256 w1, __m256 w2)
{
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i on = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(passing)), laneBit), laneBit);
    const __m256 onLanes = _mm256_castsi256_ps(on);
    if (writeDepth) {
        // The depths as they are in the buffer (stored lanes may hold the low-resolution key).
        const __m256 held = _mm256_loadu_ps(target.depth.data + at);
        _mm256_storeu_ps(target.depth.data + at, _mm256_blendv_ps(held, z, onLanes));
    }
    if (target.overlay != nullptr) {
        auto* overlay = reinterpret_cast<__m256i*>(target.overlay + at);
        const __m256i pixels = _mm256_loadu_si256(overlay);
        const __m256i clear = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_srli_epi32(pixels, 24), _mm256_setzero_si256()), on);
        if (!_mm256_testz_si256(clear, clear)) _mm256_storeu_si256(overlay, _mm256_andnot_si256(clear, pixels));
    }
    auto* items = reinterpret_cast<__m256i*>(scratch.items() + local);
    _mm256_storeu_si256(items, _mm256_blendv_epi8(_mm256_loadu_si256(items), _mm256_set1_epi32(static_cast<int32_t>(index)), on));
    const __m256 weights[3] = {w0, w1, w2};
    for (int k = 0; k < 3; ++k) {
        float* list = scratch.weights(k) + local;
        _mm256_storeu_ps(list, _mm256_blendv_ps(_mm256_loadu_ps(list), weights[k], onLanes));
    }
    scratch.noteTaken(row, x, x + 8);
}

// The depth test of the run lanes of eight pixels x .. x + 7 of row y at
// their keys `z` (`biased` with the item's bias), as depthAt and passesMain
// weigh one, and takePixel for those that pass.
QM_LAYER_AVX2 inline void depthTestEight(LayerTarget& target, BandScratch& scratch, uint32_t index, bool writeDepth,
                                         uint32_t x, uint32_t y, uint32_t y0, uint32_t runBits, __m256 z, __m256 biased,
                                         __m256 w0, __m256 w1, __m256 w2)
{
    const uint64_t rowStart = uint64_t{y} * target.width;
    const bool whole = x + 8 <= target.width;
    __m256 stored;
    if (whole) {
        stored = _mm256_loadu_ps(target.depth.data + rowStart + x);
    } else {
        alignas(32) float some[8] = {};
        for (uint32_t lanesLeft = runBits; lanesLeft != 0; lanesLeft &= lanesLeft - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(lanesLeft));
            some[lane] = target.depth.data[rowStart + x + lane];
        }
        stored = _mm256_load_ps(some);
    }
    uint32_t low = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(stored, stored, _CMP_UNORD_Q))) & runBits;
    if (low != 0) {
        alignas(32) float keys[8];
        _mm256_store_ps(keys, stored);
        for (; low != 0; low &= low - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
            keys[lane] = shading::storedDepth(target, x + lane, y);
        }
        stored = _mm256_load_ps(keys);
    }
    uint32_t passing = ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(biased, stored, _CMP_GE_OQ))) & runBits;
    const uint32_t bandRow = y - y0;
    if (whole) {
        // Taken whatever passes: with none, every place is written back as it was.
        takeEight(target, scratch, index, writeDepth, passing, rowStart + x, bandRow, x, bandRow * target.width + x, z, w0, w1,
                  w2);
        return;
    }
    alignas(32) float zs[8], ws0[8], ws1[8], ws2[8];
    _mm256_store_ps(zs, z);
    _mm256_store_ps(ws0, w0);
    _mm256_store_ps(ws1, w1);
    _mm256_store_ps(ws2, w2);
    for (; passing != 0; passing &= passing - 1) {
        const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(passing));
        takePixel(target, scratch, index, writeDepth, x + lane, y, y0, zs[lane], shading::Weights{ws0[lane], ws1[lane], ws2[lane]});
    }
}

// drawOpaqueIntoScratch eight pixels at a time: forEachCoveredRun's weights
// and runs and the depth test, each lane with the four-lane steps'
// operations. For spans whose columns stay below 2^22 (exact lane centres).
QM_LAYER_AVX2 void drawOpaqueWide(LayerTarget& target, const OpaqueCorners& item, uint32_t index, BandScratch& scratch,
                                  uint32_t y0, const shading::Span& span)
{
    const auto& v = item.vertices;
    const float fromY[3] = {v[1].y, v[2].y, v[0].y};
    const float alongX[3] = {v[2].x - v[1].x, v[0].x - v[2].x, v[1].x - v[0].x};
    const __m256 alongY[3] = {_mm256_set1_ps(v[2].y - v[1].y), _mm256_set1_ps(v[0].y - v[2].y),
                              _mm256_set1_ps(v[1].y - v[0].y)};
    const __m256 from[3] = {_mm256_set1_ps(v[1].x), _mm256_set1_ps(v[2].x), _mm256_set1_ps(v[0].x)};
    const __m256 area = _mm256_set1_ps(span.area);
    const __m256 sign = _mm256_set1_ps(span.area > 0.0f ? 1.0f : -1.0f);
    const __m256 margin = _mm256_set1_ps(-std::fabs(span.area) * 0x1p-100f);
    const __m256 centres = _mm256_setr_ps(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 z0 = _mm256_set1_ps(v[0].z), z1 = _mm256_set1_ps(v[1].z), z2 = _mm256_set1_ps(v[2].z);
    const __m256 bias = _mm256_set1_ps(item.depthBias);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const bool writeDepth = item.writeDepth;
    for (uint32_t y = span.rowFirst; y < span.rowEnd; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const __m256 rowTerm[3] = {_mm256_set1_ps(alongX[0] * (py - fromY[0])), _mm256_set1_ps(alongX[1] * (py - fromY[1])),
                                   _mm256_set1_ps(alongX[2] * (py - fromY[2]))};
        bool inside = false;
        for (uint32_t x = span.colFirst; x < span.colEnd; x += 8) {
            const uint32_t left = span.colEnd - x;
            const uint32_t valid = left >= 8 ? 0xFFu : (1u << left) - 1u;
            const __m256 px = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(x)), centres);
            __m256 e[3];
            for (int k = 0; k < 3; ++k)
                e[k] = _mm256_sub_ps(rowTerm[k], _mm256_mul_ps(alongY[k], _mm256_sub_ps(px, from[k])));
            const __m256 ahead = _mm256_and_ps(
                _mm256_and_ps(_mm256_cmp_ps(_mm256_mul_ps(e[0], sign), margin, _CMP_GE_OQ),
                              _mm256_cmp_ps(_mm256_mul_ps(e[1], sign), margin, _CMP_GE_OQ)),
                _mm256_cmp_ps(_mm256_mul_ps(e[2], sign), margin, _CMP_GE_OQ));
            uint32_t covered = static_cast<uint32_t>(_mm256_movemask_ps(ahead)) & valid;
            __m256 w0 = zero, w1 = zero, w2 = zero;
            if (covered != 0) {
                w0 = _mm256_div_ps(e[0], area);
                w1 = _mm256_div_ps(e[1], area);
                w2 = _mm256_div_ps(e[2], area);
                const __m256 all = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(w0, zero, _CMP_GE_OQ), _mm256_cmp_ps(w1, zero, _CMP_GE_OQ)),
                                                 _mm256_cmp_ps(w2, zero, _CMP_GE_OQ));
                covered = static_cast<uint32_t>(_mm256_movemask_ps(all)) & valid;
            }
            uint32_t first = 0;
            if (!inside) {
                if (covered == 0) continue;
                first = static_cast<uint32_t>(__builtin_ctz(covered));
            }
            const uint32_t run = static_cast<uint32_t>(__builtin_ctz(~(covered >> first)));
            if (run != 0) {
                const uint32_t end = first + run;
                const uint32_t runBits = ((1u << end) - 1u) & ~((1u << first) - 1u);
                const __m256 z = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w0, z0), _mm256_mul_ps(w1, z1)), _mm256_mul_ps(w2, z2));
                const __m256 biased = _mm256_sub_ps(z, _mm256_mul_ps(_mm256_and_ps(z, magnitude), bias));
                depthTestEight(target, scratch, index, writeDepth, x, y, y0, runBits, z, biased, w0, w1, w2);
            }
            inside = true;
            if (first + run < std::min(left, 8u)) break;
        }
    }
}

// drawOpaqueWide for an item whose span is at most kBlocks eight-pixel
// blocks wide (a model's triangles mostly are), with the same bytes. A
// weight e / area is at least 0 wherever e · sign(area) is (a quotient that
// rounds to −0 counts too): only lanes with some e · sign(area) in
// [margin, 0) must divide to know, and those with one below the margin are
// outside, the margin being exact for |area| ≥ 2^-20. So the rows' covered
// runs are found first without dividing, each lane's product of its edge's
// y step and its distance from the edge's start worked out once for all
// rows; then each block of a run divides, depth-tests and takes its pixels,
// in a loop whose length is the count of those blocks.
template <uint32_t kBlocks>
QM_LAYER_AVX2 void drawOpaqueNarrow(LayerTarget& target, const OpaqueCorners& item, uint32_t index, BandScratch& scratch,
                                    uint32_t y0, const shading::Span& span)
{
    const auto& v = item.vertices;
    const __m256 area = _mm256_set1_ps(span.area);
    const __m256 signs = _mm256_set1_ps(span.area > 0.0f ? 1.0f : -1.0f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 margin = _mm256_set1_ps(-std::fabs(span.area) * 0x1p-100f);
    const __m256 centres = _mm256_setr_ps(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f);
    const float fromX[3] = {v[1].x, v[2].x, v[0].x};
    const float fromY[3] = {v[1].y, v[2].y, v[0].y};
    const float alongX[3] = {v[2].x - v[1].x, v[0].x - v[2].x, v[1].x - v[0].x};
    const float alongY[3] = {v[2].y - v[1].y, v[0].y - v[2].y, v[1].y - v[0].y};
    // alongY · (px − fromX) of each edge and block, rounded as the row loop rounds it.
    __m256 columnTerms[3][kBlocks];
    uint32_t valid[kBlocks];
    for (uint32_t j = 0; j < kBlocks; ++j) {
        const uint32_t x = span.colFirst + 8 * j;
        const __m256 px = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(x)), centres);
        for (int k = 0; k < 3; ++k)
            columnTerms[k][j] = _mm256_mul_ps(_mm256_set1_ps(alongY[k]), _mm256_sub_ps(px, _mm256_set1_ps(fromX[k])));
        const uint32_t left = span.colEnd - x;
        valid[j] = left >= 8 ? 0xFFu : (1u << left) - 1u;
    }
    // Each row's alongX · (py − fromY), and its blocks holding a run:
    // band row, block and covered lanes, packed.
    float rowTerms[3][kBandRows];
    uint32_t blocks[kBandRows * kBlocks];
    uint32_t blockCount = 0;
    for (uint32_t y = span.rowFirst; y < span.rowEnd; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const uint32_t row = y - span.rowFirst;
        __m256 rowTerm[3];
        for (int k = 0; k < 3; ++k) {
            rowTerms[k][row] = alongX[k] * (py - fromY[k]);
            rowTerm[k] = _mm256_set1_ps(rowTerms[k][row]);
        }
        uint64_t covered = 0;
        for (uint32_t j = 0; j < kBlocks; ++j) {
            const __m256 e0 = _mm256_sub_ps(rowTerm[0], columnTerms[0][j]);
            const __m256 e1 = _mm256_sub_ps(rowTerm[1], columnTerms[1][j]);
            const __m256 e2 = _mm256_sub_ps(rowTerm[2], columnTerms[2][j]);
            const __m256 ahead0 = _mm256_mul_ps(e0, signs), ahead1 = _mm256_mul_ps(e1, signs), ahead2 = _mm256_mul_ps(e2, signs);
            uint32_t inside = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(
                                  _mm256_and_ps(_mm256_cmp_ps(ahead0, zero, _CMP_GE_OQ), _mm256_cmp_ps(ahead1, zero, _CMP_GE_OQ)),
                                  _mm256_cmp_ps(ahead2, zero, _CMP_GE_OQ)))) &
                              valid[j];
            // The least of the three is at least the margin where all are; a
            // NaN the minimum passes over only sends its lane to the division.
            const __m256 least = _mm256_min_ps(_mm256_min_ps(ahead0, ahead1), ahead2);
            const uint32_t near =
                static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(least, margin, _CMP_GE_OQ))) & valid[j] & ~inside;
            if (near != 0) [[unlikely]] {
                const __m256 w0 = _mm256_div_ps(e0, area), w1 = _mm256_div_ps(e1, area), w2 = _mm256_div_ps(e2, area);
                inside |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(
                              _mm256_and_ps(_mm256_cmp_ps(w0, zero, _CMP_GE_OQ), _mm256_cmp_ps(w1, zero, _CMP_GE_OQ)),
                              _mm256_cmp_ps(w2, zero, _CMP_GE_OQ)))) &
                          near;
            }
            covered |= uint64_t{inside} << (8 * j);
        }
        // The run from the first covered pixel, ended by the first one not covered.
        const uint32_t first = static_cast<uint32_t>(__builtin_ctzll(covered | uint64_t{1} << 63));
        const uint32_t run = static_cast<uint32_t>(__builtin_ctzll(~(covered >> first)));
        const uint64_t runBits = ((uint64_t{1} << run) - 1u) << first;
        for (uint32_t j = 0; j < kBlocks; ++j) {
            const uint32_t lanesOfBlock = static_cast<uint32_t>(runBits >> (8 * j)) & 0xFFu;
            blocks[blockCount] = row << 16 | j << 8 | lanesOfBlock;
            blockCount += lanesOfBlock != 0 ? 1u : 0u;
        }
    }
    const __m256 z0 = _mm256_set1_ps(v[0].z), z1 = _mm256_set1_ps(v[1].z), z2 = _mm256_set1_ps(v[2].z);
    const __m256 bias = _mm256_set1_ps(item.depthBias);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const bool writeDepth = item.writeDepth;
    for (uint32_t b = 0; b < blockCount; ++b) {
        const uint32_t row = blocks[b] >> 16, j = (blocks[b] >> 8) & 0xFFu, runBits = blocks[b] & 0xFFu;
        const uint32_t x = span.colFirst + 8 * j, y = span.rowFirst + row;
        const __m256 w0 = _mm256_div_ps(_mm256_sub_ps(_mm256_set1_ps(rowTerms[0][row]), columnTerms[0][j]), area);
        const __m256 w1 = _mm256_div_ps(_mm256_sub_ps(_mm256_set1_ps(rowTerms[1][row]), columnTerms[1][j]), area);
        const __m256 w2 = _mm256_div_ps(_mm256_sub_ps(_mm256_set1_ps(rowTerms[2][row]), columnTerms[2][j]), area);
        const __m256 z = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w0, z0), _mm256_mul_ps(w1, z1)), _mm256_mul_ps(w2, z2));
        const __m256 biased = _mm256_sub_ps(z, _mm256_mul_ps(_mm256_and_ps(z, magnitude), bias));
        depthTestEight(target, scratch, index, writeDepth, x, y, y0, runBits, z, biased, w0, w1, w2);
    }
}
#endif

} // namespace

void drawOpaqueIntoScratch(LayerTarget& target, const RasterItem& queued, uint32_t index, BandScratch& scratch,
                           uint32_t y0, uint32_t y1)
{
    using namespace shading;
    const OpaqueCorners corners{queued.vertices, queued.style.depthBias, queued.style.writeDepth};
    Span span;
    if (!spanOf(target, corners.vertices, y0, y1, span)) return;
    scratch.fitColumns(target.width);
#if defined(QM_LAYER_WIDE)
    scratch.noteSampling(eightSampling(queued, index));
    if (span.colEnd < (1u << 22) - 8 && wideLanes()) {
        const bool narrowable = std::fabs(span.area) >= 0x1p-20f && span.rowEnd - span.rowFirst <= kBandRows;
        switch (narrowable ? (span.colEnd - span.colFirst + 7) / 8 : 0) {
        case 1: drawOpaqueNarrow<1>(target, corners, index, scratch, y0, span); return;
        case 2: drawOpaqueNarrow<2>(target, corners, index, scratch, y0, span); return;
        case 3: drawOpaqueNarrow<3>(target, corners, index, scratch, y0, span); return;
        case 4: drawOpaqueNarrow<4>(target, corners, index, scratch, y0, span); return;
        default: drawOpaqueWide(target, corners, index, scratch, y0, span); return;
        }
    }
#endif
    using lanes::Float4;
    using lanes::splat;
    // forEachCoveredRun reads an item's corners: the copy's.
    RasterItem item;
    item.vertices = corners.vertices;
    const Float4 bias = splat(corners.depthBias);
    const bool writeDepth = corners.writeDepth;
    const Float4 z0 = splat(item.vertices[0].z), z1 = splat(item.vertices[1].z), z2 = splat(item.vertices[2].z);
    forEachCoveredRun(item, span, [&](uint32_t x, uint32_t y, uint32_t first, uint32_t end, Float4 w0, Float4 w1, Float4 w2) {
        // The depth test of the run's pixels at once, as depthAt and passesMain weigh one.
        const Float4 z = w0 * z0 + w1 * z1 + w2 * z2;
        const Float4 biased = z - std::bit_cast<Float4>(std::bit_cast<lanes::Int4>(z) & 0x7FFFFFFF) * bias;
        const uint64_t rowStart = uint64_t{y} * target.width;
        Float4 stored = splat(0.0f);
        if (x + 4 <= target.width) std::memcpy(&stored, target.depth.data + rowStart + x, sizeof stored);
        else
            for (uint32_t lane = first; lane < end; ++lane) stored[lane] = target.depth.data[rowStart + x + lane];
        const uint32_t run = lanes::firstLanes(end) & ~lanes::firstLanes(first);
        for (uint32_t low = lanes::laneBits(stored != stored) & run; low != 0; low &= low - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
            stored[lane] = storedDepth(target, x + lane, y);
        }
        for (uint32_t passing = ~lanes::laneBits(biased >= stored) & run; passing != 0; passing &= passing - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(passing));
            takePixel(target, scratch, index, writeDepth, x + lane, y, y0, z[lane], Weights{w0[lane], w1[lane], w2[lane]});
        }
    });
}

} // namespace qm::layer
