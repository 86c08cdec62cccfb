// What the level view calls of the subsystems above it: the level layer pass
// (models, depth, lights and effects drawn in software) and the visual
// effects with the floating combat texts. Until they exist the view draws
// without them.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

#include <cstdint>

namespace qm::level {

class PlayState;

class LayerPass {
public:
    virtual ~LayerPass() = default;
    // (Re)makes the play state's layer target and textures at the scale and
    // view size; on success the play state's layer scale and size are the new
    // ones. Errors: OutOfMemory, Sdl.
    virtual Status createTextures(PlayState& state, uint32_t scale, uint32_t width, uint32_t height) = 0;
    virtual Status render(PlayState& state, platform::Renderer& renderer, platform::FPoint scroll) = 0;
};

class ViewEffects {
public:
    virtual ~ViewEffects() = default;
    virtual Status drawEffects(PlayState& state, platform::Renderer& renderer, platform::FPoint scroll) = 0;
    // The World's floating combat texts; only called when the interface's fonts exist.
    virtual bool hasTextFonts() const = 0;
    virtual Status drawCombatTexts(PlayState& state, platform::Renderer& renderer, platform::FPoint scroll) = 0;
};

} // namespace qm::level
