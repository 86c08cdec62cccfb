// Projectiles in flight and the trails they leave.
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "level/actors/actor_anim.h"
#include "level/sim/effect_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::level::effects {
namespace {

constexpr float kTumbleBound = 0.2f;
constexpr std::array<float, 3> kTumbleLightGrowth{0.02f, 0.025f, 0.033333335f};
constexpr float kTumbleLightFull = 0.9f;
constexpr uint32_t kTumbleFrames = 3;
constexpr uint32_t kTrailIdleTicks = 34;

// The slot before `head` in the ring (0 wraps to the last).
uint8_t slotBefore(uint8_t head) { return head == 0 ? kTrailSlots - 1 : static_cast<uint8_t>(head - 1); }

uint8_t trailCapacity(const AfterImage& trail) { return std::min(trail.capacity, kTrailSlots); }

bool onInterval(const AfterImage& trail, uint64_t effectTick) { return effectTick % std::max(trail.interval, 1u) == 0; }

// Writes the point at a new head one slot back, the count growing up to the capacity.
void pushPoint(AfterImage& trail, const EffectPoint& point)
{
    trail.head = slotBefore(trail.head % kTrailSlots);
    trail.ring[trail.head] = point;
    trail.last = point;
    trail.count = std::min<uint8_t>(static_cast<uint8_t>(std::min(trail.count, kTrailSlots) + 1), trailCapacity(trail));
}

// Moves the offset by its step, bouncing off ±0.2; answers the bound it stands at (0 for none).
int bounceTumble(float& offset, float& step)
{
    offset += step;
    if (offset > kTumbleBound) {
        offset = kTumbleBound;
        step = -step;
    } else if (offset < -kTumbleBound) {
        offset = -kTumbleBound;
        step = -step;
    }
    if (offset == kTumbleBound) return 1;
    if (offset == -kTumbleBound) return -1;
    return 0;
}

void tumble(Projectile& projectile)
{
    const int bound = bounceTumble(projectile.tumble[0], projectile.tumbleStep[0]);
    if (bound > 0) projectile.tumbleFrames[1] = (projectile.tumbleFrames[1] + 1) % kTumbleFrames;
    if (bound < 0) projectile.tumbleFrames[0] = (projectile.tumbleFrames[0] + 1) % kTumbleFrames;
    (void)bounceTumble(projectile.tumble[1], projectile.tumbleStep[1]);
}

float squaredDistance(const rows::Vec3& a, const rows::Vec3& b)
{
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return x * x + y * y + z * z;
}

void aimAtTarget(Projectile& projectile)
{
    projectile.start = projectile.pos;
    const float distance = std::sqrt(squaredDistance(projectile.pos, projectile.target));
    if (!(distance > 0.0f)) return;
    projectile.dir = {(projectile.target.x - projectile.pos.x) / distance,
                            (projectile.target.y - projectile.pos.y) / distance,
                            (projectile.target.z - projectile.pos.z) / distance};
}

void flyBallistic(Projectile& projectile, float gravity)
{
    projectile.flight += kTickSeconds;
    const float t = std::min(projectile.flight, projectile.t);
    const float along = projectile.k * t * projectile.vh;
    projectile.pos.x = projectile.start.x + along * projectile.dir.x;
    projectile.pos.y = projectile.start.y + along * projectile.dir.y;
    projectile.pos.z =
        projectile.start.z + (projectile.vz * t - 0.5f * gravity * t * t) * projectile.k;
    if (projectile.flight >= projectile.t) projectile.done = true;
}

void flyStraight(Projectile& projectile, uint32_t ageBefore)
{
    const float step = projectile.k * projectile.speed;
    projectile.pos.x += step * projectile.dir.x;
    projectile.pos.y += step * projectile.dir.y;
    projectile.pos.z += step * projectile.dir.z;
    if (ageBefore >= projectile.accelDelay)
        projectile.speed =
            std::min(projectile.speed + projectile.accel, std::max(projectile.speed, projectile.maxSpeed));
    if (squaredDistance(projectile.start, projectile.pos) < squaredDistance(projectile.start, projectile.target))
        return;
    projectile.pos = projectile.target;
    if (projectile.lying)
        projectile.landed = 1;
    else
        projectile.done = true;
}

void fly(Projectile& projectile, uint32_t ageBefore, float gravity)
{
    if (projectile.landed) return;
    if (projectile.hold > 0) {
        if (--projectile.hold == 0 && projectile.charge) aimAtTarget(projectile);
        return;
    }
    if (projectile.arc)
        flyBallistic(projectile, gravity);
    else
        flyStraight(projectile, ageBefore);
}

void feedTrail(std::pmr::vector<AfterImage>& trails, const Projectile& projectile, uint64_t effectTick)
{
    const auto trail = std::ranges::find_if(trails, [&](const AfterImage& candidate) {
        return candidate.projectileId == projectile.id && !candidate.ownerFinished;
    });
    if (trail == trails.end()) return;
    trail->idleAge = 0;
    if (onInterval(*trail, effectTick)) {
        const float back = projectile.trailBack * projectile.trailAs;
        pushPoint(*trail, {projectile.pos.x - projectile.dir.x * back,
                           projectile.pos.y - projectile.dir.y * back,
                           projectile.pos.z - projectile.dir.z * back});
    }
    if (projectile.done) trail->ownerFinished = 1;
}

// A point of the trail takes three draws, for z, y and x, so word 3i + c of
// the ring read from the head (c: 0 for x, 1 for y, 2 for z) takes draw
// 3i + 2 - c: the generator's jumps in that order let each word step its
// own draw straight from the state before the trail, one plain pass over
// contiguous words.
struct TrailJumps {
    std::array<uint32_t, 3 * kTrailSlots> multipliers{};
    std::array<uint32_t, 3 * kTrailSlots> increments{};
};
static_assert(3 * kTrailSlots <= crt_rand::kBatch);
static_assert(sizeof(EffectPoint) == 3 * sizeof(float) && std::is_standard_layout_v<EffectPoint>);

constexpr TrailJumps makeTrailJumps()
{
    TrailJumps jumps;
    for (size_t word = 0; word < 3 * kTrailSlots; ++word) {
        const size_t draw = word - word % 3 + 2 - word % 3;
        jumps.multipliers[word] = crt_rand::kJumps.multipliers[draw];
        jumps.increments[word] = crt_rand::kJumps.increments[draw];
    }
    return jumps;
}

constexpr TrailJumps kTrailJumps = makeTrailJumps();

// A word's draw gives its bits 16 to 23, which need only the low 24 bits of
// the state and of the jump's multiplier. Each split in 12-bit halves, the
// product modulo 2^24 is lo·mlo + ((lo·mhi + hi·mlo) << 12): two sums of
// 16-bit products, each formed four words at a time by one multiply-add.
// Per word, the multiplier's halves as the pairs {mlo, 0} and {mhi, mlo}.
struct TrailNoiseHalves {
    std::array<int16_t, 2 * 3 * kTrailSlots> low{};
    std::array<int16_t, 2 * 3 * kTrailSlots> cross{};
};

constexpr TrailNoiseHalves makeTrailNoiseHalves()
{
    TrailNoiseHalves halves;
    for (size_t word = 0; word < 3 * kTrailSlots; ++word) {
        const uint32_t multiplier = kTrailJumps.multipliers[word];
        const auto low = static_cast<int16_t>(multiplier & 0xfffu);
        const auto high = static_cast<int16_t>((multiplier >> 12) & 0xfffu);
        halves.low[2 * word] = low;
        halves.cross[2 * word] = high;
        halves.cross[2 * word + 1] = low;
    }
    return halves;
}

constexpr TrailNoiseHalves kTrailNoiseHalves = makeTrailNoiseHalves();

// The centred low byte of a word's draw, from the state before the trail.
int trailNoiseByte(uint32_t from, size_t jump)
{
    const uint32_t stepped = from * kTrailJumps.multipliers[jump] + kTrailJumps.increments[jump];
    return static_cast<int>((stepped >> 16) & 0xffu) - 128;
}

// Adds to each word its draw's low byte, centred, times the noise; the
// draws run from `firstJump` in kTrailJumps.
void shakeWords(std::span<float> words, size_t firstJump, uint32_t from, float noise)
{
    size_t k = 0;
#if defined(__SSE2__)
    // The state's halves as the pair {lo, hi} in every lane.
    const uint32_t pair = (from & 0xfffu) | ((from >> 12) & 0xfffu) << 16;
    const __m128i halves = _mm_set1_epi32(static_cast<int>(pair));
    const __m128i byteMask = _mm_set1_epi32(0xff);
    const __m128i centre = _mm_set1_epi32(128);
    const __m128 scale = _mm_set1_ps(noise);
    for (; k + 4 <= words.size(); k += 4) {
        const size_t jump = firstJump + k;
        const __m128i low = _mm_madd_epi16(
            halves, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kTrailNoiseHalves.low[2 * jump])));
        const __m128i cross = _mm_madd_epi16(
            halves, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kTrailNoiseHalves.cross[2 * jump])));
        const __m128i increments =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kTrailJumps.increments[jump]));
        const __m128i stepped = _mm_add_epi32(_mm_add_epi32(low, _mm_slli_epi32(cross, 12)), increments);
        const __m128i byte = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(stepped, 16), byteMask), centre);
        const __m128 shaken = _mm_add_ps(_mm_loadu_ps(&words[k]), _mm_mul_ps(_mm_cvtepi32_ps(byte), scale));
        _mm_storeu_ps(&words[k], shaken);
    }
