/*
 * Walks the World's effect lists and turns each live entry into sprite requests, which drawSprite
 * submits straight away. drawLayerEffects fills one EffectScene and passes it to every step, so
 * they share the level scale and the effect clock. The steps take ages, frames and positions as
 * they stand and advance none of them. The first error ends the pass, and sprites submitted before
 * it stay queued.
 */
#include "level/layer/effects/layer_effects.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/layer/models/layer_objects.h"
#include "level/models/model_draw.h"
#include "level/sim/effect_looks.h"
#include "level/view/color_cycle.h"
#include "rules/lookups/glow_rows.h"
#include "rules/tunables/tunables_lookup.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <cmath>

namespace qm::layer {
namespace {

constexpr float kBurstSpread = 5.8479533f;
constexpr float kDefaultBallTime = 0.8f;
constexpr uint32_t kFlameFrames = 15;

// What a step needs besides the context: the World, the level scale and the effect clock.
struct EffectScene {
    World& world;
    float levelScale = 0.15f;
    uint64_t clock = 0;
    float actorScaleFactor = 1.0f;
};

// The level grid drives the loops, while the fire map is laid out by the battle's own columns and
// rows, so each cell is checked against both.
Status drawBurningTiles(SpriteContext& context, const EffectScene& scene)
{
    const World& world = scene.world;
    const BattleState& battle = world.battle;
    if (battle.active != 1 || !world.geometry.grid) return success();
    const LevelGrid& grid = *world.geometry.grid;
    const float s = scene.levelScale;
    for (uint32_t row = 0; row < grid.height; ++row) {
        for (uint32_t column = 0; column < grid.width; ++column) {
            // A column past the battle's width would alias into the next row: with 10 columns, row
            // 0 column 12 would read the cell of row 1 column 2.
            if (column >= battle.columns || row >= battle.rows) continue;
            const size_t cell = static_cast<size_t>(row) * battle.columns + column;
            // The size test covers a fire map shorter than columns times rows.
            if (cell >= battle.fireMap.size() || battle.fireMap[cell] == 0) continue;
            // Tiles outside the flicker table keep 1 for both values, so their flames burn in step
            // with one another.
            uint32_t phase = 1, across = 1;
            if (row < kFirePhaseSide && column < kFirePhaseSide) {
                // One table serves twice: the tile's own cell gives the phase and the mirrored
                // cell the sideways shift. On the diagonal the two are equal.
                phase = battle.fireFlicker[row * kFirePhaseSide + column];
                across = battle.fireFlicker[column * kFirePhaseSide + row];
            }
            const WorldPoint centre = projection::gridPoint(grid, static_cast<float>(column) + 0.5f,
                                                            static_cast<float>(row) + 0.5f);
            SpriteRequest request;
            request.sprite = "flame";
            // The phase offsets the animation per tile: clock 20 and phase 7 give 27 mod 15, frame
            // 12.
            request.frame = static_cast<uint32_t>((scene.clock + phase) % kFlameFrames);
            // A table value of 15 leaves the flame at the tile's centre; 0 moves it by a tenth of
            // xSize one way and 30 by a tenth the other way. The phase does the same along y.
            request.x = centre.x + (static_cast<float>(across) / 150.0f - 0.1f) * grid.xSize;
            request.y = centre.y + (static_cast<float>(phase) / 150.0f - 0.1f) * grid.ySize;
            request.z = centre.z + 130.0f * s;
            request.size = (static_cast<float>(phase) + 200.0f) * s;
            QM_TRY(drawSprite(context, request));
        }
    }
    return success();
}

Status drawFighterFlames(SpriteContext& context, const EffectScene& scene)
{
    World& world = scene.world;
    return forEachActor(world, [&](Object& actor) -> Status {
        const Host* host = actor.host;
        // Besides being placed, enabled and not deleted, the fighter must not have faded away.
        // Success here means only that this actor has nothing to draw.
        if (host == nullptr || actor.enabled == 0 || (host->deleted & 1) != 0 || host->actor.placed == 0 ||
            host->actor.fadedAway != 0)
            return success();
        const rules::RowKey key = objectVars::ruleKey(world.runtime, actor, world.rules);
        const rows::GlowRow* row = rules::bestGlowRow(world.rules, key);
        if (row == nullptr) return success();
        // The link callback returns nothing, so the first failure is kept here: later links see it
        // and draw nothing, and the actor's callback then returns it.
        Status drawn = success();
        level::effects::forEachLink(row->links, [&](std::string_view name, uint32_t k) {
            if (!drawn.ok()) return;
            const std::optional<modelFrames::Position> point =
                modelFrames::objectModelPoint(world, &context.models, scene.actorScaleFactor, actor, name);
            // A link whose point cannot be found is skipped, and the other links still get their
            // flame.
            if (!point) return;
            SpriteRequest request;
            request.sprite = row->effect;
            // Each step of k moves the picture by 3, which keeps flames on one fighter out of
            // step: k 2 at clock 60 gives 66 mod 64, frame 2. The product is taken in 64 bits so
            // that it cannot overflow.
            request.frame = static_cast<uint32_t>((3 * uint64_t{k} + scene.clock) % 64);
            request.x = (*point)[0];
            request.y = (*point)[1];
            request.z = (*point)[2];
            request.size = row->size * scene.levelScale;
            request.r = row->rgb.x;
            request.g = row->rgb.y;
            request.b = row->rgb.z;
            drawn = drawSprite(context, request);
        });
        return drawn;
    });
}

// Only `active` is tested for each spark, so a glow already marked finished still shows the sparks
// it has left.
Status drawGlowSparks(SpriteContext& context, const EffectScene& scene)
{
    const rows::UiEffectsRow& media = scene.world.rules.style().interfaceEffects;
    const std::string_view sprite = media.morphSparks;
    if (sprite.empty()) return success();
    for (const MorphGlow& entry : scene.world.effects.morphs) {
        // All sparks of a glow lie on one circle of this reach, 100 for an acceleration of 0.5.
        // They differ by angle and by spark.radius, which serves as the height above the glow.
        const float reach = entry.radialAcceleration * 200.0f;
        for (const MorphSpark& spark : entry.sparks) {
            if (spark.active == 0) continue;
            SpriteRequest request;
            request.sprite = sprite;
            request.x = entry.x + std::cos(spark.angle) * reach;
            request.y = entry.y + std::sin(spark.angle) * reach;
            request.z = entry.z + spark.radius;
            request.size = scene.levelScale * media.morphSparksSize;
            request.r = media.morphSparksRgb.x;
            request.g = media.morphSparksRgb.y;
            request.b = media.morphSparksRgb.z;
            QM_TRY(drawSprite(context, request));
        }
    }
    return success();
}

Status drawParticles(SpriteContext& context, const EffectScene& scene)
{
    const rules::RulesState& rules = scene.world.rules;
    for (const SpriteEffect& particle : scene.world.effects.sprites) {
        if (particle.startDelay > 0) continue;
        // The same whole frame number drives both the colour cycle and the picture, so the two
        // stay in step.
        const uint32_t n = level::effects::wholeFrame(particle.frame);
        const level::CycleColour cycle = level::colorCycle(rules, particle.colorRow.view(), n, particle.frameCount);
        // A particle with a pulse holds picture 0 and lets its intensity scale the size; the
        // others step through the pictures at a constant size. The intensity scales the alpha in
        // both cases.
        const bool grows = particle.pulse > 0.0f;
        SpriteRequest request;
        request.sprite = particle.sprite.view();
        request.frame = grows ? 0 : n;
        request.x = particle.point.x;
        request.y = particle.point.y;
        request.z = particle.point.z;
        request.size = (grows ? particle.size * particle.intensity : particle.size) * scene.levelScale;
        request.alpha = cycle.a * particle.intensity;
        request.r = cycle.r * particle.red;
        request.g = cycle.g * particle.green;
        request.b = cycle.b * particle.blue;
        request.modeParameter = cycle.fade;
        request.mode = cycle.fadeMode & 3;
        request.explicitBlend = cycle.blendPresent & 1;
        // Without an explicit blend this value is not read: drawSprite then goes by the sprite's
        // own blend index.
        request.blend = request.explicitBlend != 0 ? (cycle.blendCode & 3) : 0;
        QM_TRY(drawSprite(context, request));
    }
    return success();
}

Status drawBursts(SpriteContext& context, const EffectScene& scene)
{
    const level::effects::ParticleFade fade = level::effects::particleFade(scene.world.rules.tunables());
    // The spread applies to the particles' offsets from the origin only; their size takes just the
    // level scale.
    const float k = kBurstSpread * scene.levelScale;
    for (const ParticleBurst& burst : scene.world.effects.particleBursts) {
        // The cap keeps the index below kBurstParticles, whatever count the burst carries.
        const uint32_t count = std::min<uint32_t>(burst.count, kBurstParticles);
        if (count == 0) continue;
        const std::string_view sprite = (burst.isFlare & 1) != 0 ? "flare1" : "redcircle";
        for (uint32_t i = 0; i < count; ++i) {
            const BurstParticle& particle = burst.particles[i];
            // A finished particle is passed over without closing the gap, so `i` stays the slot
            // number that burstLook receives.
            if (particle.done != 0) continue;
            const level::effects::BurstLook look = level::effects::burstLook(fade, particle.rest[0], particle.rest[1], i);
            SpriteRequest request;
            request.sprite = sprite;
            request.frame = look.frame;
            request.x = burst.origin.x + particle.position.x * k;
            request.y = burst.origin.y + particle.position.y * k;
            request.z = burst.origin.z + particle.position.z * k;
            request.size = particle.size * look.sizeFactor * scene.levelScale;
            request.alpha = look.alpha;
            QM_TRY(drawSprite(context, request));
        }
    }
    return success();
}

Status drawTrails(SpriteContext& context, const EffectScene& scene)
{
    for (const AfterImage& trail : scene.world.effects.afterImages) {
        // trailImages decides how many images show and how each fades; this step only looks up
        // their places and submits them.
        const level::effects::TrailImages images = level::effects::trailImages(trail);
        for (uint32_t i = 0; i < images.count; ++i) {
            const level::effects::TrailImage& image = images.images[i];
            // `slot` says where in the ring the position lies and `step` which picture to show;
            // the two are not interchangeable.
            const EffectPoint& at = trail.ring[image.slot];
            SpriteRequest request;
            request.sprite = trail.sprite.view();
            request.frame = image.step;
            request.x = at.x;
            request.y = at.y;
            request.z = at.z;
            request.size = scene.levelScale * image.sizeFactor * trail.size;
            request.alpha = image.alpha;
            request.r = trail.colour[0];
            request.g = trail.colour[1];
            request.b = trail.colour[2];
            QM_TRY(drawSprite(context, request));
        }
    }
    return success();
}

// The ball frame time: the projectile's own when set, else "attack_ball_ms";
// one that is not above 0 or not finite takes the next, and at last 0.8.
float ballTime(const Projectile& projectile, float tunable)
{
    // The finite test matters because an infinite time would pass the comparison with 0. What
    // comes out is above 0 in every case, so drawEffectItems can divide by it.
    if (projectile.ballMs && std::isfinite(*projectile.ballMs) && *projectile.ballMs > 0.0f) return *projectile.ballMs;
    return std::isfinite(tunable) && tunable > 0.0f ? tunable : kDefaultBallTime;
}

Status drawEffectItems(SpriteContext& context, const EffectScene& scene)
{
    const float tunable = tunables::readFloat(scene.world.rules.tunables(), "attack_ball_ms", kDefaultBallTime);
    const float s = scene.levelScale;
    for (const Projectile& item : scene.world.effects.projectiles) {
        // A ball must carry a sprite name to get past this test, although the sprites it draws are
        // fixed ones.
        if (item.done || item.rocket || item.bullet || item.spriteName.empty()) continue;
        if (item.ball) {
            // The ball's size follows k measured against the ball time: mesh scale 1, k 0.4 and
            // time 0.8 give 0.5.
            const float w = item.meshScale * item.k / ballTime(item, tunable);
            const float x = item.tumble[0];
            const float y = item.tumble[1];
            // The two "kula" sprites share one opacity, e and 1 - e: x 0 gives each a half, and x
            // 0.2 shows the first fully and the second not at all.
            const float e = 2.5f * x + 0.5f;
            // The values are positional, in the order sprite, frame, x, y, z, size, alpha, r, g,
            // b, so a change to the fields of SpriteRequest must be carried over here. As y grows,
            // the first "kula" swells by as much as the second shrinks; at y 0.1 they are equal.
            const std::array<SpriteRequest, 3> requests{{
                {"kula", item.tumbleFrames[0], item.pos.x, item.pos.y, item.pos.z, (40.0f * y + 130.0f * w) * s, e},
                {"kula", item.tumbleFrames[1], item.pos.x, item.pos.y, item.pos.z, (130.0f * w + 8.0f - 40.0f * y) * s,
                 1.0f - e},
                {"poswiata", 0, item.pos.x, item.pos.y, item.pos.z, 400.0f * w * s, 1.0f, 0.08f * x + 0.2f, 0.2f, 0.4f},
            }};
            for (const SpriteRequest& request : requests) QM_TRY(drawSprite(context, request));
            continue;
        }
        SpriteRequest request;
        request.sprite = item.spriteName.view();
        // The age serves directly as the frame number, since drawSprite wraps it to the sprite's
        // frame count.
        request.frame = item.age;
        request.x = item.pos.x;
        request.y = item.pos.y;
        request.z = item.pos.z;
        request.size = item.size * item.k * s;
        QM_TRY(drawSprite(context, request));
    }
    return success();
}

} // namespace

Status drawLayerEffects(SpriteContext& context, World& world, float actorScaleFactor)
{
    // The clock is copied once, so every step of this pass works from the same tick.
    const EffectScene scene{world, projection::actorScale(world.currentLevel), world.effects.effectTick,
                            actorScaleFactor};
    QM_TRY(drawBurningTiles(context, scene));
    QM_TRY(drawFighterFlames(context, scene));
    QM_TRY(drawGlowSparks(context, scene));
    QM_TRY(drawParticles(context, scene));
    QM_TRY(drawBursts(context, scene));
    QM_TRY(drawTrails(context, scene));
    return drawEffectItems(context, scene);
}

} // namespace qm::layer
