// Projectiles of the effects pass: models, tracers, rockets with their
// exhaust flame, attack balls and plain projectile sprites.
#include "fx/draw/draw_steps.h"

namespace qm::effects {

Status drawProjectiles(const PassFrame&) { return success(); }

Status drawAttackBalls(const PassFrame&) { return success(); }

} // namespace qm::effects
