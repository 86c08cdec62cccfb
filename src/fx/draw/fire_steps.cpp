// Fire, glows, morph glows and emitters of the effects pass.
#include "fx/draw/draw_steps.h"

namespace qm::effects {

Status drawBurningTiles(const PassFrame&) { return success(); }

Status drawBurningFighters(const PassFrame&) { return success(); }

Status drawFighterGlows(const PassFrame&) { return success(); }

Status drawMorphGlows(const PassFrame&) { return success(); }

Status drawEmitters(const PassFrame&) { return success(); }

} // namespace qm::effects
