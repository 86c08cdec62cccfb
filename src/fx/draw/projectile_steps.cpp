// Projectiles of the effects pass: models, tracers, rockets with their
// exhaust flame, attack balls and plain projectile sprites. A projectile's
// model is its mesh, its turn its roll, its scale the mesh scale and its
// second scale the flight's scale `k`; its velocity is the step it moves a
// tick; a ball's pulse and growth are its two tumbling offsets and its
// frames the tumbling frames.
#include "fx/draw/draw_steps.h"

#include "core/world/world.h"
#include "fx/draw/primitives.h"
#include "level/models/model_cache.h"
#include "level/textures/image_textures.h"
#include "level/view/effect_quads.h"
#include "level/view/textured_model.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

#include <cmath>

namespace qm::effects {
namespace {

// The two tracer offsets, kTracerBack and kRocketBack, multiply the velocity and are not
// distances: at level scale 1 a velocity of 0.5 along x puts a bullet's tracer 120 units behind
// it, and a faster one further back.
constexpr float kTracerBack = 240.0f;
constexpr float kRocketBack = 220.0f;
constexpr float kRocketScale = 0.4f;
constexpr float kRocketBodyScale = 0.3f;
constexpr float kExhaustSide = 25.0f;
constexpr float kExhaustBack = 45.0f;
constexpr uint32_t kFlameFrames = 15;
constexpr float kDefaultBallTime = 0.8f;
constexpr float kOuterBall = 130.0f;
constexpr float kBallGrowth = 40.0f;
constexpr float kInnerBallAdd = 8.0f;
constexpr float kBallGlow = 400.0f;

std::array<float, 3> velocityOf(const Projectile& projectile)
{
    if (projectile.arc)
        return {projectile.dir.x * projectile.vh * projectile.k, projectile.dir.y * projectile.vh * projectile.k,
                projectile.vz * projectile.k};
    const float step = projectile.speed * projectile.k;
    return {projectile.dir.x * step, projectile.dir.y * step, projectile.dir.z * step};
}

EffectPoint behind(const Projectile& projectile, const std::array<float, 3>& velocity, float back)
{
    return {projectile.pos.x - velocity[0] * back, projectile.pos.y - velocity[1] * back,
            projectile.pos.z - velocity[2] * back};
}

// Where the exhaust flame sits: behind and beside the model, turned with its
// flight; the position itself without the model.
EffectPoint exhaustPoint(const PassFrame& frame, const Projectile& projectile, const CachedModel* model,
                         const std::array<float, 3>& velocity)
{
    const EffectPoint position{projectile.pos.x, projectile.pos.y, projectile.pos.z};
    if (model == nullptr) return position;
    const float u = model->scaleOr24();
    const float a = projectile.roll;
    // The last two components are the pair (45, 45) over u, rotated by the roll: roll 0 gives (45,
    // 45) / u and a quarter turn gives (-45, 45) / u. The roll is worked in here, so the pose
    // below sets no turn angle.
    const modelFrames::Position local{kExhaustSide / u, (kExhaustBack / u) * (std::cos(a) - std::sin(a)),
                                      (kExhaustBack / u) * (std::sin(a) + std::cos(a))};
    level::ModelPose pose;
    pose.point = position;
    // Scale and direction must match the pose drawFlight gives the model, or the flame would drift
    // off the body.
    pose.scale = frame.levelScale * projectile.meshScale * projectile.k;
    pose.direction = {-velocity[0], -velocity[1], -velocity[2]};
    return level::ModelPlacement(pose, u).place(level::restPoint(*model, local));
}

// Draws the mesh first, if there is one, then the extras. A bullet ends with its tracer, so its
// rocket and flame flags are not looked at; a rocket may go on to a flame. The model pointer stays
// null without a mesh name or a model cache, and the flame then sits at the projectile's position.
Status drawFlight(const PassFrame& frame, const Projectile& projectile)
{
    const level::RenderContext& context = *frame.context;
    const float s0 = frame.levelScale;
    const std::array<float, 3> velocity = velocityOf(projectile);
    const CachedModel* model = nullptr;
    if (!projectile.meshName.empty() && context.models != nullptr) model = context.models->get(projectile.meshName.view());
    if (model != nullptr) {
        level::ModelPose pose;
        pose.point = {projectile.pos.x, projectile.pos.y, projectile.pos.z};
        pose.turnAngle = projectile.roll;
        pose.scale = s0 * projectile.meshScale * projectile.k;
        pose.direction = {-velocity[0], -velocity[1], -velocity[2]};
        QM_TRY(level::drawTexturedModel(context, frame.view, *model, modelImage(context, *model), pose,
                                        {1.0f, 1.0f, 1.0f, 1.0f}));
    }
    if (projectile.bullet) {
        return drawTracerModel(context, frame.view, projectile.spriteName.view(), 0,
                               behind(projectile, velocity, kTracerBack * s0), projectile.meshScale * s0, velocity,
                               level::kBlendAlpha);
    }
    if (projectile.rocket) {
        // The trailing part swaps between two frames every two ticks: ages 0 and 1 give frame 0, 2
        // and 3 give 1, 4 and 5 give 0 again. Its size leaves out the mesh scale, while the body
        // drawn next includes it.
        QM_TRY(drawTracerModel(context, frame.view, "Rocket", (projectile.age / 2) & 1u,
                               behind(projectile, velocity, kRocketBack * s0), kRocketScale * s0, velocity,
                               level::kBlendScreen));
        QM_TRY(drawTracerModel(context, frame.view, projectile.spriteName.view(), 0,
                               {projectile.pos.x, projectile.pos.y, projectile.pos.z},
                               kRocketBodyScale * s0 * projectile.meshScale, velocity, level::kBlendAlpha));
    }
    if (projectile.flame) {
        const platform::FPoint at = level::projectEffectPoint(frame.view, exhaustPoint(frame, projectile, model, velocity));
        SpriteRect flame;
        flame.sprite = "flame";
        // The loop repeats after 30 ticks: tick 29 shows frame 14 and tick 30 frame 0.
        flame.frame = static_cast<uint32_t>((frame.effectTick / 2) % kFlameFrames);
        // The flame keeps a fixed size on screen, however far away it is: a point at (100, 50)
        // gives a rectangle from (95, 44) to (105, 58).
        flame.rect = {at.x - 5.0f, at.y - 6.0f, 10.0f, 14.0f};
        drawSpriteRect(context, flame);
    }
    return success();
}

// The ball's frame time: its own when set and usable, else `attack_ball_ms`
// when above 0, else 0.8.
float ballTime(const PassFrame& frame, const Projectile& projectile)
{
    // Both sources must be finite and above 0, because drawBall divides by the result.
    if (projectile.ballMs && std::isfinite(*projectile.ballMs) && *projectile.ballMs > 0.0f) return *projectile.ballMs;
    const float tunable = tunables::readFloat(frame.world->rules.tunables(), "attack_ball_ms", kDefaultBallTime);
    return std::isfinite(tunable) && tunable > 0.0f ? tunable : kDefaultBallTime;
}

// Stacks three billboards on one point: two spheres that cross-fade while one grows and the other
// shrinks, then a tinted glow. The sphere alphas add up to 1: a `p` of 0.1 gives 0.75 and 0.25.
// Beyond 0.2 either way they leave 0 to 1, and effectColour clamps them.
void drawBall(const PassFrame& frame, const Projectile& projectile)
{
    const float s0 = frame.levelScale;
    // A longer ball time makes a smaller ball: with the other factors at 0.8 and 1, a time of 0.8
    // gives 1 and 1.6 gives 0.5.
    const float k = projectile.k * projectile.meshScale / ballTime(frame, projectile);
    const float p = projectile.tumble[0];
    const float g = projectile.tumble[1];
    const EffectPoint at{projectile.pos.x, projectile.pos.y, projectile.pos.z};
    SpriteBillboard sprite;
    sprite.point = at;
    sprite.sprite = "kula";
    sprite.frame = projectile.tumbleFrames[0];
    // With `g` 0.5, `k` 0.5 and level scale 1 this size is 20 + 65 = 85, and the second sphere's
    // is 65 + 8 - 20 = 53.
    sprite.size = (kBallGrowth * g + kOuterBall * k) * s0;
    sprite.alpha = 2.5f * p + 0.5f;
    drawSpriteBillboard(*frame.context, frame.view, sprite);
    sprite.frame = projectile.tumbleFrames[1];
    sprite.size = (kOuterBall * k + kInnerBallAdd - kBallGrowth * g) * s0;
    sprite.alpha = 1.0f - (2.5f * p + 0.5f);
    drawSpriteBillboard(*frame.context, frame.view, sprite);
    // The same record is reused, so the alpha left by the second sphere is set back to 1. The tint
    // comes last because the spheres need the default white.
    sprite.sprite = "poswiata";
    sprite.frame = 0;
    sprite.size = kBallGlow * k * s0;
    sprite.alpha = 1.0f;
    sprite.r = 0.08f * p + 0.2f;
    sprite.g = 0.2f;
    sprite.b = 0.4f;
    drawSpriteBillboard(*frame.context, frame.view, sprite);
}

} // namespace

Status drawProjectiles(const PassFrame& frame)
{
    for (const Projectile& record : frame.world->effects.projectiles) {
        if (record.done) continue;
        QM_TRY(drawFlight(frame, record));
    }
    return success();
}

Status drawAttackBalls(const PassFrame& frame)
{
    for (const Projectile& projectile : frame.world->effects.projectiles) {
        // Bullets and rockets have their sprites drawn by drawFlight. The name check comes before
        // the ball test, so a ball needs a sprite name too, although drawBall uses fixed ones.
        if (projectile.bullet || projectile.rocket || projectile.done || projectile.spriteName.empty()) continue;
        if (projectile.ball) {
            drawBall(frame, projectile);
            continue;
        }
        SpriteBillboard sprite;
        sprite.sprite = projectile.spriteName.view();
        // The age may run past the last frame; frameImage wraps it.
        sprite.frame = projectile.age;
        sprite.point = {projectile.pos.x, projectile.pos.y, projectile.pos.z};
        sprite.size = projectile.size * frame.levelScale * projectile.k;
        drawSpriteBillboard(*frame.context, frame.view, sprite);
    }
    return success();
}

} // namespace qm::effects
