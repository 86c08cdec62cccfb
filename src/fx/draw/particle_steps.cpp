// Particles, sprites, ribbons, mesh effects and after-images of the effects pass.
#include "fx/draw/draw_steps.h"

#include "core/world/world.h"
#include "fx/draw/primitives.h"

namespace qm::effects {

Status drawBattleLevelClouds(const PassFrame& frame)
{
    drawCycleSprites(frame.world->effects.clouds, *frame.context, frame.view, frame.levelScale);
    return success();
}

Status drawLevelParticles(const PassFrame&) { return success(); }

Status drawRibbons(const PassFrame&) { return success(); }

Status drawMeshEffects(const PassFrame&) { return success(); }

Status drawAfterImages(const PassFrame&) { return success(); }

} // namespace qm::effects
