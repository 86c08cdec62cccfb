// The objects the layer draws as models: the items lying in the level
// (pulsing while a party member is near), then the actors with their held
// part, link meshes, carried riders, opacity, frost and shock overlays and
// extra bodies. Each drawn object's screen box is written to its host.
#pragma once

#include "core/world/camera.h"
#include "level/layer/models/model_layer_state.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "level/models/model_draw.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
class ModelCache;
class TextureCache;
struct Object;
struct World;
}

namespace qm::layer {

// The flash tunables after their defaults; a non-finite value takes its default.
struct FlashTunables {
    float range = 1700.0f;
    float minimum = 0.4f;
    float speed = 4.0f;
};
FlashTunables flashTunables(World& world);

// The brightness of an item that pulses: |sin(t / 30 × speed)| × (1 − min) + min.
float pulse(const FlashTunables& flash, uint64_t tick);

// How an actor's fade shows: skipped, at an opacity, or as a ghost (only its
// glow, coloured by the fade).
struct ActorOpacity {
    bool skip = false;
    float alpha = 1.0f;
    bool ghost = false;
    float fade = 0.0f;  // the ghost's strength
};
ActorOpacity actorOpacity(uint8_t fadeMode, uint32_t fadeCounter, uint8_t fadeAlpha);

// The frost level moved toward the target by min(ticks, 30) × 0.5, never past it.
float stepFrost(float level, float target, uint64_t ticks);

// The overlay texture slot of a frost level (none for levels below 1).
std::optional<size_t> frostSlot(float level);

struct ObjectScene {
    World& world;
    ModelCache& models;
    TextureCache* textures = nullptr;  // the frost and shock overlays load through it
    ModelLayerState& state;
    Camera camera;
    float actorScaleFactor = 1.0f;
    bool viewPaused = false;
    uint64_t lastDrawTick = 0;
};

// The selected hero's bounds in logical pixels without the scroll.
struct DrawnBounds {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool valid = false;
};

// Gives whether an item was drawn. Errors: OutOfMemory.
Result<bool> drawItems(LayerTarget& target, FrameArena& arena, const ObjectScene& scene);
// Gives whether an actor was drawn; fills `selected`. Errors: OutOfMemory.
Result<bool> drawActors(LayerTarget& target, FrameArena& arena, const ObjectScene& scene, DrawnBounds& selected);

} // namespace qm::layer
