/*
 * Turns the root displacement of the shown pose into a change of the actor's floor position. Root
 * translations are read from the model for the pose left behind, the pose shown and the
 * animation's last frame. The first two are blended, the last is subtracted, and the rest is
 * scaled and turned into floor axes. Only the object's position is written; the animation state is
 * just read.
 */
#include "level/actors/justify_position.h"

#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/models/model_anim.h"
#include "level/models/model_cache.h"
#include "level/models/model_frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qm::level::actionQueue {
namespace {

using Translation = std::array<float, 3>;

// Entries 9 to 11 of node 0's matrix hold its translation.
Translation translationAt(const Model& model, uint32_t frame)
{
    const modelFrames::NodeMatrix m = modelFrames::nodeMatrix(model, frame, 0);
    return {m[9], m[10], m[11]};
}

// Clamps a frame into the model: frame 5 of 4 frames becomes 3. The count must not be 0, or the
// subtraction would wrap; the caller checks that first.
uint32_t lastFrameBefore(uint32_t frame, uint64_t frameCount)
{
    return static_cast<uint32_t>(std::min<uint64_t>(frame, frameCount - 1));
}

} // namespace

void justifyPosition(World& world, Object& actor)
{
    if (!world.modelCache || !actor.host) return;
    const CachedModel* cached = world.modelCache->get(objectVars::meshName(actor));
    if (!cached) return;
    const Model& model = cached->model;
    if (model.frameCount == 0 || model.jointCount == 0 || model.animations.empty()) return;
    const ActorState& state = actor.host->actor;

    // 1. The animation the pose belongs to, and its last frame.
    const ModelAnimation* animation = modelFrames::findAnimation(model, state.animationName);
    if (!animation) animation = modelFrames::findAnimation(model, state.lastModelAnimation.name);
    if (!animation) return;
    const uint32_t end = animation->lastFrame;
    // The last frame is not clamped like the other two, so its first transform must lie inside the
    // table. The product is made in 64 bits to avoid overflow.
    if (uint64_t{end} * model.jointCount >= model.jointTransforms.size()) return;

    // 2. The pose left behind and the pose shown.
    const Translation previous = translationAt(model, lastFrameBefore(state.previousFrame, model.frameCount));
    const Translation current =
        translationAt(model, lastFrameBefore(modelFrames::animFrame(state, model), model.frameCount));
    const Translation last = translationAt(model, end);

    // 3. The pose left behind, less the offset it had, turned by that offset's angle.
    const RootOffset& left = state.previousRootOffset;
    const float dx = previous[0] - left.x;
    const float dy = previous[1] - left.y;
    const float dz = previous[2] - left.z;
    const float ca = std::cos(left.angle);
    const float sa = std::sin(left.angle);
    // The turn is about the vertical axis, so y stays: at an angle of a quarter turn, (1, y, 0)
    // becomes (0, y, -1).
    const Translation turned{dx * ca + dz * sa, dy, dz * ca - dx * sa};

    // 4. and 5. While a cross-fade runs the shown pose is part of both.
    const float weight = state.blendCounter == 0
                             ? 1.0f
                             : std::min(static_cast<float>(std::max(10 - static_cast<int64_t>(state.blendCounter),
                                                                    int64_t{0})) /
                                            9.0f,
                                        1.0f);
    // The weight rises as the blend counter falls: 10 or more gives 0, 9 gives 1/9, 4 gives 6/9,
    // and 1 or 0 gives 1, the shown pose alone.
    Translation v{};
    // Travel is measured from the animation's last frame, so an actor resting on that frame with
    // no cross-fade does not move.
    for (size_t i = 0; i < 3; ++i) v[i] = weight * current[i] + (1.0f - weight) * turned[i] - last[i];

    // 6. Model units to floor units.
    const float scale = projection::actorScale(world.currentLevel) * cached->scaleOr24();
    for (float& component : v) component *= scale;

    // 7. Turned by the facing the model is drawn with.
    const float facing = objectVars::asFloat(objectVars::angle(actor)) + state.modelAngleOffset -
                         std::numbers::pi_v<float> / 2.0f;
    const objectVars::Position at = objectVars::position(actor);
    // Model x and z span the floor and model y is height: with a facing of 0, (2, 1, 3) adds 2 to
    // x, 3 to y and 1 to z.
    objectVars::setPosition(actor, at.x + v[0] * std::cos(facing) - v[2] * std::sin(facing),
                            at.y + v[0] * std::sin(facing) + v[2] * std::cos(facing), at.z + v[1]);
}

} // namespace qm::level::actionQueue
