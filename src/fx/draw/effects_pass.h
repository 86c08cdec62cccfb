// The effects pass (`effects.draw`): every running visual effect of the
// loaded level's World drawn over the level layers, once per drawn frame,
// in the fixed order of its steps. It changes no world state; its only
// memory is its own scratch arena, reset as it starts.
#pragma once

#include "fx/draw/scratch_arena.h"
#include "level/view/effect_view.h"
#include "level/view/quad_batch.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

#include <cstdint>
#include <memory_resource>

namespace qm::level {
class PlayState;
}

namespace qm::effects {

struct PassFrame;

class EffectsPass {
public:
    // The scratch arena takes its blocks from `upstream`.
    explicit EffectsPass(std::pmr::memory_resource& upstream = *std::pmr::new_delete_resource());

    // Draws the play state's World's effects with the scroll taken off.
    // Nothing without a World or sprite textures. Errors: the first error of
    // a step (OutOfMemory), after which no later step draws.
    Status draw(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll);

    // The SDL calls refused in the last pass.
    uint32_t refusals() const { return refusals_.count; }
    const ScratchArena& scratch() const { return scratch_; }
    // The quads of the last pass: geometry calls made and vertices handed
    // over by the batch (models are drawn past it).
    const level::QuadBatch& quads() const { return quads_; }

private:
    Status drawSteps(PassFrame& frame);

    ScratchArena scratch_;
    level::SdlRefusals refusals_;
    level::QuadBatch quads_;
};

} // namespace qm::effects
