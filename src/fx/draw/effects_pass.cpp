/*
 * Builds the picture of the running effects in two stages. draw clears what the previous pass
 * left, makes a render context that points at the pass's own quad batch, and gathers the values
 * shared by the steps into one PassFrame. drawSteps then hands that frame to the steps in painting
 * order, later ones over earlier ones, and the first error ends the chain. Whatever the batch
 * still holds is flushed before draw returns.
 */
#include "fx/draw/effects_pass.h"

#include "core/camera/projection.h"
#include "core/world/battle_level.h"
#include "core/world/world.h"
#include "fx/draw/draw_steps.h"
#include "level/play/play_state.h"

namespace qm::effects {

EffectsPass::EffectsPass(std::pmr::memory_resource& upstream) : scratch_(upstream) {}

Status EffectsPass::draw(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    // Cleared ahead of the early returns, so a pass that draws nothing does not report the
    // refusals of the frame before.
    refusals_.count = 0;
    quads_.resetCounts();
    scratch_.reset();
    if (state.world == nullptr) return success();
    std::optional<level::RenderContext> context = level::renderContextOf(state, renderer, &refusals_);
    if (!context) return success();
    context->batch = &quads_;
    World& world = *state.world;

    PassFrame frame;
    frame.context = &*context;
    frame.view.scratch = &scratch_;
    frame.view.camera = world.camera;
    // Just the lowest bit switches the 3D camera on: a value of 2 counts as off.
    frame.view.camera3d = (world.camera.on & 1) != 0;
    frame.view.scroll = scroll;
    frame.play = &state;
    frame.world = &world;
    frame.levelScale = projection::actorScale(world.currentLevel);
    frame.effectTick = world.effects.effectTick;
    frame.combatLevel = battleLevel::isCombatLevel(world);
    const Status drawn = drawSteps(frame);
    // What the steps queued is drawn even when a step failed: the steps
    // before it have drawn.
    quads_.flush(*context);
    return drawn;
}

Status EffectsPass::drawSteps(PassFrame& frame)
{
    const bool levelEffects = !frame.combatLevel;
    if (levelEffects) QM_TRY(drawBurningTiles(frame));
    QM_TRY(drawBurningFighters(frame));
    // What the fire steps took is free again for the steps that follow.
    scratch_.reset();
    // Glow points are found on models, so without a model store the step has nothing to place.
    if (levelEffects && frame.context->models != nullptr) QM_TRY(drawFighterGlows(frame));
    QM_TRY(drawMorphGlows(frame));
    if (frame.combatLevel)
        QM_TRY(drawBattleLevelClouds(frame));
    else
        QM_TRY(drawLevelParticles(frame));
    QM_TRY(drawBeams(frame));
    QM_TRY(drawRibbons(frame));
    QM_TRY(drawMeshEffects(frame));
    if (levelEffects) QM_TRY(drawAfterImages(frame));
    QM_TRY(drawProjectiles(frame));
    if (levelEffects) QM_TRY(drawAttackBalls(frame));
    QM_TRY(drawEmitters(frame));
    return success();
}

} // namespace qm::effects
