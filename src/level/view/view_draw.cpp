/*
 * Composes the level part of a frame: `drawLevel` clears the frame's scratch memory, draws the
 * background and, if there is a world, lets `drawWorld` run the other passes. The order of the
 * calls is the order of painting, and a pass that fails ends the frame's drawing there.
 */
#include "level/view/view_draw.h"

#include "core/world/world.h"
#include "level/view/upscale.h"
#include "level/view/view_battle.h"
#include "level/view/view_debug.h"
#include "level/view/view_hints.h"
#include "level/view/view_sdl.h"
#include "level/play/view_seams.h"
#include "level/view/view_sprites.h"

namespace qm::view {
namespace {

Status drawBackground(TextureSet& background, platform::Renderer& renderer, platform::FPoint scroll)
{
    if (background.frameCount() == 0) return success();
    // Only the pixels may come from a larger picture. The destination keeps the size of the first
    // background frame, so level coordinates stay the same with or without upscaling.
    const upscale::Scaled scaled = upscale::texture(background, renderer, 0);
    const platform::Texture& texture = scaled.texture ? *scaled.texture : background.textures[0];
    const platform::FRect destination{-scroll.x, -scroll.y, static_cast<float>(background.sizes[0].width),
                                      static_cast<float>(background.sizes[0].height)};
    return sdlChecked(renderer.copy(texture, nullptr, &destination));
}

// Needs `state.world`, which is dereferenced below; `drawLevel` has checked it. The layer pass and
// the effects may be absent and are then skipped.
Status drawWorld(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll,
                 platform::FPoint pointer)
{
    if ((state.showSprites & 1) != 0) QM_TRY(drawObjectSprites(state, renderer, scroll));
    QM_TRY(drawWalkGridDebug(state, renderer, scroll));
    // Not just drawing: this call and the two after it also move view state on, so leaving one out
    // would stop the reveal, the hover record or the click marker.
    QM_TRY(drawGridLines(state, renderer, scroll));
    QM_TRY(drawBattleMarks(state, renderer, scroll, pointer));
    QM_TRY(drawClickMarker(state, renderer, scroll));
    QM_TRY(drawSpeakerRing(state, renderer, scroll));
    if (state.layerPass) QM_TRY(state.layerPass->render(state, renderer, scroll));
    if (state.effects) QM_TRY(state.effects->drawEffects(state, renderer, scroll));
    if (hintArrowsShown(state)) QM_TRY(drawHintArrows(state, renderer, scroll));
    if (state.view.actionList.present) QM_TRY(drawActionList(state.view.actionList, renderer, scroll, pointer));
    QM_TRY(drawWalkMapPicture(state, renderer, scroll));
    if ((state.view.showPathsAndAreas & 1) != 0) QM_TRY(drawPathsAndAreas(*state.world, renderer, scroll));
    if (state.effects && state.effects->hasTextFonts())
        QM_TRY(state.effects->drawCombatTexts(state, renderer, scroll));
    return success();
}

} // namespace

Status drawLevel(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll,
                 platform::FPoint pointer)
{
    // The marks of the last frame are gone: whatever the view took for them
    // is given back before anything is drawn.
    state.scratch.release();
    // An allocation that fails in any pass comes back as a Status from here instead of leaving as
    // an exception.
    return catchOutOfMemory([&]() -> Status {
        QM_TRY(drawBackground(state.background, renderer, scroll));
        if (!state.world) return success();
        return drawWorld(state, renderer, scroll, pointer);
    });
}

} // namespace qm::view
