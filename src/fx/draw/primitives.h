// The six drawing primitives every effect is drawn with: a sprite billboard,
// a sprite over a screen rectangle, a glowing model, the colour-cycled
// cloud puffs, a band between two points, and the tracer model. Each sets a
// texture's blend mode only for its own draw and puts the sprite's own back;
// a refused SDL call is noted in the context's refusals and drawing goes on.
// Sprite quads go through the context's quad batch when it has one, from
// the sprite's atlas when it has one.
// Sizes or points that are not finite draw nothing.
#pragma once

#include "core/world/effect_records.h"
#include "level/textures/sprite_atlas.h"
#include "level/view/effect_quads.h"
#include "level/view/effect_view.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct CachedModel;
struct SpriteTextureEntry;
}

namespace qm::platform {
class Texture;
}

namespace qm::effects {

// A sprite frame as quads draw it: from the sprite's atlas, in the frame's
// cell, when it has one (quads of different frames then share a texture and
// draw in one call), else from the frame's own texture.
struct FrameImage {
    platform::Texture* texture = nullptr;  // none: the sprite has no frames
    AtlasCell cell;
};

// The frame taken modulo the frame count.
FrameImage frameImage(const SpriteTextureEntry& entry, uint32_t frame);

// The frame's texture coordinates mapped into its cell.
level::QuadCoordinates inCell(const level::QuadCoordinates& coordinates, const AtlasCell& cell);

// The model's own image (its texture name, else its first mesh's), or none.
platform::Texture* modelImage(const level::RenderContext& context, const CachedModel& model);

// The colour and alpha rule: the alpha clamped to [0, 1] (not a number: 0);
// under the alpha blend index the alpha goes into the fourth channel, under
// any other the colour is multiplied by it and the fourth channel is 1.
platform::FColour effectColour(float r, float g, float b, float alpha, uint8_t blendIndex);

struct SpriteBillboard {
    std::string_view sprite;
    uint32_t frame = 0;
    EffectPoint point;
    float size = 0.0f;  // half-extent in world units
    float alpha = 1.0f;
    float r = 1.0f, g = 1.0f, b = 1.0f;
    float fade = 0.0f;
    uint8_t additive = 0;      // bit 0: the additive mode when no blend code is present
    uint8_t blendCode = 0;     // 2 bits
    uint8_t blendPresent = 0;  // 1: the blend code's mode
    uint8_t fadeMode = 0;      // 1: the alpha is multiplied by 1 - fade
};

void drawSpriteBillboard(const level::RenderContext& context, const level::EffectView& view,
                         const SpriteBillboard& sprite);

struct SpriteRect {
    std::string_view sprite;
    uint32_t frame = 0;
    platform::FRect rect;  // logical-frame pixels
    float r = 1.0f, g = 1.0f, b = 1.0f;
    float alpha = 1.0f;
    uint8_t blendIndex = 0;
    bool useBlend = false;  // false: the sprite's own blend index
};

void drawSpriteRect(const level::RenderContext& context, const SpriteRect& sprite);

// The named model drawn additively with its own image, in (alpha, alpha,
// alpha). Nothing without the model or its image. Errors: OutOfMemory.
Status drawModelGlow(const level::RenderContext& context, const level::EffectView& view, std::string_view model,
                     const EffectPoint& point, const std::array<float, 3>& direction, float scale, float stretch,
                     float alpha);

// Each puff as a billboard coloured by its colour row after `age` steps,
// fading in by its age over its life and out over its last `total` ticks.
void drawCycleSprites(std::span<const CloudPuff> puffs, const level::RenderContext& context,
                      const level::EffectView& view, float scale);

struct BandStyle {
    const level::RenderContext* context = nullptr;
    level::EffectView view;
    float r = 1.0f, g = 1.0f, b = 1.0f;
    float alpha = 1.0f;
    float fade = 0.0f;
    uint8_t fadeMode = 0;
};

struct BandSegment {
    std::string_view sprite;
    uint32_t frame = 0;
    EffectPoint p0;
    EffectPoint p1;
    EffectPoint halfWidth;  // used when autoWidth is clear
    float u0 = 0.0f, u1 = 1.0f;
    float eyeX = 0.0f, eyeY = 0.0f;  // the point the band turns toward the eye from
    bool autoWidth = false;
    float width = 0.0f;
};

// An additive textured quad from p0 to p1, half-width vector to each side;
// the colour is multiplied by the alpha (not clamped; the renderer saturates).
void drawBand(const BandStyle& style, const BandSegment& segment);

// The rules' tracer model with the sprite frame as its texture, in the blend
// index, at the point along the direction, scale × its unit scale.
// Nothing without the sprite or the model. Errors: OutOfMemory.
Status drawTracerModel(const level::RenderContext& context, const level::EffectView& view, std::string_view sprite,
                       uint32_t frame, const EffectPoint& point, float scale, const std::array<float, 3>& direction,
                       uint8_t blendIndex);

} // namespace qm::effects
