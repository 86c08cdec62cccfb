/*
 * Flattens posed actor models onto their floors as seen from one light, and collects the result
 * for the shadow raster. shadowGeometry walks the actors, poses and skins each one that may cast,
 * and lets castingMeshes choose the meshes; castShadow then projects their vertices in fours
 * through castFour and appends triangles to a ShadowList. One list serves the whole walk, so the
 * target's view of it is renewed after each cast. The posed and skinned results also stay in the
 * scene's state, backed by the frame arena, and hold until that arena is reset.
 */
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

// What casting a model's vertices takes: its rotation, offset and scale,
// the record's place and yaw, the light, and the target's scroll and scale.
struct CastFrame {
    // Row-major: castFour multiplies each group of three entries by a vertex to get one
    // coordinate.
    std::array<float, 9> rotation{};
    std::array<float, 3> offset{};
    float k = 0.0f, cosYaw = 0.0f, sinYaw = 0.0f, x = 0.0f, y = 0.0f, floor = 0.0f;
    std::array<float, 3> light{};
    // maskX and maskY are mask units per render pixel, 510 over the target's width and height.
    float scrollX = 0.0f, scrollY = 0.0f, scale = 0.0f, maskX = 0.0f, maskY = 0.0f;
};

// Four vertices cast onto the floor, one a lane: their render-pixel x and y
// and their mask points.
struct CastFour {
    lanes::Float4 x, y, maskX, maskY;
};

// Takes four vertices through the model's rotation, offset, scale and yaw into the world, then
// along the light's ray to the floor, and last through the camera to render pixels and mask
// points.
CastFour castFour(const CastFrame& c, const Camera& camera, const std::array<Position, 4>& four)
{
    using lanes::Float4;
    using lanes::splat;
    const Float4 v0{four[0][0], four[1][0], four[2][0], four[3][0]};
    const Float4 v1{four[0][1], four[1][1], four[2][1], four[3][1]};
    const Float4 v2{four[0][2], four[1][2], four[2][2], four[3][2]};
    const auto& m = c.rotation;
    // The vertices are turned into one lane vector per coordinate above, so each matrix row is
    // worked out for four vertices at once.
    const Float4 q0 = (splat(m[0]) * v0 + splat(m[1]) * v1 + splat(m[2]) * v2) + splat(c.offset[0]);
    const Float4 q1 = (splat(m[3]) * v0 + splat(m[4]) * v1 + splat(m[5]) * v2) + splat(c.offset[1]);
    const Float4 q2 = (splat(m[6]) * v0 + splat(m[7]) * v1 + splat(m[8]) * v2) + splat(c.offset[2]);
    const Float4 k = splat(c.k), cosYaw = splat(c.cosYaw), sinYaw = splat(c.sinYaw);
    // The model's second axis is its height: q1 goes to z, while the yaw turns q0 and q2 in the
    // floor plane.
    const Float4 x = splat(c.x) + k * q0 * cosYaw - k * q2 * sinYaw;
    const Float4 y = splat(c.y) + k * q0 * sinYaw + k * q2 * cosYaw;
    const Float4 z = splat(c.floor) + k * q1;
    // A vertex at or above the light is cast as if just below it, so t stays finite.
    const Float4 below = splat(c.light[2] - 0.5f);
    // t stretches the way from the light through the vertex until it meets the floor. With the
    // light at 100 and the floor at 0, a vertex at 50 gives −100 / −50 = 2 and lands twice as far
    // out; one on the floor gives 1 and stays put; one at 120 counts as 99.5 and gives 200.
    const Float4 t = splat(c.floor - c.light[2]) / (lanes::select(z < below, z, below) - splat(c.light[2]));
    const Float4 px = splat(c.light[0]) + t * (x - splat(c.light[0]));
    const Float4 py = splat(c.light[1]) + t * (y - splat(c.light[1]));
    const Lanes3 at = projectFour(camera, {px, py, splat(c.floor)});
    const Float4 rx = (at[0] - splat(c.scrollX)) * splat(c.scale);
    const Float4 ry = (at[1] - splat(c.scrollY)) * splat(c.scale);
    // Pixel 0 maps to 1 and the far edge to 511, which leaves a border of one unit inside the
    // 512-wide mask for shadows that end at the screen's edge.
    return {rx, ry, rx * splat(c.maskX) + splat(1.0f), ry * splat(c.maskY) + splat(1.0f)};
}

