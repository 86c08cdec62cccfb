/*
 * Computes how bursts and trails look from their stored counters, without changing the effects
 * themselves. The fade settings are read and bounded first, and the burst look relies on those
 * bounds for its divisions.
 */
#include "level/sim/effect_looks.h"

#include "rules/tunables/tunables_lookup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace qm::level::effects {
namespace {

int64_t wholeTunable(tunables::Lookup& table, std::string_view name, int64_t fallback)
{
    table.noteUsed(name);
    const std::optional<tunables::Value> value = table.find(name);
    // An infinite or NaN float has no whole value, so it is caught before the integer read.
    if (value && value->kind == tunables::Kind::Float && !std::isfinite(std::bit_cast<float>(value->payload)))
        return fallback;
    return tunables::readInt(table, name, fallback);
}

} // namespace

ParticleFade particleFade(tunables::Lookup& table)
{
    ParticleFade out;
    // The lower bound of 1 keeps the size formula in burstLook from dividing by zero.
    out.restTime = std::max<int64_t>(wholeTunable(table, "particle_rest_time", out.restTime), 1);
    out.blendStart = std::max<int64_t>(wholeTunable(table, "particle_blend_start", out.blendStart), 0);
    return out;
}

BurstLook burstLook(const ParticleFade& fade, uint32_t rest, uint32_t age, uint32_t index)
{
    BurstLook out;
    out.frame = rest != 0 ? 3 : (index & 1) + 1;
    if (rest > fade.blendStart) {
        // With the defaults 40 and 10, a rest of 25 gives 15 / 30, an alpha of 0.5.
        const float span = static_cast<float>(fade.restTime - fade.blendStart);
        const float left = static_cast<float>(fade.restTime - static_cast<int64_t>(rest));
        out.alpha = span == 0.0f ? 0.0f : std::clamp(left / span, 0.0f, 1.0f);
    }
    // A flying particle of age 10 with rest time 40 gets 0.75 × 0.7 = 0.525.
    out.sizeFactor = (1.0f - static_cast<float>(age) / static_cast<float>(fade.restTime)) * (rest != 0 ? 1.0f : 0.7f);
    return out;
}

TrailImages trailImages(const AfterImage& trail)
{
    TrailImages out;
    const uint32_t steps = std::min<uint32_t>(trail.count, kTrailSlots);
    float size = 1.0f;
    float alpha = 1.0f;
    uint32_t slot = trail.head % kTrailSlots;
    for (uint32_t step = 0; step < steps; ++step) {
        // Written as negated comparisons so that NaN also stops the walk.
        if (!(size > 0.01f) || !(alpha > 0.01f)) break;
        if (step >= trail.skip)
            out.images[out.count++] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(step), size, alpha};
        slot = (slot + 1) % kTrailSlots;
        alpha *= trail.alphaFactor;
        size -= trail.sizeStep;
    }
    return out;
}

uint32_t wholeFrame(float value)
{
    if (!(value > 0.0f)) return 0;
    // The literal rounds to 2^32 as a float; converting that or more to 32 bits would be
    // undefined.
    if (value >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

} // namespace qm::level::effects
