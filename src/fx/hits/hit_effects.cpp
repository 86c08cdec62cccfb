#include "fx/hits/hit_effects.h"

namespace qm::hitfx {

Status bloodBurst(World&, Object&, Object&) { return success(); }

Status flareBurst(World&, Object&, Object&) { return success(); }

StrikeEffects::ShockerLight shockerLight(World&, Object*) { return {}; }

} // namespace qm::hitfx