// The group, 0 to 7, that a pixel coordinate falls in; what lies outside goes to the nearest edge
// group. With groups of 90 pixels, 200 gives 2 and 1000 gives 7.
int32_t groupIndex(float value, float groupSize)
{
    const float cell = std::floor(value / groupSize);
    // The negated test sends NaN to group 0 along with the negatives, and clamping before the cast
    // keeps a huge or infinite value from overflowing the integer.
    if (!(cell >= 0.0f)) return 0;
    return static_cast<int32_t>(std::min(cell, 7.0f));
}

// An actor faded to alpha 0 casts nothing, except in fade modes 2 and 3, which cast whatever the
// alpha.
bool castsWhileFaded(const ActorState& actor) { return actor.fadeAlpha != 0 || actor.fadeMode == 2 || actor.fadeMode == 3; }

} // namespace

Status ShadowList::reserve(size_t more)
{
    if (capacity_ - count_ >= more) return success();
    // Grows by about half plus five, or straight to the size asked for if that is more: appending
    // one at a time, the capacity goes 0, 5, 13, 25. The old block is left to the arena, so a view
    // taken earlier keeps pointing at it and has to be fetched again.
    const size_t grown = std::max(capacity_ + (capacity_ + 1) / 2 + 5, count_ + more);
    bool ok = false;
    // Room past the count is only read once appended.
    const std::span<ShadowTriangle> bigger = arena_->makeUnfilled<ShadowTriangle>(grown, ok);
    if (!ok) return Error::OutOfMemory;
    // An empty list may still have a null pointer, which memcpy must not be given.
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
        // The strict comparison keeps the first of equal meshes. Indexing `largest` is in range
        // here, because m being below the part count means that part 0 exists.
        if (m < model.model.parts.size() && model.model.parts[m].triangles.size() > model.model.parts[largest].triangles.size())
            largest = m;
    }
    if (!all && !out.empty()) out[largest] = true;
}

