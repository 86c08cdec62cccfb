// Emitters, clouds and particle bursts: the effects made of many points.
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "level/actors/actor_anim.h"
#include "level/sim/effect_steps.h"
#include "platform/result.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

namespace qm::level::effects {
namespace {

constexpr float kShortestAim = 0.0001f;
constexpr float kBurstFallStep = 0.4f;
constexpr float kBurstGravity = 0.8f;
constexpr float kBurstShrink = 0.98f;

// Four floats moved as one: the particle loops are the effect update's
// hottest, and a particle's position and velocity lie side by side, so one
// lane-wise add moves all three axes (the compilers' portable vector
// extension: one IEEE operation per lane, rounding as the scalar formula).
using ParticleLanes = float __attribute__((vector_size(16)));
using ParticleLaneBits = uint32_t __attribute__((vector_size(16)));

ParticleLanes loadLanes(const std::byte* at)
{
    ParticleLanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

void storeLanes(std::byte* at, ParticleLanes lanes) { std::memcpy(at, &lanes, sizeof lanes); }

// The lanes read at a particle and at its velocity: position then the
// velocity's x, and the velocity then the field after it.
static_assert(offsetof(EmitterParticle, velocity) == 12 && offsetof(EmitterParticle, age) == 24 &&
              sizeof(EmitterParticle) == 28);
static_assert(offsetof(BurstParticle, velocity) == 12 && offsetof(BurstParticle, size) == 24 &&
              sizeof(BurstParticle) >= 28);

EffectPoint at(const actorAnim::ModelPointAt& point) { return {point.x, point.y, point.z}; }

float length(const EffectPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool ownerPresent(const Object* owner)
{
    if (owner == nullptr || !owner->enabled) return false;
    return owner->host == nullptr || !(owner->host->deleted & 1);
}

void aimEmitter(World& world, Emitter& emitter)
{
    const actorAnim::ModelPointAt first = actorAnim::actorModelPoint(world, *emitter.owner, emitter.firstPoint.view());
    if (!first.found) return;
    EffectPoint origin = emitter.fixedPoint;
    EffectPoint end = at(first);
    if (!emitter.secondPoint.empty()) {
        const actorAnim::ModelPointAt second = actorAnim::actorModelPoint(world, *emitter.owner, emitter.secondPoint.view());
        if (!second.found) return;
        origin = at(first);
        end = at(second);
    }
    EffectPoint unit{end.x - origin.x, end.y - origin.y, end.z - origin.z};
    const float span = length(unit);
    if (!(span >= kShortestAim)) return;  // too short, or not a number
    unit = {unit.x / span, unit.y / span, unit.z / span};
    if (emitter.turnAngle != 0.0f) {
        const float c = std::cos(emitter.turnAngle);
        const float s = std::sin(emitter.turnAngle);
        unit = {unit.x * c - unit.y * s, unit.x * s + unit.y * c, unit.z};
    }
    emitter.start = {origin.x + emitter.startOffset * unit.x, origin.y + emitter.startOffset * unit.y,
                     origin.z + emitter.startOffset * unit.z};
    emitter.velocity = {emitter.speed * unit.x, emitter.speed * unit.y, emitter.speed * unit.z};
}

// A draw of the shared generator modulo `range`; a range of 0 draws nothing.
float drawWithin(uint32_t range)
{
    if (range == 0) return 0.0f;
    return static_cast<float>(static_cast<uint32_t>(crt_rand::global.next()) % range);
}

// The particle's counter moved on by `step`, saturating; true once it reaches `limit`.
bool countUp(uint32_t& counter, uint32_t step, uint32_t limit)
{
    const uint64_t next = uint64_t{counter} + step;
    counter = next > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                          : static_cast<uint32_t>(next);
    return counter >= limit;
}

// position += velocity (less the fall step on z); velocity.z less gravity
// and the size shrunk, x and y of the velocity kept bit for bit.
void flyBurstParticle(BurstParticle& particle)
{
    std::byte* const bytes = reinterpret_cast<std::byte*>(&particle);
    const ParticleLanes position = loadLanes(bytes);
    const ParticleLanes velocity = loadLanes(bytes + offsetof(BurstParticle, velocity));
    const ParticleLanes moved = position + (velocity - ParticleLanes{0.0f, 0.0f, kBurstFallStep, 0.0f});
    storeLanes(bytes, moved);
    const ParticleLanes aged =
        velocity * ParticleLanes{1.0f, 1.0f, 1.0f, kBurstShrink} - ParticleLanes{0.0f, 0.0f, kBurstGravity, 0.0f};
    storeLanes(bytes + offsetof(BurstParticle, velocity), __builtin_shufflevector(velocity, aged, 0, 1, 6, 7));
    if (!(moved[2] > 0.0f)) {
        particle.position.z = 0.0f;
        particle.landed = 1;
        particle.rest[0] = 1;
    }
}

void stepBurstParticle(BurstParticle& particle, uint32_t fadeStep, uint32_t restLimit)
{
    if ((particle.rest[0] | particle.rest[1] | particle.landed) == 0) {
        flyBurstParticle(particle);
    } else if (particle.rest[0] != 0) {
        particle.done = countUp(particle.rest[0], 1, restLimit);
    } else if (particle.rest[1] != 0) {
        particle.done = countUp(particle.rest[1], fadeStep, restLimit);
    } else {
        particle.done = countUp(particle.landed, 1, restLimit);
    }
}

// The spread's offset on one axis: a draw in [-1, 1] in steps of 0.001.
float spreadDraw()
{
    return static_cast<float>(crt_rand::global.next() % 2001) / 1000.0f - 1.0f;
}

void spawnParticle(Emitter& emitter)
{
    EffectPoint velocity = emitter.velocity;
    if (emitter.spread != 0.0f) {
        const float scale = emitter.spread * length(velocity);
        velocity.x += scale * spreadDraw();
        velocity.y += scale * spreadDraw();
        velocity.z += scale * spreadDraw();
    }
    (void)catchOutOfMemory([&] {
        emitter.particles.push_back({emitter.start, velocity, 0});
        return success();
    });
    if (emitter.spawned < std::numeric_limits<uint32_t>::max()) ++emitter.spawned;
}

// No gravity subtracts 0 and no drag multiplies by 1, which leave every
// value as it was: the loop runs without branches, then drops the particles
// that aged out only when the oldest has.
void moveParticles(Emitter& emitter)
{
    const float gravity = emitter.gravity;
    const float keep = 1.0f - emitter.drag;
    const uint32_t lifetime = emitter.particleLifetime;
    // The velocity's lanes with the age's lane cleared: x - 0 is x, so every
    // axis takes the one formula (v - gravity) × keep.
    const ParticleLaneBits velocityOnly{~0u, ~0u, ~0u, 0u};
    const ParticleLanes fall{0.0f, 0.0f, gravity, 0.0f};
    const ParticleLanes slow{keep, keep, keep, keep};
    uint32_t oldest = 0;
    // Two particles a turn: otherwise the loop's own counting is a fifth of
    // its work.
#pragma GCC unroll 2
    for (EmitterParticle& particle : emitter.particles) {
        std::byte* const bytes = reinterpret_cast<std::byte*>(&particle);
        const uint32_t age = particle.age + 1;
        const ParticleLanes position = loadLanes(bytes);
        const ParticleLanes velocity = std::bit_cast<ParticleLanes>(
            std::bit_cast<ParticleLaneBits>(loadLanes(bytes + offsetof(EmitterParticle, velocity))) & velocityOnly);
        storeLanes(bytes, position + velocity);
        storeLanes(bytes + offsetof(EmitterParticle, velocity), (velocity - fall) * slow);
        particle.age = age;
        oldest = std::max(oldest, age);
    }
    if (oldest >= lifetime)
        std::erase_if(emitter.particles, [&](const EmitterParticle& particle) { return particle.age >= lifetime; });
}

} // namespace

void aimEmitters(World& world)
{
    for (Emitter& emitter : world.effects.emitters)
        if (ownerPresent(emitter.owner)) aimEmitter(world, emitter);
}

void stepClouds(std::pmr::vector<CloudPuff>& clouds, bool engineRules)
{
    const uint32_t most = engineRules ? kCloudPoints : kClassicCloudPoints;
    stepAndKeep(clouds, [&](CloudPuff& cloud) {
        if (cloud.delay > 0) {
            --cloud.delay;
            return true;
        }
        if (cloud.life > 0) --cloud.life;
        if (cloud.age < std::numeric_limits<uint32_t>::max()) ++cloud.age;
        // The puff fades out over its last `total` ticks.
        cloud.remaining = cloud.life <= cloud.total ? cloud.life : 0;
        // The point count is the producer's; only the array's own slots are written.
        if (cloud.pointCount < std::min(cloud.pointLimit, most)) {
            const float z = drawWithin(cloud.rangeZ);
            const float x = drawWithin(cloud.rangeX);
            const float y = drawWithin(cloud.rangeY);
            cloud.points[cloud.pointCount++] = {cloud.base.x + cloud.scale * x, cloud.base.y + cloud.scale * y,
                                                cloud.base.z + cloud.scale * z};
        }
        return cloud.life != 0;
    });
}

void stepParticleBursts(std::pmr::vector<ParticleBurst>& bursts, const EffectTunables& tunables)
{
    // Counters are 32-bit: a longer rest than they can count never ends.
    const uint32_t restLimit = static_cast<uint32_t>(
        std::clamp<int64_t>(tunables.particleRestTime, 1, std::numeric_limits<uint32_t>::max()));
    stepAndKeep(bursts, [&](ParticleBurst& burst) {
        const uint32_t count = std::min<uint32_t>(burst.count, kBurstParticles);
        const uint32_t fadeStep = static_cast<uint32_t>(std::max(burst.fadeStep, 1));
        // Done particles are left as they are, so one pass both steps the
        // others and finds whether all were done before this tick.
        bool anyRunning = false;
        for (BurstParticle& particle : std::span(burst.particles.data(), count)) {
            if (particle.done) continue;
            anyRunning = true;
            stepBurstParticle(particle, fadeStep, restLimit);
        }
        return anyRunning;
    });
}

void stepEmitters(std::pmr::vector<Emitter>& emitters)
{
    stepAndKeep(emitters, [](Emitter& emitter) {
        if (emitter.delay > 0) {
            --emitter.delay;
            return true;
        }
        const int32_t lifeBefore = emitter.life;
        if (emitter.life > std::numeric_limits<int32_t>::min()) --emitter.life;
        if (lifeBefore > 1 && emitter.spawned < emitter.spawnLimit) spawnParticle(emitter);
        moveParticles(emitter);
        return !emitter.particles.empty() || emitter.life > 0;
    });
}

} // namespace qm::level::effects
