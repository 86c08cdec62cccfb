// The actors' last drawn poses (`PoseMap`) and the cross-fade between them:
// when an actor's animation changes, its model is drawn for a few frames as a
// blend of the pose it last showed and the new frame, so it does not jump.
// The blended node matrices live in the frame arena; the map keeps two pose
// buffers per actor and model slot, grown once and reused. Not thread-safe.
#pragma once

#include "core/objects/host.h"
#include "level/layer/models/model_emit.h"
#include "level/layer/raster/frame_arena.h"
#include "level/models/model_cache.h"
#include "level/models/model_draw.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace qm {
struct Object;
}

namespace qm::layer {

// The actor's own model takes slot 4; its extra bodies slots 0 to 3.
inline constexpr uint8_t kOwnModelSlot = 4;

struct PoseKey {
    const Object* actor = nullptr;
    uint8_t slot = 0;
    friend bool operator==(const PoseKey&, const PoseKey&) = default;
};

struct PoseKeyHash {
    size_t operator()(const PoseKey& key) const
    {
        return std::hash<const Object*>{}(key.actor) * 5 + key.slot;
    }
};

struct PoseEntry {
    std::array<std::vector<NodeMatrix>, 2> buffers;
    const CachedModel* model = nullptr;  // an extra body's model; none for the actor's own
    uint32_t changeCount = 0;
    uint8_t current = 0;
    uint8_t previous = 0;
    bool hasPrevious = false;
};

using PoseMap = std::unordered_map<PoseKey, PoseEntry, PoseKeyHash>;

// What a slot's cross-fade reads of the actor.
struct PoseSource {
    uint32_t blendCounter = 0;  // 10 at a change, counting down to 0
    uint32_t changeCount = 0;
    bool blended = false;
    uint32_t previousFrame = 0;
    modelFrames::PoseOffset previousOffset;
    uint32_t targetFrame = 0;
    const CachedModel* slotModel = nullptr;  // an extra body's model; none for the actor's own
};

// The weight of the new frame at blend counter c: 0 at 0 and above 10, else (10 − c) / 9, at most 1.
float blendWeight(uint32_t counter);

// The node matrices weight × the target frame + (1 − weight) × the source
// pose moved by the offset; the source is `pose` when it has the model's node
// count, else the model's `frame`. Errors: OutOfMemory.
Result<std::span<NodeMatrix>> blendNodes(FrameArena& arena, const CachedModel& model, uint32_t frame,
                                         std::span<const NodeMatrix> pose, float weight,
                                         const modelFrames::PoseOffset& offset, uint32_t targetFrame);

// The model to draw for the slot: the given one, or its cross-faded pose
// while the blend counter runs (and then the record's frame becomes 0). The
// drawn pose is kept for the next change. Errors: OutOfMemory.
Result<PosedModel> blendSlot(PoseMap& poses, FrameArena& arena, PoseKey key, const PoseSource& source,
                             const CachedModel& model, ModelDraw& draw);

// The actor's own model (slot 4) from its animation state.
Result<PosedModel> poseBlend(PoseMap& poses, FrameArena& arena, const Object& actor, const ActorState& state,
                             const CachedModel& model, ModelDraw& draw, bool engineRules);

} // namespace qm::layer
