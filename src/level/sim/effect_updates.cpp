/*
 * Ages every running effect by one tick, reading the tunables once and then stepping the lists in
 * a fixed order. Most steps here hand stepAndKeep a function that changes one entry and answers
 * whether it stays, so dropping and compacting happen in one place. Entries with a start delay
 * spend it before they age. Random numbers come from one shared generator, so reordering steps
 * that draw from it changes what later ones get.
 */
#include "level/sim/effect_updates.h"

#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "level/sim/effect_steps.h"
#include "rules/tunables/tunables_lookup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::level::effects {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kSparkEvery = 4;

EffectTunables readTunables(tunables::Lookup& table)
{
    EffectTunables read;
    read.morphPulseFloor = tunables::readFloat(table, "morf_gr", read.morphPulseFloor);
    read.morphIntensityStep = tunables::readInt(table, "morf_add", read.morphIntensityStep);
    read.gravity = tunables::readFloat(table, "gravity", read.gravity);
    read.particleRestTime = tunables::readInt(table, "particle_rest_time", read.particleRestTime);
    return read;
}

// A flash with life 3 survives two updates and is dropped by the third; a life of 0 goes at once.
void stepFlashes(std::pmr::vector<Flash>& flashes)
{
    stepAndKeep(flashes, [](Flash& flash) {
        if (flash.life <= 1) return false;
        --flash.life;
        return true;
    });
}

void stepTimedSprites(std::pmr::vector<TimedSprite>& sprites)
{
    stepAndKeep(sprites, [](TimedSprite& sprite) {
        if (sprite.frameDelay > 0) {
            --sprite.frameDelay;
            return true;
        }
        // The frame stops at the largest count instead of wrapping to 0, which would restart the
        // sprite. A sprite with no frames is dropped on its first step after the delay.
        if (sprite.frame < std::numeric_limits<uint32_t>::max()) ++sprite.frame;
        return sprite.frame < sprite.frameCount;
    });
}

// The angle moved on and kept in [0, 2π).
float wrapAngle(float angle)
{
    // fmod keeps the sign, so a negative angle is lifted by one turn. For a tiny negative angle
    // that sum can round up to the full turn itself, which the last line turns into 0.
    float wrapped = std::fmod(angle, kTwoPi);
    if (wrapped < 0.0f) wrapped += kTwoPi;
    return wrapped < kTwoPi ? wrapped : 0.0f;
}

void stepMorphs(std::pmr::vector<MorphGlow>& glows, const EffectTunables& tunables)
{
    // Clamped before the cast, since a negative step would become a huge unsigned one.
    const uint32_t intensityStep = static_cast<uint32_t>(std::clamp<int64_t>(tunables.morphIntensityStep, 0, 255));
    stepAndKeep(glows, [&](MorphGlow& glow) {
        // The pulse bounces between the floor and 1, turning its step round at either end. This
        // and the sparks run during the delay too, because the delay is only tested further down.
        glow.pulse += glow.pulseStep;
        if (glow.pulse > 1.0f) {
            glow.pulse = 1.0f;
            glow.pulseStep = -glow.pulseStep;
        } else if (glow.pulse < tunables.morphPulseFloor) {
            glow.pulse = tunables.morphPulseFloor;
            glow.pulseStep = -glow.pulseStep;
        }
        // Counter values 0, 4, 8 and so on each wake at most one idle spark; when all are active
        // nothing happens.
        if (glow.pulseCounter % kSparkEvery == 0) {
            const auto idle = std::ranges::find_if(glow.sparks, [](const MorphSpark& spark) { return !spark.active; });
            if (idle != glow.sparks.end()) idle->active = 1;
        }
        ++glow.pulseCounter;
        for (MorphSpark& spark : glow.sparks) {
            if (!spark.active) continue;
            spark.angle = wrapAngle(spark.angle + spark.angularSpeed);
            // The radius moves by the old speed; the acceleration counts from the next tick.
            spark.radius += spark.radialSpeed;
            spark.radialSpeed += glow.radialAcceleration;
        }
        if (glow.delay > 0) {
            --glow.delay;
            return true;
        }
        // Tested before the decrement, so a countdown of 2 lasts two updates past the delay and
        // the glow is dropped on the third.
        if (glow.countdown < 1) glow.finished = 1;
        if (glow.countdown > std::numeric_limits<int32_t>::min()) --glow.countdown;
        glow.intensity = std::min(glow.intensity + intensityStep, 255u);
        glow.time += 1.0f;
        return glow.finished == 0;
    });
}


