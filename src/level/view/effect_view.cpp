/*
 * Picks blend modes, gathers the play state's caches into a render context and counts refused
 * renderer calls. The context borrows what it points to, the refusal counter included, so those
 * objects must outlive it.
 */
#include "level/view/effect_view.h"

#include "core/world/world.h"
#include "level/play/play_state.h"
#include "level/textures/sprite_textures.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"

#include <string>

namespace qm::level {

uint8_t blendIndexOfCode(uint8_t code)
{
    // Higher bits are ignored: code 6 counts as 2 and gives screen.
    switch (code & 3u) {
    case 1: return kBlendAlpha;
    case 2: return kBlendScreen;
    default: return kBlendAdditive;
    }
}

void SdlRefusals::note(std::string_view what)
{
    if (count++ == 0) log::sdlError(std::string(what) + ": " + platform::lastError());
}

platform::BlendMode blendModeOf(const RenderContext& context, uint8_t blendIndex)
{
    if (blendIndex < kEffectBlendModes) return context.blendModes[blendIndex];
    return spriteBlendMode(blendIndex);
}

void noteRefusal(const RenderContext& context, std::string_view what)
{
    if (context.refusals) context.refusals->note(what);
}

std::optional<RenderContext> renderContextOf(PlayState& state, platform::Renderer& renderer, SdlRefusals* refusals)
{
    if (state.spriteTextures == nullptr) return std::nullopt;
    RenderContext context;
    context.renderer = &renderer;
    // The play state's own model cache wins; the sprite textures' cache stands in when there is
    // none.
    context.models = state.modelCache != nullptr ? state.modelCache : &state.spriteTextures->models();
    context.sprites = state.spriteTextures;
    context.images = state.imageTextures;
    context.refusals = refusals;
    if (state.world != nullptr) {
        context.rules = &state.world->rules;
        context.rulesVersion = state.world->rules.version();
        const std::string_view mesh = state.world->rules.style().interfaceEffects.effectMesh;
        // This is a view, not a copy, so the name's text must outlive the context. An empty name
        // keeps the record's default.
        if (!mesh.empty()) context.tracerModel = mesh;
    }
    return context;
}

} // namespace qm::level
