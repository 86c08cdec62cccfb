// Every model the decoder accepts drawn into the layer: with itself held at
// its first named point, both overlays, a glow, a light and its shadow, at a
// place, facing, size and frame taken from the input's hash, at scales 1 and
// 3. The input is the model bundle of the model tests: u32 mesh length, u32
// animation length, the mesh, the animations, the bone frames.
#include "level/layer/models/model_emit.h"
#include "level/layer/models/shadow_casts.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_pool.h"
#include "level/layer/raster/shadow_raster.h"
#include "level/models/model_cache.h"
#include "loaders/graphics/model.h"
#include "model_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

namespace {

// Decodes and prepares a model, then draws it at two scales with a placement taken from a hash of
// the whole input, so the same bytes repeat the same drawing. drawAt first submits the model with
// its attachments and overlays and runs the bands, then skins the same frame again to cast and
// raster its shadow. Once the target and texture exist, a failing step aborts.
uint64_t hashOf(std::span<const uint8_t> bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Maps 16 bits of the hash to 0 through 1, both ends included. Shifts less than 16 apart share
// bits, so those values are not independent.
float unitOf(uint64_t h, int shift) { return static_cast<float>((h >> shift) & 0xFFFF) / 65535.0f; }

void drawAt(const qm::CachedModel& model, uint32_t scale, uint64_t h)
{
    using namespace qm::layer;
    qm::layer::LayerTarget target;
    if (!target.create(scale, 64, 48, qm::layer::heapAllocator())) return;
    std::fill(target.depth.data, target.depth.data + target.depth.count, INFINITY);
    FrameArena arena(qm::layer::heapAllocator());
    // The target is given only a pointer to this light, so the local must outlive the shadow pass
    // below.
    const LayerLight light{30, 20, 40, 1.0f, 0.5f, 0.2f, 300};
    target.lights = {&light, 1};
    target.ambient = {0.3f, 0.3f, 0.3f};
    target.directional = {0.5f, 0.5f, 0.5f};

    qm::ModelDraw draw;
    draw.x = unitOf(h, 0) * 200.0f - 50.0f;
    draw.y = unitOf(h, 16) * 200.0f - 50.0f;
    draw.baseZ = unitOf(h, 32) * 40.0f - 10.0f;
    draw.yaw = unitOf(h, 48) * 12.0f - 6.0f;
    draw.scale = 0.05f + unitOf(h, 8) * 2.0f;
    // The range runs two past the frame count: with 10 frames it gives 0 to 11, and with none the
    // divisor is still 2.
    draw.frame = static_cast<uint32_t>(h >> 40) % (model.model.frameCount32 + 2);
    draw.alpha = unitOf(h, 24);
    draw.depthBias = 0.01f;
    draw.writeDepth = (h & 1) != 0;
    draw.glow = {{0.2f, 0.3f}, 0.4f, true};
    draw.valid = true;
    // A model without markers holds nothing. Otherwise it holds itself, and its frame is passed on
    // without being reduced to the frame count.
    if (!model.model.markers.empty()) {
        const qm::ModelMarker& point = model.model.markers[0];
        draw.held.model = &model;
        draw.held.pointOffset = qm::modelFrames::pointOffset(point);
        draw.held.pointAngles = qm::modelFrames::pointAngles(point);
        draw.held.pointNode = qm::modelFrames::pointNode(point);
        draw.held.scale = 0.5f;
        draw.held.frame = static_cast<uint32_t>(h >> 20);
        draw.held.valid = true;
        // push_back copies held, so it has to come after all its fields are set.
        draw.parts.push_back(draw.held);
    }
    auto texture = qm::RgbaImage::blank(2, 2);
    if (!texture) return;
    std::fill(texture->pixels.data(), texture->pixels.data() + texture->pixels.size(), uint8_t{180});
    // Both overlays point into the local texture, which must stay alive until the bands have run.
    draw.overlay1 = {&*texture, 1.0f, 0.1f, 0.2f, false, true};
    draw.overlay2 = {&*texture, 3.0f, unitOf(h, 4), 0.5f, true, true};
    target.deferring = true;
    if (!drawModel(target, arena, qm::Camera{}, {&model, {}, false}, draw)) std::abort();
    runBands(RasterPool(nullptr), target);

    ShadowList list(arena);
    // draw.frame can lie past the last frame, so it is clamped before the nodes are built; the
    // skinning then works from those nodes.
    const auto nodes = frameNodes(arena, model, qm::modelFrames::clampFrame(model.model, draw.frame));
    if (!nodes) std::abort();
    const auto vertices = skinVertices(arena, model, *nodes);
    if (!vertices) std::abort();
    const size_t meshes = model.model.parts.size();
    // The extra element keeps the array non-empty for a model with no parts. new bool[] leaves the
    // flags unset, so castingMeshes must fill them before castShadow reads them.
    std::unique_ptr<bool[]> flags(new bool[meshes + 1]);
    castingMeshes(model, (h & 2) != 0 ? "rura" : "other", kEveryMeshCasts, {flags.get(), meshes});
    if (!castShadow(target, list, qm::Camera{}, {40, 10, 200}, {&model, *vertices, {flags.get(), meshes}, &draw}))
        std::abort();
    if (!rasterShadows(target, arena, RasterPool(nullptr), qm::Camera{}, 0.6f, 0.01f)) std::abort();
    target.deinit(qm::layer::heapAllocator());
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
    // Models whose triangle count would take seconds per input are passed over.
    uint64_t triangles = 0;
    // Vertices count towards the limit as well: 200000 triangles with 100000 vertices make 300000,
    // over the 262144 allowed.
    for (const qm::ModelPart& part : prepared->model.parts) triangles += part.triangles.size() + part.vertices.size();
    if (triangles > (uint64_t{1} << 18)) return 0;
    const uint64_t h = hashOf(bytes);
    for (const uint32_t scale : {1u, 3u}) drawAt(*prepared, scale, h);
    return 0;
}
