// Eight shadow triangles' corners as lanes, for the strip sort's and the
// mask job's eight-triangle steps on processors with AVX2. Inside this
// module only.
#pragma once

#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_shading_eight.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(QM_LAYER_WIDE)

namespace qm::layer {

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

} // namespace qm::layer

#endif
