// What the raster jobs share: whether they may take eight pixels at a time
// (AVX2) or sixteen (AVX-512), as the processor and the tests allow. Inside
// this module only.
#pragma once

#include "level/layer/raster/raster_shading_eight.h"

#include <atomic>

namespace qm::layer {

inline std::atomic<bool> wideLanesAllowed{true};
inline std::atomic<bool> sixteenLanesAllowed{true};

// Whether this processor has AVX2 and the jobs may use it.
inline bool wideLanes()
{
#if defined(QM_LAYER_WIDE)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2 && wideLanesAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// Whether the shadow job may also take sixteen pixels at a time (AVX-512
// with its byte and word operations), where it takes eight.
inline bool sixteenLanes()
{
#if defined(QM_LAYER_WIDE)
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return avx512 && wideLanes() && sixteenLanesAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

#if defined(QM_LAYER_WIDE)
#define QM_LAYER_AVX512 __attribute__((target("avx512f,avx512bw")))

// Every lane: sixteen-lane operations take the zero-masking forms with it, as
// the plain forms' headers leave their unused source undefined, which GCC
// warns of once they are inline.
constexpr __mmask16 kEveryLane = 0xFFFFu;
#endif

} // namespace qm::layer
