/*
 * Draws a cached model as flat-coloured, optionally textured triangles. The frame-0 polygons are
 * first copied into the view's scratch memory with the model's own rotation and offset applied;
 * each vertex is then placed in the world by the pose, projected to the screen and sent to the
 * renderer mesh by mesh. Nothing is freed here, because every array belongs to the scratch memory.
 * Queued quads are flushed before the first mesh, which keeps the drawing order.
 */
#include "level/view/textured_model.h"

#include "level/view/effect_quads.h"
#include "level/view/quad_batch.h"

#include <bit>
#include <cmath>
#include <vector>

namespace qm::level {
namespace {

// Returns value-initialised items whose destructors are never run, so T must be trivially
// destructible. A failed allocation leaves as an exception, which is why the callers work inside
// catchOutOfMemory.
template <class T>
std::span<T> arrayIn(std::pmr::memory_resource& memory, size_t count)
{
    // An empty array takes nothing from the memory resource; callers see an empty span.
    if (count == 0) return {};
    std::pmr::polymorphic_allocator<T> allocator(&memory);
    T* items = allocator.allocate(count);
    for (size_t i = 0; i < count; ++i) new (items + i) T{};
    return {items, count};
}

bool finitePose(const ModelPose& pose)
{
    return std::isfinite(pose.point.x) && std::isfinite(pose.point.y) && std::isfinite(pose.point.z) &&
           std::isfinite(pose.turnAngle) && std::isfinite(pose.scale) && std::isfinite(pose.stretch) &&
           std::isfinite(pose.direction[0]) && std::isfinite(pose.direction[1]) && std::isfinite(pose.direction[2]);
}

} // namespace

// Both types are placed in memory that is released without destructor calls; a member owning heap
// storage would leak, and these checks stop it at compile time.
static_assert(std::is_trivially_destructible_v<PolygonMesh>);
static_assert(std::is_trivially_destructible_v<ModelPolygons>);

// The rotation is stored row by row and applied before the offset, so the offset is not itself
// turned.
modelFrames::Position restPoint(const CachedModel& model, const modelFrames::Position& p)
{
    const std::array<float, 9>& r = model.rotation;
    const std::array<float, 3> offset = model.offset();
    return {r[0] * p[0] + r[1] * p[1] + r[2] * p[2] + offset[0], r[3] * p[0] + r[4] * p[1] + r[5] * p[2] + offset[1],
            r[6] * p[0] + r[7] * p[1] + r[8] * p[2] + offset[2]};
}

namespace polygons {

Result<ModelPolygons> clone(std::pmr::memory_resource& memory, const CachedModel& model)
{
    return catchOutOfMemory([&]() -> Result<ModelPolygons> {
        QM_TRY_ASSIGN(const auto positions, modelFrames::framePositions(memory, model, 0));
        const std::vector<ModelPart>& parts = model.model.parts;
        // Parts and frame positions are paired by index; whatever the longer list has beyond the
        // shorter is left out.
        const size_t meshCount = std::min(parts.size(), positions.size());
        ModelPolygons copy;
        copy.meshes = arrayIn<PolygonMesh>(memory, meshCount);
        for (size_t m = 0; m < meshCount; ++m) {
            const ModelPart& part = parts[m];
            const auto& framePositions = positions[m];
            // Position and texture coordinate are read for the same v, so the shorter list sets
            // the limit, and the triangle tests below use that same limit.
            const size_t vertexCount = std::min(framePositions.size(), part.vertices.size());
            PolygonMesh& mesh = copy.meshes[m];
            mesh.positions = arrayIn<modelFrames::Position>(memory, vertexCount);
            mesh.coordinates = arrayIn<platform::FPoint>(memory, vertexCount);
            for (size_t v = 0; v < vertexCount; ++v) {
                mesh.positions[v] = restPoint(model, framePositions[v]);
                // The coordinates are kept as the bit patterns of floats, so they are
                // reinterpreted; a numeric conversion would give wrong values.
                mesh.coordinates[v] = {std::bit_cast<float>(part.vertices[v][3]),
                                       std::bit_cast<float>(part.vertices[v][4])};
            }
            // Counting first lets the index array be allocated at its exact size. The test here
            // and the one in the filling loop must stay in step, or that loop would write past the
            // end or leave zero indices behind.
            size_t kept = 0;
            for (const auto& triangle : part.triangles)
                if (triangle[0] < vertexCount && triangle[1] < vertexCount && triangle[2] < vertexCount) ++kept;
            mesh.indices = arrayIn<uint32_t>(memory, kept * 3);
            size_t at = 0;
            for (const auto& triangle : part.triangles) {
                if (triangle[0] >= vertexCount || triangle[1] >= vertexCount || triangle[2] >= vertexCount) continue;
                mesh.indices[at++] = triangle[0];
                mesh.indices[at++] = triangle[1];
                mesh.indices[at++] = triangle[2];
            }
        }
        return copy;
    });
}

} // namespace polygons

ModelPlacement::ModelPlacement(const ModelPose& pose, float unitScale)
    : sinTurn_(std::sin(pose.turnAngle)), cosTurn_(std::cos(pose.turnAngle)), scale_(pose.scale * unitScale),
      stretch_(pose.stretch), point_(pose.point)
{
    // Only the direction's angles matter, not its length. For {1, 0, 0} yaw and pitch are 0,
    // giving forward {1, 0, 0}, side {0, 1, 0} and up {0, 0, 1}; a zero direction gives the same
    // axes, as atan2(0, 0) is 0.
    const auto& d = pose.direction;
    const float yaw = std::atan2(d[1], d[0]);
    const float pitch = std::atan2(d[2], std::sqrt(d[0] * d[0] + d[1] * d[1]));
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    forward_ = {cp * cy, cp * sy, sp};
    side_ = {-sy, cy, 0.0f};
    up_ = {-sp * cy, -sp * sy, cp};
}

EffectPoint ModelPlacement::place(const modelFrames::Position& p) const
{
    // The roll turns x and y about the model's z axis before the axes are applied, and stretch
    // touches z alone. With the default pose and a unit scale of 24, the model point (0, 0, 1)
    // lands 24 units along world x from the pose's point.
    const float x = (p[0] * cosTurn_ - p[1] * sinTurn_) * scale_;
    const float y = (p[0] * sinTurn_ + p[1] * cosTurn_) * scale_;
    const float z = p[2] * stretch_ * scale_;
    return {point_.x + x * side_[0] + y * up_[0] + z * forward_[0],
            point_.y + x * side_[1] + y * up_[1] + z * forward_[1],
            point_.z + x * side_[2] + y * up_[2] + z * forward_[2]};
}

Status drawTexturedModel(const RenderContext& context, const EffectView& view, std::string_view modelName,
                         const platform::Texture* texture, const ModelPose& pose, platform::FColour colour)
{
    if (context.models == nullptr) return success();
    const CachedModel* model = context.models->get(modelName);
    if (model == nullptr) return success();
    return drawTexturedModel(context, view, *model, texture, pose, colour);
}

Status drawTexturedModel(const RenderContext& context, const EffectView& view, const CachedModel& model,
                         const platform::Texture* texture, const ModelPose& pose, platform::FColour colour)
{
    // Checked before the flush, so a model that cannot be drawn leaves the batch queued.
    if (!finitePose(pose) || view.scratch == nullptr) return success();
    // The quads queued before the model are drawn before it.
    flushQuads(context);
    return catchOutOfMemory([&]() -> Status {
        std::pmr::memory_resource& memory = *view.scratch;
        QM_TRY_ASSIGN(const ModelPolygons copy, polygons::clone(memory, model));
        const ModelPlacement placement(pose, model.scaleOr24());
        for (const PolygonMesh& mesh : copy.meshes) {
            if (mesh.indices.empty()) continue;
            std::span<platform::Vertex> vertices = arrayIn<platform::Vertex>(memory, mesh.positions.size());
            std::span<int> indices = arrayIn<int>(memory, mesh.indices.size());
            bool finite = true;
            for (size_t v = 0; v < mesh.positions.size(); ++v) {
                const platform::FPoint at = projectEffectPoint(view, placement.place(mesh.positions[v]));
                finite = finite && std::isfinite(at.x) && std::isfinite(at.y);
                vertices[v] = {at, colour, mesh.coordinates[v]};
            }
            // One vertex that does not project to finite coordinates drops its whole mesh; the
            // remaining meshes are still drawn.
            if (!finite) continue;
            for (size_t i = 0; i < mesh.indices.size(); ++i) indices[i] = static_cast<int>(mesh.indices[i]);
            if (!context.renderer->geometry(texture, vertices, indices).ok()) noteRefusal(context, "effect model");
        }
        return success();
    });
}

} // namespace qm::level
