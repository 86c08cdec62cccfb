// Eight lanes at a time on processors with AVX2: the switch the model step's
// vertex and triangle passes ask before taking their eight-lane forms, which
// give the same values as the four-lane ones, lane by lane. Inside this
// module only.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QM_EIGHT_LANES 1
#define QM_EIGHT __attribute__((target("avx2")))
#endif

namespace qm::layer {

// Whether the processor has AVX2 and the eight-lane passes are allowed.
bool eightLanes();

// Allows or forbids the eight-lane passes (allowed by default): tests
// compare them with the four-lane ones this way.
void allowEightLanes(bool allowed);

} // namespace qm::layer
