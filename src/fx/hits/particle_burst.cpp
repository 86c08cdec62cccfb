#include "fx/hits/particle_burst.h"

#include "core/camera/projection.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace qm::hitfx {
namespace {

constexpr size_t kDrawsPerParticle = 3;

constexpr int kFractionSteps = 100;

// A draw taken as (draw mod 100) / 100, from a table of the 100 values.
constexpr std::array<float, kFractionSteps> kFractions = [] {
    std::array<float, kFractionSteps> made{};
    for (int i = 0; i < kFractionSteps; ++i) made[static_cast<size_t>(i)] = static_cast<float>(i) / 100.0f;
    return made;
}();

// Draws are 0 to 32767: their remainder needs no sign.
size_t fractionStep(int draw) { return static_cast<uint32_t>(draw) % static_cast<uint32_t>(kFractionSteps); }

float fraction(int draw) { return kFractions[fractionStep(draw)]; }

// A draw's fraction takes one of 100 values, so the fan's turns are few:
// each one's cosine and sine, kept for the usual spread.
struct FanTurn {
    float cosine = 1.0f;
    float sine = 0.0f;
};
using FanTable = std::array<FanTurn, kFractionSteps>;

const FanTable& usualFan()
{
    static const FanTable table = [] {
        FanTable made{};
        for (int i = 0; i < kFractionSteps; ++i) {
            const float turn = static_cast<float>(i) / 100.0f * kBurstSpread - kBurstSpread / 2.0f;
            made[static_cast<size_t>(i)] = {std::cos(turn), std::sin(turn)};
        }
        return made;
    }();
    return table;
}

// The turn of the burst's direction by a drawn fraction of the spread.
struct Fan {
    float direction = 0.0f;
    FanTurn toward;  // the direction's own cosine and sine
    const FanTable* usual = nullptr;  // none: a spread of its own

    FanTurn turn(const BurstStyle& style, int draw) const
    {
        if (usual != nullptr) {
            const FanTurn& by = (*usual)[fractionStep(draw)];
            return {toward.cosine * by.cosine - toward.sine * by.sine, toward.sine * by.cosine + toward.cosine * by.sine};
        }
        const float angle = direction + fraction(draw) * style.spread - style.spread / 2.0f;
        return {std::cos(angle), std::sin(angle)};
    }
};

int32_t flareFadeStep(tunables::Lookup& values)
{
    const int64_t read = tunables::readInt(values, "flare_particle_fade_speed", 3);
    if (read < 2) return 1;
    return static_cast<int32_t>(std::min<int64_t>(read, std::numeric_limits<int32_t>::max()));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The names of a blank-separated list, up to the capacity.
size_t splitNames(std::string_view list, std::span<std::string_view> names)
{
    size_t count = 0;
    size_t at = 0;
    while (at < list.size() && count < names.size()) {
        while (at < list.size() && isBlank(list[at])) ++at;
        const size_t start = at;
        while (at < list.size() && !isBlank(list[at])) ++at;
        if (at > start) names[count++] = list.substr(start, at - start);
    }
    return count;
}

void queueBloodSound(World& world, const Object& victim)
{
    // A list of more names than this is cut: the classic one holds three.
    std::array<std::string_view, 32> names{};
    const size_t count = splitNames(world.rules.style().interfaceSounds.blood, names);
    if (count == 0) return;
    const auto pick = static_cast<size_t>(crt_rand::global.next()) % count;
    const PicturePoint at = projection::projectObject(world, victim);
    static_cast<void>(catchOutOfMemory([&]() -> Status {
        world.sound.sounds.push_back(SoundRequest{names[pick], at.x, at.y, 1, 0});
        return success();
    }));
}

} // namespace

void particleBurst(World& world, const Object& victim, EffectPoint origin, const BurstStyle& style, float towardX,
                   float towardY)
{
    tunables::Lookup& values = world.rules.tunables();
    const uint32_t count = std::min<uint32_t>(style.count, kBurstParticles);
    // Built in place in the list; for one that cannot be added the
    // generator still moves on as the particles would have moved it.
    ParticleBurst* added = nullptr;
    static_cast<void>(catchOutOfMemory([&]() -> Status {
        added = &world.effects.particleBursts.emplace_back();
        return success();
    }));
    if (added == nullptr) {
        crt_rand::global.skip(count * kDrawsPerParticle);
        queueBloodSound(world, victim);
        return;
    }
    ParticleBurst& burst = *added;
    burst.origin = origin;
    burst.fadeStep = style.isFlare ? flareFadeStep(values) : 1;
    burst.count = static_cast<uint8_t>(count);
    burst.isFlare = style.isFlare;
    const float startLevel = tunables::readFloat(values, "blood_start_level", 51.0f);
    Fan fan;
    fan.direction = std::atan2(towardY - origin.y, towardX - origin.x);
    fan.toward = {std::cos(fan.direction), std::sin(fan.direction)};
    if (style.spread == kBurstSpread) fan.usual = &usualFan();
    std::array<int, kBurstParticles * kDrawsPerParticle> draws;
    crt_rand::global.fill(std::span(draws.data(), count * kDrawsPerParticle));
    for (uint32_t i = 0; i < count; ++i) {
        const int* drawn = &draws[i * kDrawsPerParticle];
        const FanTurn way = fan.turn(style, drawn[0]);
        const float vertical = style.verticalSpeed + fraction(drawn[1]) * style.verticalExtra;
        const float speed = style.speed + fraction(drawn[2]) * style.speedExtra;
        BurstParticle& particle = burst.particles[i];
        particle.position = {0.0f, 0.0f, startLevel};
        particle.velocity = {speed * way.cosine, speed * way.sine, speed * vertical};
        particle.size = style.size;
        particle.rest[1] = style.isFlare;  // the rest fresh from the list
    }
    queueBloodSound(world, victim);
}

} // namespace qm::hitfx
