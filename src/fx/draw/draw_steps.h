// The steps of the effects pass, one function each, in the order the pass
// runs them. Each draws its list in list order and answers 0 or the first
// error of a primitive (the pass then stops). The pass checks the classic
// battle level and model cache conditions before calling a step; the battle
// conditions are the steps' own.
#pragma once

#include "fx/draw/draw_frame.h"
#include "platform/result.h"

namespace qm::effects {

// Outside classic battle levels, while a battle with a grid runs.
Status drawBurningTiles(const PassFrame& frame);
// While a battle runs.
Status drawBurningFighters(const PassFrame& frame);
// Outside classic battle levels, with a model cache.
Status drawFighterGlows(const PassFrame& frame);
Status drawMorphGlows(const PassFrame& frame);
// In classic battle levels: the cloud puffs alone.
Status drawBattleLevelClouds(const PassFrame& frame);
// Outside classic battle levels: morph glow particles, cloud puffs, sprite
// effects and particle bursts.
Status drawLevelParticles(const PassFrame& frame);
Status drawBeams(const PassFrame& frame);
Status drawRibbons(const PassFrame& frame);
Status drawMeshEffects(const PassFrame& frame);
// Outside classic battle levels.
Status drawAfterImages(const PassFrame& frame);
Status drawProjectiles(const PassFrame& frame);
// Outside classic battle levels.
Status drawAttackBalls(const PassFrame& frame);
Status drawEmitters(const PassFrame& frame);

} // namespace qm::effects
