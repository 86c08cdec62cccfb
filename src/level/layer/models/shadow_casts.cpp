#include "level/layer/models/shadow_casts.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/layer/models/layer_objects.h"
#include "level/layer/models/model_lighting.h"
#include "level/layer/raster/arena_resource.h"
#include "platform/text.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm::layer {
namespace {

std::array<float, 3> rotated(const std::array<float, 9>& m, const Position& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

int32_t groupIndex(float value, float groupSize)
{
    const float cell = std::floor(value / groupSize);
    if (!(cell >= 0.0f)) return 0;
    return static_cast<int32_t>(std::min(cell, 7.0f));
}

bool castsWhileFaded(const ActorState& actor) { return actor.fadeAlpha != 0 || actor.fadeMode == 2 || actor.fadeMode == 3; }

} // namespace

Status ShadowList::reserve(size_t more)
{
    if (capacity_ - count_ >= more) return success();
    const size_t grown = std::max(capacity_ + (capacity_ + 1) / 2 + 5, count_ + more);
    bool ok = false;
    // Room past the count is only read once appended.
    const std::span<ShadowTriangle> bigger = arena_->makeUnfilled<ShadowTriangle>(grown, ok);
    if (!ok) return Error::OutOfMemory;
    if (count_ != 0) std::memcpy(bigger.data(), data_, count_ * sizeof(ShadowTriangle));
    data_ = bigger.data();
    capacity_ = grown;
    return success();
}

Status ShadowList::append(const ShadowTriangle& triangle)
{
    QM_TRY(reserve(1));
    data_[count_++] = triangle;
    return success();
}

void castingMeshes(const CachedModel& model, std::string_view name, std::span<const std::string_view> everyMesh,
                   std::span<bool> out)
{
    const bool all = std::any_of(everyMesh.begin(), everyMesh.end(),
                                 [&](std::string_view listed) { return text::equalsIgnoreCase(listed, name); });
    size_t largest = 0;
    for (size_t m = 0; m < out.size(); ++m) {
        out[m] = all;
        if (m < model.model.parts.size() && model.model.parts[m].triangles.size() > model.model.parts[largest].triangles.size())
            largest = m;
    }
    if (!all && !out.empty()) out[largest] = true;
}

Status castShadow(LayerTarget& target, ShadowList& list, const Camera& camera, const std::array<float, 3>& light,
                  const ShadowCaster& caster)
{
    const CachedModel& model = *caster.model;
    const ModelDraw& draw = *caster.draw;
    const float floor = draw.baseZ;
    const float k = draw.scale * model.scaleOr24();
    const float cosYaw = std::cos(draw.yaw), sinYaw = std::sin(draw.yaw);
    const std::array<float, 3> offset = model.offset();
    const float scale = static_cast<float>(target.scale);
    const float width = static_cast<float>(target.width), height = static_cast<float>(target.height);
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    float minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
    const size_t meshCount = std::min({caster.vertices.size(), caster.casting.size(), model.model.parts.size()});
    for (size_t m = 0; m < meshCount; ++m) {
        if (!caster.casting[m]) continue;
        const std::span<const Position> vertices = caster.vertices[m];
        bool ok = false;
        const std::span<std::array<float, 2>> masked = list.arena().makeUnfilled<std::array<float, 2>>(vertices.size(), ok);
        if (!ok) return Error::OutOfMemory;
        for (size_t v = 0; v < vertices.size(); ++v) {
            const std::array<float, 3> turned = rotated(model.rotation, vertices[v]);
            const std::array<float, 3> q{turned[0] + offset[0], turned[1] + offset[1], turned[2] + offset[2]};
            const float x = draw.x + k * q[0] * cosYaw - k * q[2] * sinYaw;
            const float y = draw.y + k * q[0] * sinYaw + k * q[2] * cosYaw;
            const float z = floor + k * q[1];
            // A vertex at or above the light is cast as if just below it, so t stays finite.
            const float t = (floor - light[2]) / (std::min(light[2] - 0.5f, z) - light[2]);
            const float px = light[0] + t * (x - light[0]);
            const float py = light[1] + t * (y - light[1]);
            const PicturePosition at = projectWorld(camera, {px, py, floor});
            const float rx = (at.x - target.scrollX) * scale;
            const float ry = (at.y - target.scrollY) * scale;
            masked[v] = {rx * (510.0f / width) + 1.0f, ry * (510.0f / height) + 1.0f};
            minX = std::min(minX, rx);
            minY = std::min(minY, ry);
            maxX = std::max(maxX, rx);
            maxY = std::max(maxY, ry);
        }
        QM_TRY(list.reserve(model.model.parts[m].triangles.size()));
        for (const auto& tri : model.model.parts[m].triangles) {
            if (tri[0] >= masked.size() || tri[1] >= masked.size() || tri[2] >= masked.size()) continue;
            QM_TRY(list.append({{masked[tri[0]][0], masked[tri[0]][1], masked[tri[1]][0], masked[tri[1]][1],
                                 masked[tri[2]][0], masked[tri[2]][1]}}));
        }
    }
    target.shadowTris = list.triangles();

    if (!(maxX >= 0.0f && maxY >= 0.0f && minX < width && minY < height)) return success();
    const int32_t rowFirst = groupIndex(minY, height / 8.0f), rowLast = groupIndex(maxY, height / 8.0f);
    const int32_t columnFirst = groupIndex(minX, width / 8.0f), columnLast = groupIndex(maxX, width / 8.0f);
    for (int32_t row = rowFirst; row <= rowLast; ++row) {
        for (int32_t column = columnFirst; column <= columnLast; ++column) {
            ShadowGroup& group = target.shadowGroups[static_cast<size_t>(row * 8 + column)];
            if (group.active != 0) continue;
            group.floorHeight = floor;
            group.active = 1;
        }
    }
    return success();
}

Status shadowGeometry(LayerTarget& target, FrameArena& arena, const ShadowScene& scene)
{
    World& world = scene.world;
    ArenaResource memory(arena);
    ShadowList list(arena);
    std::vector<PosedActor>& posedActors = scene.state.posedActors;
    posedActors.clear();
    return forEachActor(world, [&](Object& object) -> Status {
        if (!drawnActor(world, object) || !castsWhileFaded(object.host->actor)) return success();
        const std::string_view name = objectVars::meshName(object);
        const CachedModel* model = name.empty() ? nullptr : scene.models.get(name);
        if (model == nullptr) return success();
        ModelDraw draw;
        draw.parts = std::pmr::vector<ModelAttachment>(&memory);
        modelFrames::drawForObject(draw, world, scene.actorScaleFactor, object, *model);
        if (!draw.valid) return success();
        QM_TRY_ASSIGN(const PosedModel posed, poseBlend(scene.state.poses, arena, object, object.host->actor, *model,
                                                        draw, world.rules.projectRules()));
        QM_TRY(catchOutOfMemory([&] {
            posedActors.push_back({&object, posed, draw.frame, false, {}});
            return success();
        }));
        if (model->model.has2sFile || draw.baseZ + 1.0f >= scene.light[2]) return success();

        QM_TRY_ASSIGN(const SkinnedModel skin, skinModel(arena, posed, draw));
        posedActors.back().skinned = true;
        posedActors.back().skin = skin;
        bool ok = false;
        const std::span<bool> casting = arena.make<bool>(model->model.parts.size(), ok);
        if (!ok) return Error::OutOfMemory;
        castingMeshes(*model, name, scene.everyMesh, casting);
        return castShadow(target, list, world.camera, scene.light, {model, skin.vertices, casting, &draw});
    });
}

} // namespace qm::layer