#endif
    for (; k < words.size(); ++k) words[k] += static_cast<float>(trailNoiseByte(from, firstJump + k)) * noise;
}

void shakeTrail(AfterImage& trail)
{
    const float noise = trail.noiseAmplitude * trail.noiseScale;
    const size_t slots = trailCapacity(trail);
    const size_t head = trail.head % kTrailSlots;
    const uint32_t from = crt_rand::global.state;
    crt_rand::global.skip(3 * slots);
    // The ring's points are packed floats, read here as one run of words.
    const std::span<float> words(&trail.ring.front().x, 3 * kTrailSlots);
    // From the head to the ring's end, then on from its start.
    const size_t toEnd = std::min(slots, kTrailSlots - head);
    shakeWords(words.subspan(3 * head, 3 * toEnd), 0, from, noise);
    shakeWords(words.first(3 * (slots - toEnd)), 3 * toEnd, from, noise);
}

} // namespace

void placeLaunchingProjectiles(World& world)
{
    for (Projectile& projectile : world.effects.projectiles) {
        if (projectile.hold == 0 || projectile.source == nullptr) continue;
        const Object& owner = *projectile.source;
        const actorAnim::ModelPointAt a = actorAnim::actorModelPoint(world, owner, projectile.holdLinkNames[0].view());
        if (!a.found) continue;
        const actorAnim::ModelPointAt b = actorAnim::actorModelPoint(world, owner, projectile.holdLinkNames[1].view());
        if (!b.found) continue;
        projectile.pos = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    }
}

