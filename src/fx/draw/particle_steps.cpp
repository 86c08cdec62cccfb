// Particles, sprites, ribbons, mesh effects and after-images of the effects pass.
#include "fx/draw/draw_steps.h"

#include "core/world/world.h"
#include "fx/draw/primitives.h"
#include "level/sim/effect_looks.h"
#include "level/textures/sprite_textures.h"
#include "level/view/color_cycle.h"
#include "level/view/effect_quads.h"
#include "level/view/quad_batch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace qm::effects {
namespace {

// Turns burst particle positions, together with the level scale, into offsets from the burst's
// origin. Sprite sizes do not use it.
constexpr float kBurstReach = 5.8479533f;

// Gives the default CycleColour when the context has no rules, so callers can multiply by the
// result without a test of their own.
level::CycleColour cycleOf(const PassFrame& frame, const EffectName& row, uint32_t steps, uint32_t total)
{
    if (frame.context->rules == nullptr) return {};
    return level::colorCycle(*frame.context->rules, row.view(), steps, total);
}

// Draws the active sparks of each morph glow as billboards on a circle around it; sprite, size and
// colour come from the interface style. Nothing is drawn when the style names no spark sprite.
void drawMorphSparks(const PassFrame& frame)
{
    const rows::UiEffectsRow& media = frame.world->rules.style().interfaceEffects;
    if (media.morphSparks.empty()) return;
    for (const MorphGlow& glow : frame.world->effects.morphs) {
        // The circle's radius is shared by all sparks of a glow: a radialAcceleration of 0.5 puts
        // them 100 units out. The spark's own radius field is added to the height instead.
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
        // An effect that is still waiting for its start is not shown yet.
        if (effect.startDelay > 0) continue;
        const uint32_t n = level::effects::wholeFrame(effect.frame);
        const level::CycleColour cycle = cycleOf(frame, effect.colorRow, n, effect.frameCount);
        // A pulsing effect holds picture 0 and lets its intensity drive the size; the others keep
        // their size and play through their pictures. At intensity 0.5 a pulsing sprite has half
        // its size and half its alpha. The colour cycle follows n in both cases.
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
        // The fade and its mode are handed on with the sprite, not worked into the alpha here as
        // drawRibbon does.
        sprite.fade = cycle.fade;
        sprite.blendCode = cycle.blendCode;
        sprite.blendPresent = cycle.blendPresent;
        sprite.fadeMode = cycle.fadeMode;
        drawSpriteBillboard(*frame.context, frame.view, sprite);
    }
}

// Whether quads drawn in this blend index give the same picture in any
// order: additive, darken, screen and multiply do; none and alpha do not.
bool orderFree(uint8_t blendIndex) { return blendIndex != 0 && blendIndex != level::kBlendAlpha; }

// A burst whose sprite blends in an order-free mode is drawn one frame
// picture after another, so that the batch hands each picture's particles
// to the renderer together; otherwise the particles keep their order.
void drawBurst(const PassFrame& frame, const ParticleBurst& burst, const level::effects::ParticleFade& fade)
{
    const level::RenderContext& context = *frame.context;
    const float k = kBurstReach * frame.levelScale;
    const std::string_view name = (burst.isFlare & 1) != 0 ? "flare1" : "redcircle";
    // The stored count is capped at the array's capacity, so the loop cannot run past the
    // particles.
    const uint32_t count = std::min<uint32_t>(burst.count, kBurstParticles);
    const SpriteTextureEntry* entry = context.sprites != nullptr ? &context.sprites->get(name) : nullptr;
    if (entry == nullptr || !entry->ok || entry->textures.empty()) return;
    // The sprite's own blend mode decides whether regrouping the particles can change the picture.
    const bool byPicture = orderFree(entry->blendIndex);
    // When sorting by picture, round 1 draws the particles showing picture 1, then come 2 and 3. A
    // look with a picture outside 1 to 3 would match no round, so a new picture number needs a
    // wider loop.
    for (uint32_t picture = 1; picture <= 3; ++picture) {
        for (uint32_t i = 0; i < count; ++i) {
            const BurstParticle& particle = burst.particles[i];
            if (particle.done != 0) continue;
            const level::effects::BurstLook look = level::effects::burstLook(fade, particle.rest[0], particle.rest[1], i);
            if (byPicture && look.frame != picture) continue;
            SpriteBillboard sprite;
            sprite.sprite = name;
            sprite.frame = look.frame;
            sprite.point = {burst.origin.x + particle.position.x * k, burst.origin.y + particle.position.y * k,
                            burst.origin.z + particle.position.z * k};
            sprite.size = look.sizeFactor * particle.size * frame.levelScale;
            sprite.alpha = look.alpha;
            drawSpriteBillboard(context, frame.view, sprite);
        }
        // In kept order the first round has drawn all the particles; further rounds would draw
        // them again.
        if (!byPicture) return;
    }
}

void drawParticleBursts(const PassFrame& frame)
{
    // The fade settings are read once and shared by all bursts of the frame.
    const level::effects::ParticleFade fade = level::effects::particleFade(frame.world->rules.tunables());
    for (const ParticleBurst& burst : frame.world->effects.particleBursts) drawBurst(frame, burst, fade);
}

// A ribbon's bands share its frame texture, the additive mode and one
// colour: the batch hands them to the renderer together. The renderer takes
// texture coordinates only within [0, 1]: a band whose u runs past 1 is
// drawn as two, split where the texture starts again.
void addBand(const level::RenderContext& context, const level::EffectView& view, const FrameImage& image,
             platform::FColour colour, const EffectPoint& p0, const EffectPoint& p1, const EffectPoint& h, float u0,
             float u1)
{
    const float run = u1 - u0;
    // The split needs a positive run, which also keeps the division from meeting zero. With u0 =
    // 0.75 and u1 = 1.25, t is 0.5: the first half gets 0.75 to 1 and the second 0 to 0.25. If the
    // rest still runs past 1, the second call splits it again.
    if (u1 > 1.0f && run > 0.0f && u0 < 1.0f && std::isfinite(run)) {
        const float t = (1.0f - u0) / run;
        const EffectPoint middle{p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, p0.z + (p1.z - p0.z) * t};
        addBand(context, view, image, colour, p0, middle, h, u0, 1.0f);
        addBand(context, view, image, colour, middle, p1, h, 0.0f, u1 - 1.0f);
        return;
    }
    // h is half the band's width as a vector, added on one edge and subtracted on the other. The
    // corners go round in the same order as the texture coordinates below, with u along the band
    // and v across it; changing one order alone would twist the picture.
    const level::QuadCorners corners{{{p0.x + h.x, p0.y + h.y, p0.z + h.z},
                                      {p1.x + h.x, p1.y + h.y, p1.z + h.z},
                                      {p1.x - h.x, p1.y - h.y, p1.z - h.z},
                                      {p0.x - h.x, p0.y - h.y, p0.z - h.z}}};
    const level::QuadCoordinates uv{{{u0, 0.0f}, {u1, 0.0f}, {u1, 1.0f}, {u0, 1.0f}}};
    // A band that projectQuad gives no quad for is left out, and the rest of the ribbon still
    // draws.
    if (const auto quad = level::projectQuad(view, corners, inCell(uv, image.cell), colour))
        level::drawQuad(context, *image.texture, level::blendModeOf(context, level::kBlendAdditive), *quad);
}

// Draws a ribbon as a chain of bands between neighbouring points. Picture and colour are settled
// once for the whole ribbon; the loop then works out drift, width and texture offset band by band
// and passes them to addBand.
void drawRibbon(const PassFrame& frame, const Ribbon& ribbon)
{
    const level::RenderContext& context = *frame.context;
    if (context.sprites == nullptr) return;
    const SpriteTextureEntry& entry = context.sprites->get(ribbon.sprite.view());
    if (!entry.ok || entry.textures.empty()) return;
    // The picture changes every second tick.
    const auto picture = static_cast<uint32_t>((frame.effectTick / 2) & 4095);
    // Bands split at the texture's end stay inside the frame, and may come
    // from the atlas, while the step runs forward.
    const bool inFrame = std::isfinite(ribbon.uStep) && ribbon.uStep >= 0.0f;
    const FrameImage image = inFrame ? frameImage(entry, picture)
                                     : FrameImage{entry.textures[picture % entry.textures.size()], {}};
    const uint32_t m = std::min<uint32_t>(ribbon.pointCount, kRibbonPoints);
    // The colour cycle starts after the delay. The test keeps the unsigned subtraction from
    // wrapping: 3 steps with a delay of 5 count as 0.
    const uint32_t steps = ribbon.steps > ribbon.colorDelay ? ribbon.steps - ribbon.colorDelay : 0;
    const level::CycleColour cycle = cycleOf(frame, ribbon.colorRow, steps, ribbon.steps);
    float alpha = cycle.a;
    if ((cycle.fadeMode & 3u) == 1) alpha *= 1.0f - cycle.fade;
    // As every band: additive, the colour times the alpha, not clamped.
    const platform::FColour colour{cycle.r * alpha, cycle.g * alpha, cycle.b * alpha, 1.0f};
    const float drift = ribbon.driftStep * ribbon.driftScale;
    const float reach = ribbon.maxDrift;
    const EffectPoint& d = ribbon.driftDirection;
    const float halfWidth = ribbon.width * frame.levelScale;
    const auto fadeStart = static_cast<int64_t>(ribbon.fadeStart);

    float offset = 0.0f;
    for (uint32_t k = 0; k + 1 < m; ++k) {
        // Points drift further the nearer they are to the start of the list. With 5 points and a
        // drift of 2, band 0 runs from 10 to 8 and band 1 from 8 to 6: the shared point gets the
        // same drift in both, so the bands join.
        const float older = static_cast<float>(m - k) * drift;
        // A band whose first point has drifted the full reach is dropped; the negated test drops
        // NaN too. The texture offset does not advance for it, so the texture starts at the first
        // band drawn.
        if (!(older < reach)) continue;
        const float newer = std::min(static_cast<float>(m - 1 - k) * drift, reach);
        const EffectPoint& a = ribbon.points[k];
        const EffectPoint& b = ribbon.points[k + 1];
        const EffectPoint p0{a.x + older * d.x, a.y + older * d.y, a.z + older * d.z};
        const EffectPoint p1{b.x + newer * d.x, b.y + newer * d.y, b.z + newer * d.z};
        float w = 1.0f;
        // The ribbon narrows towards its last point, down to a tenth of its width at the least.
        // With 10 points, a fadeStart of 3 and 0.2 per band, bands 6, 7 and 8 get widths of 0.8,
        // 0.6 and 0.4, and the earlier ones keep 1.
        if (static_cast<int64_t>(m - 1 - k) <= fadeStart) {
            const auto j = static_cast<float>(fadeStart - static_cast<int64_t>(m - 2 - k));
            w = std::max(1.0f - j * ribbon.fadePerBand, 0.1f);
        }
        const float dx = p1.x - p0.x, dy = p1.y - p0.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // The width runs at right angles to the band in the x-y plane: a band along x widens along
        // y. Points that nearly coincide there have no usable direction, so the width goes along x
        // instead of dividing by almost zero.
        const EffectPoint h = length < 1e-4f ? EffectPoint{w * halfWidth, 0.0f, 0.0f}
                                             : EffectPoint{w * halfWidth * -dy / length, w * halfWidth * dx / length, 0.0f};
        addBand(context, frame.view, image, colour, p0, p1, h, offset, offset + ribbon.uStep);
        // The next band goes on where this one's texture ended, kept to the fraction. A backward
        // step leaves a negative rest, so -0.25 moves up to 0.75; a value that is not finite
        // starts again at 0.
        offset = std::fmod(offset + ribbon.uStep, 1.0f);
        if (!(offset >= 0.0f)) offset = std::isfinite(offset) ? offset + 1.0f : 0.0f;
    }
}

} // namespace

