// The shadow geometry of a frame: every actor's model cast from the level's
// shadow light onto the floor it stands on, as triangles in the 512 × 512
// mask space, and the 8 × 8 screen groups where those shadows may fall with
// the floor height of the first actor to reach each.
#pragma once

#include "core/world/camera.h"
#include "level/layer/models/model_emit.h"
#include "level/layer/models/model_layer_state.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "platform/result.h"

#include <array>
#include <span>
#include <string_view>

namespace qm {
class ModelCache;
struct World;
}

namespace qm::layer {

// The shadow triangles grown in the frame arena; the target's `shadowTris` views them.
class ShadowList {
public:
    explicit ShadowList(FrameArena& arena) : arena_(&arena) {}
    // Room for `more` triangles past the count, so that appending them moves nothing.
    Status reserve(size_t more);
    Status append(const ShadowTriangle& triangle);
    // Appends within the room `reserve` made.
    void appendReserved(const ShadowTriangle& triangle) { data_[count_++] = triangle; }
    std::span<const ShadowTriangle> triangles() const { return {data_, count_}; }
    FrameArena& arena() const { return *arena_; }

private:
    FrameArena* arena_;
    ShadowTriangle* data_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
};

// One model's vertices cast from `light` onto the plane z = floor: the mask
// triangles appended, the groups the shadow reaches marked. `vertices` are in
// the model's space at the record's frame; only the meshes `casting` marks
// are used.
struct ShadowCaster {
    const CachedModel* model = nullptr;
    FrameVertices vertices;
    std::span<const bool> casting;
    const ModelDraw* draw = nullptr;
};
Status castShadow(LayerTarget& target, ShadowList& list, const Camera& camera, const std::array<float, 3>& light,
                  const ShadowCaster& caster);

// Which meshes cast: all of them for a model named in `everyMesh` (ASCII
// case-insensitive), else the one with the most triangles (the first of equals).
void castingMeshes(const CachedModel& model, std::string_view name, std::span<const std::string_view> everyMesh,
                   std::span<bool> out);

// The names of the models every mesh of which casts a shadow.
inline constexpr std::array<std::string_view, 1> kEveryMeshCasts{"rura"};

struct ShadowScene {
    World& world;
    ModelCache& models;
    ModelLayerState& state;
    float actorScaleFactor = 1.0f;
    std::array<float, 3> light{};
    std::span<const std::string_view> everyMesh = kEveryMeshCasts;
};

// Every drawn actor's shadow into the target (its `shadowTris` and groups).
// Errors: OutOfMemory, and the pose cross-fade's.
Status shadowGeometry(LayerTarget& target, FrameArena& arena, const ShadowScene& scene);

} // namespace qm::layer
