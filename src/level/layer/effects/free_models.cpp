/*
 * Turns the World's morph glows and attachments into triangles in the layer target. The glows go
 * through the shared model drawing with a scale, frame and opacity worked out here; the additive
 * meshes are posed on an actor's model first and then projected and queued by emitAdditiveMesh.
 * Both passes walk their list in order and skip an entry that lacks something it needs, so a
 * missing model is not an error. A real error ends the pass at once, with the triangles of earlier
 * entries already submitted.
 */
#include "level/layer/effects/free_models.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/layer/models/model_emit.h"
#include "level/layer/models/model_lighting.h"
#include "level/models/model_anim.h"
#include "level/models/model_draw.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qm::layer {
namespace {

using Turn3 = std::array<float, 9>;  // row-major

// Each row of the matrix gives one output axis: {0,-1,0, 1,0,0, 0,0,1} takes (1, 0, 0) to (0, 1,
// 0).
std::array<float, 3> turnBy(const Turn3& m, const Position& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// An actor an additive mesh may sit on: placed in the level, enabled and not deleted.
bool standingActor(const Object* object)
{
    // The null tests must stay first, because the later tests read through both pointers.
    if (object == nullptr || object->host == nullptr || object->enabled == 0) return false;
    const Host& host = *object->host;
    return host.kind == HostKind::Actor && (host.deleted & 1) == 0 && host.actor.placed != 0;
}

// The marker's model at the actor's point, submitted to the additive buffer.
Status emitAdditiveMesh(LayerTarget& target, FrameArena& arena, const Camera& camera, const CachedModel& parent,
                        const ModelDraw& draw, const FrameVertices placed, const CachedModel& mesh,
                        const RgbaImage& picture)
{
    // The mesh takes the actor's draw scale and the parent model's own scale, so it grows and
    // shrinks with the actor that holds it.
    const float k = draw.scale * parent.scaleOr24();
    const std::array<float, 3> offset = parent.offset();
    const float cosYaw = std::cos(draw.yaw), sinYaw = std::sin(draw.yaw);
    const float lift = heightFactor(camera);
    const float scale = static_cast<float>(target.scale);
    const Texels texels = Texels::of(picture);
    TriangleStyle style;
    style.layer = LayerBuffer::Additive;
    style.opacity = 1.0f;
    style.uvScale = 1.0f;
    constexpr std::array<VertexColour, 3> kWhite{};
    // Placed vertices and model parts are paired by index, so the shorter list bounds the loop;
    // the vertex count below is bounded the same way.
    const size_t meshCount = std::min(placed.size(), mesh.model.parts.size());
    for (size_t m = 0; m < meshCount; ++m) {
        const ModelPart& part = mesh.model.parts[m];
        const std::span<const Position> positions = placed[m];
        const size_t count = std::min(positions.size(), part.vertices.size());
        bool ok = false;
        const std::span<ScreenVertex> screen = arena.make<ScreenVertex>(count, ok);
        if (!ok) return Error::OutOfMemory;
        for (size_t v = 0; v < count; ++v) {
            const std::array<float, 3> turned = turnBy(parent.rotation, positions[v]);
            const std::array<float, 3> q{turned[0] + offset[0], turned[1] + offset[1], turned[2] + offset[2]};
            // Model y is the height and becomes world z, the only term `lift` touches; model x and
            // z turn by the yaw in the ground plane. With k 1 and a yaw of a quarter turn, q (1,
            // 0, 0) lands one unit further along world y.
            const std::array<float, 3> world{draw.x + k * q[0] * cosYaw - k * q[2] * sinYaw,
                                             draw.y + k * q[0] * sinYaw + k * q[2] * cosYaw,
                                             draw.baseZ + k * q[1] * lift};
            const PicturePosition at = projectWorld(camera, world);
            // The scroll comes off before the scaling, and the depth key stays unscaled: at.x 110
            // with scroll 10 and scale 2 gives 200.
            screen[v] = {(at.x - target.scrollX) * scale, (at.y - target.scrollY) * scale, at.key};
        }
        for (const auto& tri : part.triangles) {
            // Such an index would read past `screen`, so only this triangle is dropped.
            if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
            std::array<TexCoord, 3> uv{};
            // Words 3 and 4 of a vertex hold the bits of floats, so they are reinterpreted, not
            // converted.
            for (size_t i = 0; i < 3; ++i)
                uv[i] = {std::bit_cast<float>(part.vertices[tri[i]][3]), std::bit_cast<float>(part.vertices[tri[i]][4])};
            QM_TRY(target.addTriangle(texels, style, {screen[tri[0]], screen[tri[1]], screen[tri[2]]}, uv, kWhite));
        }
    }
    target.additiveUsed = true;
    return success();
}

} // namespace

// With frames 10 to 14 the length is 5, so time 7.9 becomes 7, 7 mod 5 is 2, and the result is
// frame 12.
uint32_t freeModelFrame(const ModelAnimation* animation, float time)
{
    if (animation == nullptr || animation->lastFrame < animation->firstFrame) return 0;
    // The one is added in 64 bits, so even the widest span cannot wrap to a divisor of zero.
    const uint64_t length = static_cast<uint64_t>(animation->lastFrame - animation->firstFrame) + 1;
    // Past 2^63 every float is even, so the largest whole step stands for them.
    const uint64_t whole = !(time > 0.0f) ? 0
                           : time >= 9.2233720e18f ? (uint64_t{1} << 63)
                                                   : static_cast<uint64_t>(time);
    return animation->firstFrame + static_cast<uint32_t>(whole % length);
}

Result<bool> drawFreeModels(LayerTarget& target, FrameArena& arena, const ObjectScene& scene)
{
    World& world = scene.world;
    // One scale serves every glow: it comes from the current level, not from the actor that
    // morphs.
    const float viewScale = projection::actorScale(world.currentLevel) * scene.actorScaleFactor;
    bool drawn = false;
    for (const MorphGlow& entry : world.effects.morphs) {
        if (entry.finished != 0 || entry.mesh.empty()) continue;
        const CachedModel* model = scene.models.get(entry.mesh);
        if (model == nullptr) continue;
        ModelDraw draw;
        draw.x = entry.x;
        draw.y = entry.y;
        draw.baseZ = entry.z;
        draw.yaw = entry.angle;
        draw.scale = viewScale;
        draw.frame = freeModelFrame(modelFrames::findAnimation(model->model, entry.animation), entry.time);
        // Capping before the division keeps alpha at or below 1: intensity 51 gives 0.2, and 300
        // gives 1.
        draw.alpha = static_cast<float>(std::min<uint32_t>(entry.intensity, 255)) / 255.0f;
        draw.valid = true;
        QM_TRY(drawModel(target, arena, scene.camera, {model, {}, false}, draw));
        drawn = true;
    }
    return drawn;
}

Result<bool> drawAdditiveMeshes(LayerTarget& target, FrameArena& arena, const ObjectScene& scene,
                                EffectSprites& sprites)
{
    World& world = scene.world;
    bool drawn = false;
    for (const Attachment& entry : world.effects.attachments) {
        // standingActor also refuses a null object, which the dereference below relies on.
        if (entry.startCountdown != 0 || !standingActor(entry.object)) continue;
        const Object& actor = *entry.object;
        const std::string_view meshName = objectVars::meshName(actor);
        const CachedModel* model = meshName.empty() ? nullptr : scene.models.get(meshName);
        if (model == nullptr) continue;
        ModelDraw draw;
        modelFrames::drawForObject(draw, world, scene.actorScaleFactor, actor, *model);
        if (!draw.valid) continue;
        const CachedModel* mesh = entry.secondModel.empty() ? nullptr : scene.models.get(entry.secondModel.view());
        // Without markers the actor's model has no named point to hold the mesh.
        if (mesh == nullptr || model->model.markers.empty()) continue;
        ModelAttachment part = modelFrames::attachmentAtPoint(*model, *mesh, entry.holdPoint.view());
        if (!part.valid) continue;
        const EffectSprite* sprite = sprites.get(entry.model.view(), scene.models, scene.textures);
        if (sprite == nullptr) continue;
        // The ticks since the start choose the picture and wrap around: with 8 frames, 19 ticks
        // show frame 3.
        const uint64_t elapsed = world.effects.effectTick - entry.startTick;
        const RgbaImage& picture = sprite->frames[elapsed % sprite->frames.size()];

        // The pose is three rows of four values: the fourth of each row is the translation, the
        // other nine are the rotation in row order.
        const std::array<float, 12>& pose = entry.pose;
        part.extraOffset = {pose[3], pose[7], pose[11]};
        part.rotation = {pose[0], pose[1], pose[2], pose[4], pose[5], pose[6], pose[8], pose[9], pose[10]};
        part.scale = entry.scale;
        part.frame = 0;
        // The actor's frame is clamped to the model before its nodes are built, while the mesh
        // itself stays in frame 0.
        QM_TRY_ASSIGN(const std::span<NodeMatrix> nodes,
                      frameNodes(arena, *model, modelFrames::clampFrame(model->model, draw.frame)));
        QM_TRY_ASSIGN(const FrameVertices placed, placeAttachment(arena, *model, nodes, part));
        if (placed.empty()) continue;
        QM_TRY(emitAdditiveMesh(target, arena, scene.camera, *model, draw, placed, *mesh, picture));
        drawn = true;
    }
    return drawn;
}

} // namespace qm::layer