// The order of the calls is the painting order: sparks lie lowest, then clouds, sprite effects and
// bursts. None of these reports an error, so the step succeeds.
Status drawLevelParticles(const PassFrame& frame)
{
    drawMorphSparks(frame);
    drawCycleSprites(frame.world->effects.clouds, *frame.context, frame.view, frame.levelScale);
    drawSpriteEffects(frame);
    drawParticleBursts(frame);
    return success();
}

// Combat levels show just the clouds out of the particle group, drawn with the same call as in
// drawLevelParticles.
Status drawBattleLevelClouds(const PassFrame& frame)
{
    drawCycleSprites(frame.world->effects.clouds, *frame.context, frame.view, frame.levelScale);
    return success();
}

// A band needs two points, so shorter ribbons are passed over along with finished ones.
Status drawRibbons(const PassFrame& frame)
{
    for (const Ribbon& ribbon : frame.world->effects.ribbons)
        if (ribbon.pointCount >= 2 && ribbon.done == 0) drawRibbon(frame, ribbon);
    return success();
}

Status drawMeshEffects(const PassFrame& frame)
{
    for (const MeshEffect& effect : frame.world->effects.meshEffects) {
        // Written as a negated test so that a NaN alpha is skipped as well as zero and negative
        // ones.
        if (effect.done != 0 || !(effect.alpha > 0.0f)) continue;
        const level::CycleColour cycle = cycleOf(frame, effect.colorRow, effect.colorSteps, 0);
        // The angle becomes a unit direction in the x-y plane: 0 gives (1, 0, 0). The stretch of 1
        // leaves the model's proportions alone, and a failure ends the step with the remaining
        // effects undrawn.
        QM_TRY(drawModelGlow(*frame.context, frame.view, effect.model.view(), effect.point,
                             {std::cos(effect.angle), std::sin(effect.angle), 0.0f}, effect.size * frame.levelScale,
                             1.0f, effect.alpha * cycle.a));
    }
    return success();
}

// trailImages chooses which stored positions to show, and with what picture, size factor and
// alpha; this loop places them.
Status drawAfterImages(const PassFrame& frame)
{
    for (const AfterImage& trail : frame.world->effects.afterImages) {
        const level::effects::TrailImages images = level::effects::trailImages(trail);
        for (uint32_t i = 0; i < images.count; ++i) {
            const level::effects::TrailImage& image = images.images[i];
            SpriteBillboard sprite;
            sprite.sprite = trail.sprite.view();
            sprite.frame = image.step;
            // slot is an index into the trail's ring of past positions, while i merely counts the
            // chosen images, so the two must not be swapped.
            sprite.point = trail.ring[image.slot];
            sprite.size = image.sizeFactor * trail.size * frame.levelScale;
            sprite.alpha = image.alpha;
            // The trail's own colour is used directly, without a colour cycle.
            sprite.r = trail.colour[0];
            sprite.g = trail.colour[1];
            sprite.b = trail.colour[2];
            drawSpriteBillboard(*frame.context, frame.view, sprite);
        }
    }
    return success();
}

} // namespace qm::effects