void stepAnimatedValues(std::pmr::vector<AnimatedValue>& values)
{
    stepAndKeep(values, [](AnimatedValue& entry) {
        if (entry.delay > 0) {
            --entry.delay;
            return true;
        }
        ++entry.age;
        for (AnimatedChannel& channel : entry.channels) channel.value = stepChannelValue(channel);
        if (entry.countdown > 0) --entry.countdown;
        // The countdown has already dropped and the values have already moved, so a reversal takes
        // effect on the next tick. A reversal tick of 0 means none.
        for (AnimatedChannel& channel : entry.channels)
            if (channel.reversalTick != 0 && entry.countdown == channel.reversalTick) channel.step = -channel.step;
        // An entry whose countdown is already 0 gets one step after its delay and then ends here.
        const bool ends = (entry.secondFloorOn && entry.channels[1].value < entry.secondFloor) ||
                          entry.countdown == 0 || (entry.firstFloorOn && entry.channels[0].value < entry.firstFloor);
        if (ends) entry.finished = 1;
        return entry.finished == 0;
    });
}

void stepSprites(std::pmr::vector<SpriteEffect>& sprites)
{
    constexpr float kSlowestSpeed = 0.01f;
    stepAndKeep(sprites, [&](SpriteEffect& sprite) {
        if (sprite.startDelay > 0) {
            --sprite.startDelay;
            return true;
        }
        // A pulsing sprite ignores its frames and lives by intensity alone. From 0 with a pulse of
        // 0.25 it climbs to 1.25, turns, and is dropped when it falls to -0.25.
        if (sprite.pulse > 0.0f) {
            if (sprite.pulseDown) {
                sprite.intensity -= sprite.pulse;
                return !(sprite.intensity < 0.0f);
            }
            sprite.intensity += sprite.pulse;
            if (sprite.intensity > 1.0f) sprite.pulseDown = 1;
            return true;
        }
        // The minimum speed makes the frame advance even when the speed is zero, negative or NaN,
        // so the sprite can reach its end.
        sprite.frame += sprite.speed > kSlowestSpeed ? sprite.speed : kSlowestSpeed;
        return std::trunc(sprite.frame) < static_cast<float>(sprite.frameCount);
    });
}

void stepMarkers(std::pmr::vector<Attachment>& markers, uint64_t effectTick)
{
    stepAndKeep(markers, [&](Attachment& marker) {
        if (marker.startCountdown > 0) {
            // The start tick is stamped on the update that ends the countdown; life is first spent
            // on the one after.
            if (--marker.startCountdown == 0) marker.startTick = effectTick;
            return true;
        }
        if (marker.life == 0) return false;
        --marker.life;
        return true;
    });
}

void stepTimers(std::pmr::vector<Timer>& timers)
{
    stepAndKeep(timers, [](Timer& timer) {
        ++timer.age;
        // A countdown of 0 means no expiry: the timer stays and only its age grows. One of 1 is
        // dropped on this step.
        if (timer.countdown == 0) return true;
        return --timer.countdown != 0;
    });
}

void stepShake(uint32_t& countdown, ShakeOffset& offset)
{
    if (countdown == 0) {
        offset = {};
        return;
    }
    // Offsets stay below 6 while 11 or more ticks remain and below 4 after that. Drawing x before
    // y fixes which number each one gets.
    const int bound = countdown >= 11 ? 6 : 4;
    const int x = crt_rand::global.next() % bound;
    const int y = crt_rand::global.next() % bound;
    offset = {static_cast<float>(x), static_cast<float>(y)};
    --countdown;
}

} // namespace

float stepChannelValue(const AnimatedChannel& channel)
{
    float value = channel.value + channel.step;
    // A NaN bound means the channel has no bound on that side.
    if (!std::isnan(channel.maximum)) value = std::min(value, channel.maximum);
    if (!std::isnan(channel.minimum)) value = std::max(value, channel.minimum);
    if (channel.wrapPeriod != 0.0f) {
        const float period = std::fabs(channel.wrapPeriod);
        // With a period of 360, -10 becomes 350. The last test catches a sum that rounds up to the
        // period, and NaN, giving 0 for both.
        value = std::fmod(value, period);
        if (value < 0.0f) value += period;
        if (!(value < period)) value = 0.0f;
    }
    return value;
}

void updateEffects(World& world)
{
    EffectLists& lists = world.effects;
    const bool engineRules = world.rules.projectRules();
    const EffectTunables tunables = readTunables(world.rules.tunables());
    aimEmitters(world);
    effectLists::dropGoneObjects(lists);
    placeLaunchingProjectiles(world);
    // Advanced before the trails and markers are stepped, so both see the same new tick number.
    ++lists.effectTick;
    stepFlashes(lists.flashes);
    stepTimedSprites(lists.timedSprites);
    stepClouds(lists.clouds, engineRules);
    stepMorphs(lists.morphs, tunables);
    stepAnimatedValues(lists.animatedValues);
    stepProjectiles(lists, tunables, engineRules);
    stepTrails(lists.afterImages, lists.effectTick);
    stepSprites(lists.sprites);
    stepMarkers(lists.attachments, lists.effectTick);
    stepParticleBursts(lists.particleBursts, tunables);
    stepTimers(lists.timers);
    stepEmitters(lists.emitters);
    stepBeams(lists.beams);
    stepRibbons(lists.ribbons);
    stepMeshEffects(lists.meshEffects);
    stepShake(world.play.camera.shakeTicks, lists.shake);
}

} // namespace qm::level::effects