void stepProjectiles(EffectLists& lists, const EffectTunables& tunables, bool engineRules)
{
    stepAndKeep(lists.projectiles, [&](Projectile& projectile) {
        // Finished in an earlier update: shown once where it ended, now gone.
        if (projectile.done) return false;
        if (projectile.charge && projectile.lightRgb.z < kTumbleLightFull) {
            projectile.lightRgb.x += kTumbleLightGrowth[0];
            projectile.lightRgb.y += kTumbleLightGrowth[1];
            projectile.lightRgb.z += kTumbleLightGrowth[2];
        }
        const uint32_t ageBefore = projectile.age;
        ++projectile.age;
        projectile.roll += projectile.spin;
        if (projectile.charge) tumble(projectile);
        if (projectile.alphaStep > 0.0f) projectile.alpha = std::min(projectile.alpha + projectile.alphaStep, 1.0f);
        const EffectPoint before{projectile.pos.x, projectile.pos.y, projectile.pos.z};
        fly(projectile, ageBefore, tunables.gravity);
        if (projectile.trailLink) feedTrail(lists.afterImages, projectile, lists.effectTick);
        if (projectile.lightRange > 0.0f) {
            const EffectPoint lit =
                projectile.charge ? before : EffectPoint{projectile.pos.x, projectile.pos.y, projectile.pos.z};
            effectLists::addFlash(lists.flashes,
                                  {lit, projectile.lightRgb.x, projectile.lightRgb.y, projectile.lightRgb.z,
                                   projectile.lightRange, 1},
                                  engineRules);
        }
        return true;
    });
}

void stepTrails(std::pmr::vector<AfterImage>& trails, uint64_t effectTick)
{
    stepAndKeep(trails, [&](AfterImage& trail) {
        if (trail.remove) return false;
        if (trail.ownerFinished) {
            trail.idleAge = 0;
            if (onInterval(trail, effectTick)) {
                pushPoint(trail, trail.last);
                ++trail.fadeCount;
            }
            if (trail.fadeCount >= trailCapacity(trail)) return false;
        } else if (trail.idleAge++ > kTrailIdleTicks) {
            return false;
        }
        shakeTrail(trail);
        return true;
    });
}

} // namespace qm::level::effects
