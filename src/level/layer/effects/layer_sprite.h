// One camera-facing effect sprite into the layer (`drawSprite`): its blend
// chosen by the request or by the sprite's blend index, its quad projected
// like model vertices and submitted as two triangles to the main, additive
// or screen buffer. The combat level's effects are all made of these.
#pragma once

#include "core/world/camera.h"
#include "level/layer/models/effect_sprites.h"
#include "level/layer/raster/layer_target.h"
#include "platform/result.h"

#include <cstdint>
#include <string_view>

namespace qm::layer {

// The layer's blends: normal draws into the main buffer, additive (0 or 3)
// and screen into their effect buffers.
enum class SpriteBlend : uint8_t { Additive = 0, Normal = 1, Screen = 2, AlsoAdditive = 3 };

// The blend of a sprite's blend index (its low three bits) through the
// two-bit table 0x2A91: normal, additive, normal, screen, screen, screen,
// screen, additive.
SpriteBlend blendOfIndex(uint8_t blendIndex);

struct SpriteRequest {
    std::string_view sprite;
    uint32_t frame = 0;  // taken modulo the sprite's frames
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float size = 0.0f;  // the quad's half-extent in world units
    float alpha = 1.0f;
    float r = 1.0f, g = 1.0f, b = 1.0f;
    float modeParameter = 0.0f;
    uint8_t additiveForced = 0;  // without an explicit blend: the additive buffer
    uint8_t blend = 0;           // SpriteBlend, when `explicitBlend` is set
    uint8_t explicitBlend = 0;
    uint8_t mode = 0;  // TextureMode in the low two bits
};

struct SpriteContext {
    LayerTarget& target;
    EffectSprites& sprites;
    ModelCache& models;
    TextureCache* textures = nullptr;
    Camera camera;
    bool drawn = false;  // set once a sprite is submitted
};

// Draws nothing for a missing sprite or a quad that is not finite.
// Errors: OutOfMemory when the target's queue cannot grow.
Status drawSprite(SpriteContext& context, const SpriteRequest& request);

} // namespace qm::layer
