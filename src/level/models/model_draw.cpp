/*
 * Fills the records an object's model is drawn from, and finds where a named point of that model
 * lies in the world. objectModelPoint builds the same draw record as the drawing does, then takes
 * the point through the model's rotation, offset, size and yaw to the object's place. Failure
 * shows as a record whose valid flag stays false, or as an empty optional.
 */
#include "level/models/model_draw.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "level/models/model_anim.h"
#include "script/runtime/object.h"

#include <cmath>

namespace qm::modelFrames {
namespace {

constexpr float kQuarterTurn = 1.5707964f;

} // namespace

void drawForObject(ModelDraw& out, const World& world, float actorScaleFactor, const Object& object,
                   const CachedModel& model)
{
    // An empty list on the record's own memory resource, prepared before the reset.
    std::pmr::vector<ModelAttachment> parts(out.parts.get_allocator());
    out = ModelDraw{};
    out.parts = std::move(parts);
    const VarSlot* angle = objectVars::angle(object);
    // The record is already cleared here, so nothing of an earlier object remains in it.
    if (!angle || !object.host) return;
    const ActorState& state = object.host->actor;
    const objectVars::Position at = objectVars::position(object);
    // With no model angle offset, an object angle of a quarter turn gives yaw 0.
    out.yaw = objectVars::asFloat(angle) - kQuarterTurn + state.modelAngleOffset;
    out.x = at.x + state.modelOffset[0];
    out.y = at.y + state.modelOffset[1];
    out.baseZ = at.z + state.modelOffset[2];
    out.scale = projection::actorScale(world.currentLevel) * state.scale * actorScaleFactor;
    out.frame = modelFrame(state, model.model, world.rules.projectRules());
    out.alpha = 1.0f;
    out.writeDepth = true;
    out.valid = true;
}

ModelAttachment attachmentAtPoint(const CachedModel& parent, const CachedModel& model, std::string_view pointName)
{
    ModelAttachment out;
    const ModelMarker* point = findPoint(parent.model, pointName);
    if (!point) return out;
    out.model = &model;
    // Views the parent's copy of the name, not the argument, whose text may be gone sooner.
    out.pointName = point->name;
    out.pointOffset = pointOffset(*point);
    out.pointAngles = pointAngles(*point);
    out.pointNode = pointNode(*point);
    out.valid = true;
    return out;
}

std::optional<Position> objectModelPoint(const World& world, ModelCache* cache, float actorScaleFactor,
                                         const Object& object, std::string_view pointName)
{
    if (!cache) return std::nullopt;
    const CachedModel* model = cache->get(objectVars::meshName(object));
    if (!model) return std::nullopt;
    ModelDraw draw;
    drawForObject(draw, world, actorScaleFactor, object, *model);
    if (!draw.valid) return std::nullopt;
    const std::optional<Position> q = namedPoint(*model, clampFrame(model->model, draw.frame), pointName, {});
    if (!q) return std::nullopt;
    const std::array<float, 9>& m = model->rotation;
    const Position offset = model->offset();
    const float size = draw.scale * model->scaleOr24();
    Position r{};
    // The offset is added before scaling, so it grows with the model: 0.5 at size 24 moves the
    // point by 12.
    for (size_t row = 0; row < 3; ++row)
        r[row] = (m[row * 3] * (*q)[0] + m[row * 3 + 1] * (*q)[1] + m[row * 3 + 2] * (*q)[2] + offset[row]) * size;
    const float c = std::cos(draw.yaw), s = std::sin(draw.yaw);
    // The model's y is up and becomes the world's z; its x and z are turned by the yaw. At yaw 0,
    // r = (1, 2, 3) adds 1 to x, 3 to y and 2 to the base height.
    return Position{draw.x + r[0] * c - r[2] * s, draw.y + r[0] * s + r[2] * c, draw.baseZ + r[1]};
}

} // namespace qm::modelFrames
