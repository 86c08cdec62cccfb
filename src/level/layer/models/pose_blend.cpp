/*
 * Mixes the pose an actor last showed with its new animation frame, node by node, and keeps the
 * result for the next change. poseBlend turns the animation state into a PoseSource for blendSlot,
 * which finds the slot's entry, picks the starting pose, calls blendNodes while the counter runs
 * and saves what is drawn. Of the entry's two buffers, one holds the starting pose still during a
 * fade while the other takes each frame's drawn pose.
 */
#include "level/layer/models/pose_blend.h"

#include "level/models/model_anim.h"
#include "platform/result.h"

#include <algorithm>
#include <cmath>

namespace qm::layer {
namespace {

// Taking over the change count makes a new or swapped body start without a fade, since blendSlot
// then sees no change against the source.
void restart(PoseEntry& entry, const PoseSource& source)
{
    entry.buffers[0].clear();
    entry.buffers[1].clear();
    entry.model = source.slotModel;
    entry.current = 0;
    entry.previous = 0;
    entry.hasPrevious = false;
    entry.changeCount = source.changeCount;
}

} // namespace

float blendWeight(uint32_t counter)
{
    // Counter 10 gives 0 (the old pose alone), 9 gives 1/9 and 1 gives 1. The guard also keeps the
    // unsigned 10 − counter from wrapping.
    if (counter == 0 || counter > 10) return 0.0f;
    return std::min(static_cast<float>(10 - counter) / 9.0f, 1.0f);
}

Result<std::span<NodeMatrix>> blendNodes(FrameArena& arena, const CachedModel& cached, uint32_t frame,
                                         std::span<const NodeMatrix> pose, float weight,
                                         const modelFrames::PoseOffset& offset, uint32_t targetFrame)
{
    const Model& model = cached.model;
    bool ok = false;
    const std::span<NodeMatrix> nodes = arena.make<NodeMatrix>(model.jointCount, ok);
    if (!ok) return Error::OutOfMemory;
    // A pose saved with another node count cannot be matched node for node, so the model's own
    // frame stands in; an empty pose ends up there too.
    const bool ownPose = pose.size() == model.jointCount;
    for (uint32_t node = 0; node < model.jointCount; ++node) {
        const NodeMatrix source = modelFrames::movedPose(ownPose ? pose[node] : modelFrames::nodeMatrix(model, frame, node), offset);
        const NodeMatrix target = modelFrames::nodeMatrix(model, targetFrame, node);
        for (size_t i = 0; i < 12; ++i) nodes[node][i] = weight * target[i] + (1.0f - weight) * source[i];
    }
    return nodes;
}

Result<PosedModel> blendSlot(PoseMap& poses, FrameArena& arena, PoseKey key, const PoseSource& source,
                             const CachedModel& model, ModelDraw& draw)
{
    return catchOutOfMemory([&]() -> Result<PosedModel> {
        const float weight = blendWeight(source.blendCounter);
        auto [found, made] = poses.try_emplace(key);
        PoseEntry& entry = found->second;
        if (made || entry.model != source.slotModel) restart(entry, source);
        if (source.changeCount != entry.changeCount) {
            entry.changeCount = source.changeCount;
            // A change in the middle of a fade starts from the mixed pose last drawn, because that
            // is what the current buffer holds.
            entry.hasPrevious = source.blended && !entry.buffers[entry.current].empty();
            if (entry.hasPrevious) entry.previous = entry.current;
        }

        PosedModel posed{&model, {}, false};
        if (source.blendCounter != 0) {
            const std::span<const NodeMatrix> previous =
                entry.hasPrevious ? std::span<const NodeMatrix>(entry.buffers[entry.previous]) : std::span<const NodeMatrix>{};
            QM_TRY_ASSIGN(posed.nodes, blendNodes(arena, model, source.previousFrame, previous, weight,
                                                  source.previousOffset, source.targetFrame));
            posed.blended = true;
            // The blended nodes already carry the pose, so the frame number no longer selects one.
            draw.frame = 0;
        }

        // The starting pose must not be overwritten while the fade reads it. With previous = 0 the
        // frames go to buffer 1; at the next change previous becomes 1 and they go to buffer 0. A
        // repeated call with the same source and record therefore gives the same pose.
        const uint8_t into = entry.hasPrevious ? static_cast<uint8_t>(1 - entry.previous) : entry.current;
        std::vector<NodeMatrix>& saved = entry.buffers[into];
        const Model& m = model.model;
        if (m.frameCount32 == 0 || m.jointCount == 0) {
            // An empty buffer tells the next change that there is no pose to fade from.
            saved.clear();
        } else if (posed.blended) {
            saved.assign(posed.nodes.begin(), posed.nodes.end());
        } else {
            const uint32_t frame = modelFrames::clampFrame(m, draw.frame);
            saved.resize(m.jointCount);
            for (uint32_t node = 0; node < m.jointCount; ++node) saved[node] = modelFrames::nodeMatrix(m, frame, node);
        }
        entry.current = into;
        return posed;
    });
}

Result<PosedModel> poseBlend(PoseMap& poses, FrameArena& arena, const Object& actor, const ActorState& state,
                             const CachedModel& model, ModelDraw& draw, bool engineRules)
{
    // slotModel stays null here, so another mesh on the same actor does not restart the entry; the
    // node count test in blendNodes decides whether the old pose still fits.
    PoseSource source;
    source.blendCounter = state.blendCounter;
    source.changeCount = state.changeCount;
    source.blended = state.blended != 0;
    source.previousFrame = state.previousModelFrame;
    source.previousOffset = {state.previousRootOffset.x, state.previousRootOffset.y, state.previousRootOffset.z,
                             state.previousRootOffset.angle};
    source.targetFrame = modelFrames::modelFrame(state, model.model, engineRules);
    return blendSlot(poses, arena, {&actor, kOwnModelSlot}, source, model, draw);
}

} // namespace qm::layer