// Appends even what falls off the screen; the group marks alone depend on the screen bounds.
Status castShadow(LayerTarget& target, ShadowList& list, const Camera& camera, const std::array<float, 3>& light,
                  const ShadowCaster& caster)
{
    const CachedModel& model = *caster.model;
    const ModelDraw& draw = *caster.draw;
    const float floor = draw.baseZ;
    const float width = static_cast<float>(target.width), height = static_cast<float>(target.height);
    const CastFrame frame{model.rotation, model.offset(), draw.scale * model.scaleOr24(), std::cos(draw.yaw),
                          std::sin(draw.yaw), draw.x, draw.y, floor, light, target.scrollX, target.scrollY,
                          static_cast<float>(target.scale), 510.0f / width, 510.0f / height};
    using lanes::Float4;
    using lanes::select;
    // The bounds start inside out, so the first vertex replaces them, and a caster without
    // vertices fails the screen test below.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The bounds lane by lane, each as std::min and std::max keep them.
    Float4 lowX = lanes::splat(kInfinity), lowY = lowX, highX = -lowX, highY = -lowX;
    // The three lists are indexed together, so the shortest one sets the end.
    const size_t meshCount = std::min({caster.vertices.size(), caster.casting.size(), model.model.parts.size()});
    for (size_t m = 0; m < meshCount; ++m) {
        if (!caster.casting[m]) continue;
        const std::span<const Position> vertices = caster.vertices[m];
        bool ok = false;
        // Sized to the exact vertex count, so the last, partly filled group of four must not be
        // copied whole.
        const std::span<std::array<float, 2>> masked = list.arena().makeUnfilled<std::array<float, 2>>(vertices.size(), ok);
        if (!ok) return Error::OutOfMemory;
        // Four vertices at a time; the last four repeat the last vertex, which
        // leaves the bounds as they are.
        for (size_t v = 0; v < vertices.size(); v += 4) {
            std::array<Position, 4> four;
            // With 10 vertices the last round starts at 8 and loads vertices 8, 9, 9, 9; two
            // points are then copied out.
            for (size_t lane = 0; lane < 4; ++lane) four[lane] = vertices[std::min(v + lane, vertices.size() - 1)];
            const CastFour cast = castFour(frame, camera, four);
            lowX = select(cast.x < lowX, cast.x, lowX);
            lowY = select(cast.y < lowY, cast.y, lowY);
            highX = select(highX < cast.x, cast.x, highX);
            highY = select(highY < cast.y, cast.y, highY);
            // The four mask points as x, y pairs.
            const std::array<Float4, 2> points{__builtin_shufflevector(cast.maskX, cast.maskY, 0, 4, 1, 5),
                                               __builtin_shufflevector(cast.maskX, cast.maskY, 2, 6, 3, 7)};
            if (v + 4 <= vertices.size())
                std::memcpy(masked[v].data(), points.data(), sizeof points);
            else
                std::memcpy(masked[v].data(), points.data(), (vertices.size() - v) * sizeof(masked[v]));
        }
        const auto& triangles = model.model.parts[m].triangles;
        // Room for the full triangle count is made once, which lets the loop append without a
        // check; a skipped triangle just leaves its room for the next mesh.
        QM_TRY(list.reserve(triangles.size()));
        for (const auto& tri : triangles) {
            // A triangle that names a vertex past the mesh's end is dropped, since its mask point
            // does not exist.
            if (tri[0] >= masked.size() || tri[1] >= masked.size() || tri[2] >= masked.size()) continue;
            list.appendReserved({{masked[tri[0]][0], masked[tri[0]][1], masked[tri[1]][0], masked[tri[1]][1],
                                  masked[tri[2]][0], masked[tri[2]][1]}});
        }
    }
    float minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
    for (size_t lane = 0; lane < 4; ++lane) {
        minX = std::min(minX, lowX[lane]);
        minY = std::min(minY, lowY[lane]);
        maxX = std::max(maxX, highX[lane]);
        maxY = std::max(maxY, highY[lane]);
    }
    // Set again after each cast because growing the list may have moved it.
    target.shadowTris = list.triangles();

    // Written as a negated whole so that NaN bounds also count as off the screen.
    if (!(maxX >= 0.0f && maxY >= 0.0f && minX < width && minY < height)) return success();
    // On a target 1280 pixels wide a group is 160 wide, so a shadow from x = 300 to 500 covers
    // columns 1 to 3.
    const int32_t rowFirst = groupIndex(minY, height / 8.0f), rowLast = groupIndex(maxY, height / 8.0f);
    const int32_t columnFirst = groupIndex(minX, width / 8.0f), columnLast = groupIndex(maxX, width / 8.0f);
    for (int32_t row = rowFirst; row <= rowLast; ++row) {
        for (int32_t column = columnFirst; column <= columnLast; ++column) {
            ShadowGroup& group = target.shadowGroups[static_cast<size_t>(row * 8 + column)];
            // The first floor height stays, so the order of the actors decides it where shadows on
            // different floors share a group.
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
        // The attachments are allocated from the frame arena, like the pose and skin made below.
        draw.parts = std::pmr::vector<ModelAttachment>(&memory);
        modelFrames::drawForObject(draw, world, scene.actorScaleFactor, object, *model);
        if (!draw.valid) return success();
        QM_TRY_ASSIGN(const PosedModel posed, poseBlend(scene.state.poses, arena, object, object.host->actor, *model,
                                                        draw, world.rules.projectRules()));
        QM_TRY(catchOutOfMemory([&] {
            // Recorded before the tests that rule out a shadow, so an actor that casts none still
            // leaves its pose here, marked as not skinned. The frame is the one poseBlend left in
            // the record, 0 during a fade.
            posedActors.push_back({&object, posed, draw.frame, false, {}});
            return success();
        }));
        // The floor has to lie more than one unit under the light, or the projection in castFour
        // has no useful ray: with the light at 100, a floor at 99 is skipped and one at 98.5 is
        // used.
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
