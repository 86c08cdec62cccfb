#include "level/play/play_state.h"

namespace qm::level {

void PlayState::deinit()
{
    // Sounds go first, so nothing plays from a level whose textures are gone.
    if (audio) stopSounds(*audio);
    audio.reset();
    effectFrames.clear();
    // The layer's textures, target, frame arena and depth sprites go together.
    layer.reset();
    view.turnArrow = {};
    view.hintArrow = {};
    view.hoverWalkField = {};
    view.gridEdges = {};
    spriteMap.clear();
    walkOverlay.reset();
    walk2Overlay.reset();
    // The walk-map pictures are overlays too, drawn from the same grids.
    for (std::optional<platform::Texture>& picture : view.walkMapTextures) picture.reset();
    background.deinit();
    store.reset();
    backgroundRecord = {};
    scratch.release();
}

} // namespace qm::level
