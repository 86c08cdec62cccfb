// What the effects drawing hands to every quad and model it draws: the
// renderer with its caches and blend table (`RenderContext`) and the view it
// projects through (`EffectView`). Both are plain records made per frame.
#pragma once

#include "core/world/camera.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string_view>

namespace qm {
class ModelCache;
class SpriteTextures;
class ImageTextures;
}

namespace qm::rules {
class RulesState;
}

namespace qm::level {

class PlayState;
class QuadBatch;

inline constexpr size_t kEffectBlendModes = 6;
// The blend table by index: 0 none, 1 additive, 2 alpha, 3 darken, 4 screen,
// 5 multiply (the custom modes keep the destination's alpha).
using EffectBlendTable = std::array<platform::BlendMode, kEffectBlendModes>;
inline constexpr EffectBlendTable kEffectBlendTable{platform::BlendMode::None,   platform::BlendMode::Additive,
                                                    platform::BlendMode::Blend,  platform::BlendMode::Darken,
                                                    platform::BlendMode::Screen, platform::BlendMode::Multiply};

inline constexpr uint8_t kBlendAdditive = 1;
inline constexpr uint8_t kBlendAlpha = 2;
inline constexpr uint8_t kBlendScreen = 4;

// The blend index of an effect record's 2-bit blend code: 0 additive,
// 1 alpha, 2 screen; the code 3, never stored, counts as additive.
uint8_t blendIndexOfCode(uint8_t code);

// The SDL calls the renderer refused during one pass: the first is logged
// ("SDL: " and what failed), the others only counted, so a renderer that
// refuses every call writes one line a frame.
struct SdlRefusals {
    uint32_t count = 0;
    void note(std::string_view what);
};

struct RenderContext {
    platform::Renderer* renderer = nullptr;
    ModelCache* models = nullptr;       // none: no models are drawn
    SpriteTextures* sprites = nullptr;  // never none in a made context
    ImageTextures* images = nullptr;    // none: models draw untextured
    uint64_t rulesVersion = 0;          // the image textures' cache key
    std::string_view tracerModel = "chaingun";  // the rules' effect mesh
    const rules::RulesState* rules = nullptr;   // none: every colour row is missing
    EffectBlendTable blendModes = kEffectBlendTable;
    SdlRefusals* refusals = nullptr;    // none: refusals are not logged
    QuadBatch* batch = nullptr;         // none: each quad is drawn at once
};

// The blend mode of a blend index: the table's entry for 0 to 5, and for a
// sprite's own 6 and 7 the sprite table's (screen, additive).
platform::BlendMode blendModeOf(const RenderContext& context, uint8_t blendIndex);

// Notes a refused SDL call in the context's refusals.
void noteRefusal(const RenderContext& context, std::string_view what);

// The context of one drawing call over the play state's caches; none when
// the play state has no sprite textures (nothing can be drawn then).
std::optional<RenderContext> renderContextOf(PlayState& state, platform::Renderer& renderer,
                                             SdlRefusals* refusals);

// The view every effect quad is projected through: the pass's scratch
// memory, a copy of the World's camera, whether the perspective camera is
// on, and the scroll taken off after projection.
struct EffectView {
    std::pmr::memory_resource* scratch = nullptr;
    Camera camera;
    bool camera3d = false;
    platform::FPoint scroll;
};

} // namespace qm::level
