/*
 * Defines the shared generator, starting at state 1, and the tick count.
 */
#include "crt_rand/crt_rand.h"

namespace qm::crt_rand {

Lcg global;
uint32_t globalTicks = 0;

} // namespace qm::crt_rand
