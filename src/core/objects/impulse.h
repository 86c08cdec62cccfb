// Switching an active anim (a door, a lever) by its "state": 0 closed,
// 1 opening, 2 open, 3 closing. Scenes and scripts push it with a mode.
#pragma once

#include <cstdint>

namespace qm {
struct Object;
}

namespace qm::activeAnim {

inline constexpr int32_t kToggle = 0;
inline constexpr int32_t kCloseOnly = 1;
inline constexpr int32_t kOpenOnly = 2;

// A closed or closing object starts opening (unless the mode only closes);
// an opening or open one starts closing (unless the mode only opens); any
// other state is left. A missing "state" reads as 0 and is not written; an
// int variable takes 1 or 3, a float one 1.0 or 3.0.
void impulse(Object& object, int32_t mode);

} // namespace qm::activeAnim
