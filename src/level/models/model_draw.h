// The records the level layer draws an object's model from: the actor's
// model at its place, facing, size and frame (`ModelDraw`), and models
// attached at named points of another (`ModelAttachment`; the loaders' own
// `ModelPart` is a mesh). Also the world position of a named point of an
// object's model.
#pragma once

#include "level/models/model_cache.h"
#include "level/models/model_frames.h"
#include "loaders/graphics/rgba_image.h"

#include <array>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

namespace qm {

struct Object;
struct World;

// A model attached at a named point of another model.
struct ModelAttachment {
    const CachedModel* model = nullptr;
    std::string_view pointName;  // the parent model's point, which the cache keeps
    modelFrames::Position pointOffset{};
    modelFrames::Position pointAngles{};
    uint32_t pointNode = 0;
    uint32_t pointLastWord = 0;  // the point record's last word: the file carries none
    modelFrames::Position extraOffset{};
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1.0f;
    uint32_t frame = 0;
    bool valid = false;
};

// A texture drawn over the model's triangles into the additive layer.
struct ModelOverlay {
    const RgbaImage* texture = nullptr;
    float coordinateScale = 0.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    bool wrap = false;
    bool on = false;
};

// An untextured additive copy of the model's triangles in one colour: the
// first word's two values (red, green) and the second word's (blue).
struct ModelGlow {
    std::array<float, 2> first{};
    float second = 0.0f;
    bool on = false;
};

// What the layer needs to draw one object's model.
struct ModelDraw {
    ModelAttachment held;  // the thing held in hand
    std::pmr::vector<ModelAttachment> parts;  // attachments and carried objects
    ModelOverlay overlay1;
    ModelOverlay overlay2;
    float x = 0.0f;
    float y = 0.0f;
    float baseZ = 0.0f;
    float yaw = 0.0f;  // radians
    float scale = 0.0f;
    uint32_t frame = 0;
    float alpha = 0.0f;
    float depthBias = 0.0f;
    ModelGlow glow;
    bool writeDepth = false;
    bool overlaysOnly = false;
    bool valid = false;
};

namespace modelFrames {

// The draw record of an actor's model: its `angle` (none: the record stays
// invalid), place, size (the level's actor scale × the actor's × the view's
// factor) and frame; everything else cleared, opaque and depth-writing.
// The parts list keeps its memory resource.
void drawForObject(ModelDraw& out, const World& world, float actorScaleFactor, const Object& object,
                   const CachedModel& model);

// The model at the parent's named point: the point's offset, angles and
// node, identity rotation, scale 1, frame 0; invalid when the point is missing.
ModelAttachment attachmentAtPoint(const CachedModel& parent, const CachedModel& model, std::string_view pointName);

// The world position of the named point of the object's model (its "mesh")
// as the object's draw record places it; none without a cache, model, valid
// draw record or point.
std::optional<Position> objectModelPoint(const World& world, ModelCache* cache, float actorScaleFactor,
                                         const Object& object, std::string_view pointName);

} // namespace modelFrames
} // namespace qm
