#include "fx/spawn/placement.h"

#include "core/camera/projection.h"
#include "core/world/world.h"

namespace qm::effects {

float levelScale(const World&) { return 0.15f; }

EffectPoint launchPoint(const Object&, std::array<float, 3>, float) { return {}; }

FloorDirection directionTo(const Object&, EffectPoint, EffectPoint) { return {}; }

EffectPoint emitPoint(const World&, const Object&, const rows::Placement&, EffectPoint target) { return target; }

} // namespace qm::effects
