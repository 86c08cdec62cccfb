// Every model the decoder accepts, through the cache's computed fields (the
// hashed smoothing groups checked against the plain scan), the skinned
// positions and the pose cross-fade at every frame, and every named point.
// The input is the three model files in one blob: u32 mesh length, u32
// animation length, the mesh, the animations, the bone frames.
#include "level/models/model_cache.h"
#include "level/models/model_frames.h"
#include "level/models/smoothing_groups.h"
#include "loaders/graphics/model.h"
#include "model_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <span>

namespace {

// Beyond this many vertex-frames the frames are sampled, so that one input
// stays well under a second.
constexpr uint64_t kWorkLimit = uint64_t{1} << 22;

void checkGroups(const qm::CachedModel& cached)
{
    const qm::Model& model = cached.model;
    if (cached.smoothingGroups.size() != model.parts.size()) std::abort();
    for (size_t p = 0; p < model.parts.size(); ++p) {
        const std::vector<uint32_t>& groups = cached.smoothingGroups[p];
        if (groups.size() != model.parts[p].vertices.size()) std::abort();
        for (size_t k = 0; k < groups.size(); ++k)
            if (groups[k] > k) std::abort();
        if (groups.size() <= 4096 && groups != qm::smoothing::groupsByScan(model.parts[p].vertices)) std::abort();
    }
}

void runFrames(const qm::CachedModel& cached)
{
    const qm::Model& model = cached.model;
    uint64_t vertices = 1;
    for (const qm::ModelPart& part : model.parts) vertices += part.vertices.size();
    const uint64_t frames = std::max<uint64_t>(model.frameCount32, 1);
    const uint64_t stride = std::max<uint64_t>(1, frames * vertices / kWorkLimit);
    for (uint64_t frame = 0; frame < frames; frame += stride) {
        std::pmr::monotonic_buffer_resource arena;
        const auto f = static_cast<uint32_t>(frame);
        const auto lists = qm::modelFrames::framePositions(arena, cached, f);
        if (!lists) std::abort();
        if (lists->size() != model.parts.size()) std::abort();
        for (size_t p = 0; p < model.parts.size(); ++p)
            if ((*lists)[p].size() != model.parts[p].vertices.size()) std::abort();
        for (const float weight : {0.0f, 0.5f, 1.0f}) {
            const auto blended = qm::modelFrames::blendPose(cached, f, {}, weight, {1, 2, 3, 0.5f}, f + 1);
            if (!blended || blended->model.frameCount32 != 1) std::abort();
            if (blended->model.jointTransforms.size() != model.jointCount) std::abort();
        }
        for (const qm::ModelMarker& point : model.markers)
            (void)qm::modelFrames::namedPoint(cached, f, point.name, {0, 0, 0});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const ModelInput input = splitModelInput(bytes);
    auto decoded = qm::model::decode(input.mesh, input.animations, input.frames);
    if (!decoded) return 0;
    auto prepared = qm::modelCache::prepare(std::move(decoded).value());
    if (!prepared) std::abort();
    checkGroups(*prepared);
    runFrames(*prepared);
    return 0;
}
