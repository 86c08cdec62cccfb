// Particles, sprites, ribbons, mesh effects and after-images of the effects pass.
#include "fx/draw/draw_steps.h"

#include "core/world/world.h"
#include "fx/draw/primitives.h"
#include "level/sim/effect_looks.h"
#include "level/view/color_cycle.h"

#include <algorithm>
#include <cmath>

namespace qm::effects {
namespace {

constexpr float kBurstReach = 5.8479533f;

level::CycleColour cycleOf(const PassFrame& frame, const EffectName& row, uint32_t steps, uint32_t total)
{
    if (frame.context->rules == nullptr) return {};
    return level::colorCycle(*frame.context->rules, row.view(), steps, total);
}

void drawMorphSparks(const PassFrame& frame)
{
    const rows::UiEffectsRow& media = frame.world->rules.style().interfaceEffects;
    if (media.morphSparks.empty()) return;
    for (const MorphGlow& glow : frame.world->effects.morphs) {
        const float reach = glow.radialAcceleration * 200.0f;
        for (const MorphSpark& spark : glow.sparks) {
            if (spark.active == 0) continue;
            SpriteBillboard sprite;
            sprite.sprite = media.morphSparks;
            sprite.point = {glow.x + reach * std::cos(spark.angle), glow.y + reach * std::sin(spark.angle),
                            glow.z + spark.radius};
            sprite.size = media.morphSparksSize * frame.levelScale;
            sprite.r = media.morphSparksRgb.x;
            sprite.g = media.morphSparksRgb.y;
            sprite.b = media.morphSparksRgb.z;
            drawSpriteBillboard(*frame.context, frame.view, sprite);
        }
    }
}

void drawSpriteEffects(const PassFrame& frame)
{
    for (const SpriteEffect& effect : frame.world->effects.sprites) {
        if (effect.startDelay > 0) continue;
        const uint32_t n = level::effects::wholeFrame(effect.frame);
        const level::CycleColour cycle = cycleOf(frame, effect.colorRow, n, effect.frameCount);
        const bool pulsing = effect.pulse > 0.0f;
        SpriteBillboard sprite;
        sprite.sprite = effect.sprite.view();
        sprite.frame = pulsing ? 0 : n;
        sprite.point = effect.point;
        sprite.size = effect.size * frame.levelScale * (pulsing ? effect.intensity : 1.0f);
        sprite.alpha = cycle.a * effect.intensity;
        sprite.r = cycle.r * effect.red;
        sprite.g = cycle.g * effect.green;
        sprite.b = cycle.b * effect.blue;
        sprite.fade = cycle.fade;
        sprite.blendCode = cycle.blendCode;
        sprite.blendPresent = cycle.blendPresent;
        sprite.fadeMode = cycle.fadeMode;
        drawSpriteBillboard(*frame.context, frame.view, sprite);
    }
}

void drawParticleBursts(const PassFrame& frame)
{
    const level::effects::ParticleFade fade = level::effects::particleFade(frame.world->rules.tunables());
    const float k = kBurstReach * frame.levelScale;
    for (const ParticleBurst& burst : frame.world->effects.particleBursts) {
        const uint32_t count = std::min<uint32_t>(burst.count, kBurstParticles);
        const std::string_view name = (burst.isFlare & 1) != 0 ? "flare1" : "redcircle";
        for (uint32_t i = 0; i < count; ++i) {
            const BurstParticle& particle = burst.particles[i];
            if (particle.done != 0) continue;
            const level::effects::BurstLook look = level::effects::burstLook(fade, particle.rest[0], particle.rest[1], i);
            SpriteBillboard sprite;
            sprite.sprite = name;
            sprite.frame = look.frame;
            sprite.point = {burst.origin.x + particle.position.x * k, burst.origin.y + particle.position.y * k,
                            burst.origin.z + particle.position.z * k};
            sprite.size = look.sizeFactor * particle.size * frame.levelScale;
            sprite.alpha = look.alpha;
            drawSpriteBillboard(*frame.context, frame.view, sprite);
        }
    }
}

// The renderer takes texture coordinates only within [0, 1]: a band whose
// u runs past 1 is drawn as two, split where the texture starts again.
void drawWrappedBand(const BandStyle& style, const BandSegment& band)
{
    const float run = band.u1 - band.u0;
    if (!(band.u1 > 1.0f) || !(run > 0.0f) || !(band.u0 < 1.0f) || !std::isfinite(run)) {
        drawBand(style, band);
        return;
    }
    const float t = (1.0f - band.u0) / run;
    const EffectPoint middle{band.p0.x + (band.p1.x - band.p0.x) * t, band.p0.y + (band.p1.y - band.p0.y) * t,
                             band.p0.z + (band.p1.z - band.p0.z) * t};
    BandSegment first = band;
    first.p1 = middle;
    first.u1 = 1.0f;
    drawBand(style, first);
    BandSegment second = band;
    second.p0 = middle;
    second.u0 = 0.0f;
    second.u1 = band.u1 - 1.0f;
    drawWrappedBand(style, second);
}

void drawRibbon(const PassFrame& frame, const Ribbon& ribbon)
{
    const uint32_t m = std::min<uint32_t>(ribbon.pointCount, kRibbonPoints);
    const uint32_t steps = ribbon.steps > ribbon.colorDelay ? ribbon.steps - ribbon.colorDelay : 0;
    const level::CycleColour cycle = cycleOf(frame, ribbon.colorRow, steps, ribbon.steps);
    BandStyle style;
    style.context = frame.context;
    style.view = frame.view;
    style.r = cycle.r;
    style.g = cycle.g;
    style.b = cycle.b;
    style.alpha = cycle.a;
    style.fade = cycle.fade;
    style.fadeMode = cycle.fadeMode;
    const float drift = ribbon.driftStep * ribbon.driftScale;
    const float reach = ribbon.maxDrift;
    const EffectPoint& d = ribbon.driftDirection;
    const float halfWidth = ribbon.width * frame.levelScale;
    const auto fadeStart = static_cast<int64_t>(ribbon.fadeStart);
    float offset = 0.0f;
    for (uint32_t k = 0; k + 1 < m; ++k) {
        const float older = static_cast<float>(m - k) * drift;
        if (!(older < reach)) continue;
        const float newer = std::min(static_cast<float>(m - 1 - k) * drift, reach);
        const EffectPoint& a = ribbon.points[k];
        const EffectPoint& b = ribbon.points[k + 1];
        BandSegment band;
        band.sprite = ribbon.sprite.view();
        band.frame = static_cast<uint32_t>((frame.effectTick / 2) & 4095);
        band.p0 = {a.x + older * d.x, a.y + older * d.y, a.z + older * d.z};
        band.p1 = {b.x + newer * d.x, b.y + newer * d.y, b.z + newer * d.z};
        float w = 1.0f;
        if (static_cast<int64_t>(m - 1 - k) <= fadeStart) {
            const auto j = static_cast<float>(fadeStart - static_cast<int64_t>(m - 2 - k));
            w = std::max(1.0f - j * ribbon.fadePerBand, 0.1f);
        }
        const float dx = band.p1.x - band.p0.x, dy = band.p1.y - band.p0.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        band.halfWidth = length < 1e-4f ? EffectPoint{w * halfWidth, 0.0f, 0.0f}
                                        : EffectPoint{w * halfWidth * -dy / length, w * halfWidth * dx / length, 0.0f};
        band.u0 = offset;
        band.u1 = offset + ribbon.uStep;
        drawWrappedBand(style, band);
        offset = std::fmod(offset + ribbon.uStep, 1.0f);
        if (!(offset >= 0.0f)) offset = std::isfinite(offset) ? offset + 1.0f : 0.0f;
    }
}

} // namespace

Status drawLevelParticles(const PassFrame& frame)
{
    drawMorphSparks(frame);
    drawCycleSprites(frame.world->effects.clouds, *frame.context, frame.view, frame.levelScale);
    drawSpriteEffects(frame);
    drawParticleBursts(frame);
    return success();
}

Status drawBattleLevelClouds(const PassFrame& frame)
{
    drawCycleSprites(frame.world->effects.clouds, *frame.context, frame.view, frame.levelScale);
    return success();
}

Status drawRibbons(const PassFrame& frame)
{
    for (const Ribbon& ribbon : frame.world->effects.ribbons)
        if (ribbon.pointCount >= 2 && ribbon.done == 0) drawRibbon(frame, ribbon);
    return success();
}

Status drawMeshEffects(const PassFrame& frame)
{
    for (const MeshEffect& effect : frame.world->effects.meshEffects) {
        if (effect.done != 0 || !(effect.alpha > 0.0f)) continue;
        const level::CycleColour cycle = cycleOf(frame, effect.colorRow, effect.colorSteps, 0);
        QM_TRY(drawModelGlow(*frame.context, frame.view, effect.model.view(), effect.point,
                             {std::cos(effect.angle), std::sin(effect.angle), 0.0f}, effect.size * frame.levelScale,
                             1.0f, effect.alpha * cycle.a));
    }
    return success();
}

Status drawAfterImages(const PassFrame& frame)
{
    for (const AfterImage& trail : frame.world->effects.afterImages) {
        const level::effects::TrailImages images = level::effects::trailImages(trail);
        for (uint32_t i = 0; i < images.count; ++i) {
            const level::effects::TrailImage& image = images.images[i];
            SpriteBillboard sprite;
            sprite.sprite = trail.sprite.view();
            sprite.frame = image.step;
            sprite.point = trail.ring[image.slot];
            sprite.size = image.sizeFactor * trail.size * frame.levelScale;
            sprite.alpha = image.alpha;
            sprite.r = trail.colour[0];
            sprite.g = trail.colour[1];
            sprite.b = trail.colour[2];
            drawSpriteBillboard(*frame.context, frame.view, sprite);
        }
    }
    return success();
}

} // namespace qm::effects
