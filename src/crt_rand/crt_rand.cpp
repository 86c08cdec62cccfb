#include "crt_rand/crt_rand.h"

namespace qm::crt_rand {

Lcg global;

} // namespace qm::crt_rand
