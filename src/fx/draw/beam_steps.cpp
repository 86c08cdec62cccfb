// Beams of the effects pass: sprite chains, muzzle streaks, point and link
// beams and sky columns.
#include "fx/draw/draw_steps.h"

namespace qm::effects {

Status drawBeams(const PassFrame&) { return success(); }

} // namespace qm::effects
