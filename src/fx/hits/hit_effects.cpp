/*
 * Shows what a hit does at the victim: a blood burst with a red light, a flare burst, or the
 * settings of a shocker's light. Both bursts find a point near the victim, move it slightly toward
 * the attacker, fill a style from the tunables and hand it to particleBurst. The shocker light
 * alone looks at the weapon's own overrides before the shared tunables; it returns its values and
 * adds nothing to the World.
 */
#include "fx/hits/hit_effects.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/hits/particle_burst.h"
#include "platform/checked.h"
#include "rules/lookups/object_tunables.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace qm::hitfx {
namespace {

constexpr int64_t kEngineRuleParticles = kBurstParticles;
constexpr int64_t kClassicParticles = 40;
constexpr float kWoundOffset = 5.0f;
constexpr float kFlareStandOff = 10.0f;

// The vector made a unit one when it has any length.
EffectPoint unitOr(EffectPoint v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length also returns here. A zero vector comes back
    // unchanged instead of being divided by zero, which leaves the burst at its start point when
    // the two positions coincide.
    if (!(length > 0.0f)) return v;
    return {v.x / length, v.y / length, v.z / length};
}

uint8_t particleCount(World& world, std::string_view name, int64_t fallback)
{
    const int64_t most = world.rules.projectRules() ? kEngineRuleParticles : kClassicParticles;
    // Clamped as a 64-bit number before narrowing: without project rules a setting of 300 gives
    // 40, where a bare cast would wrap it to 44. A negative setting gives no particles.
    return static_cast<uint8_t>(std::clamp<int64_t>(tunables::readInt(world.rules.tunables(), name, fallback), 0, most));
}

void redLight(World& world, const objectVars::Position& victim)
{
    tunables::Lookup& values = world.rules.tunables();
    const float scale = projection::actorScale(world.currentLevel);
    Flash flash;
    // The light sits above the victim's position by a height that shrinks with the level: at an
    // actor scale of 0.5 the default 300 lifts it by 150.
    flash.position = {victim.x, victim.y,
                      victim.z + tunables::readFloat(values, "attack_redlight_flash_level", 300.0f) * scale};
    flash.red = 1.0f;
    flash.green = 0.2f;
    flash.blue = 0.2f;
    flash.radius =
        static_cast<float>(tunables::readInt(values, "attack_redlight_flash_range", 600)) * scale;
    // The limits keep the cast in range: a negative timeout becomes 0 instead of a very long life.
    flash.life = static_cast<uint32_t>(std::clamp<int64_t>(
        tunables::readInt(values, "attack_redlight_flash_timeout", 10), 0, std::numeric_limits<uint32_t>::max()));
    effectLists::addFlash(world.effects.flashes, flash, world.rules.projectRules());
}

// The weapon's own setting of the name as a number, when it has one.
std::optional<tunables::Value> weaponSetting(World& world, Object* weapon, std::string_view name)
{
    if (weapon == nullptr) return std::nullopt;
    const rules::RowKey key = objectVars::ruleKey(world.runtime, *weapon, world.rules);
    const std::optional<tunables::Value> own = tunables::forObject(world.rules, name, key);
    // A colour cannot be read as a number, so it counts as no override and the shared tunable is
    // used.
    if (!own || own->kind == tunables::Kind::Colour) return std::nullopt;
    return own;
}

float shockerFloat(World& world, Object* weapon, std::string_view name, float fallback)
{
    if (const std::optional<tunables::Value> own = weaponSetting(world, weapon, name)) {
        // The payload is raw bits, so an int override is first read back as an int and then
        // converted to float.
        if (own->kind == tunables::Kind::Int) return static_cast<float>(std::bit_cast<int32_t>(own->payload));
        return std::bit_cast<float>(own->payload);
    }
    return tunables::readFloat(world.rules.tunables(), name, fallback);
}

int32_t shockerInt(World& world, Object* weapon, std::string_view name, int32_t fallback)
{
    if (const std::optional<tunables::Value> own = weaponSetting(world, weapon, name)) {
        if (own->kind == tunables::Kind::Int) return std::bit_cast<int32_t>(own->payload);
        // A float override loses its fraction: 12.9 gives 12. Widening to double changes no
        // float's value.
        return checked::truncateLow32(static_cast<double>(std::bit_cast<float>(own->payload)));
    }
    return tunables::readIntLow32(world.rules.tunables(), name, fallback);
}

} // namespace

Status bloodBurst(World& world, Object& victim, Object& attacker)
{
    // An explosive victim gets neither blood nor the red light, and this still counts as success.
    if (objectVars::explosive(victim) != 0) return success();
    tunables::Lookup& values = world.rules.tunables();
    const objectVars::Position p = objectVars::position(victim);
    const objectVars::Position a = objectVars::position(attacker);
    // Points from the victim to the attacker. With the attacker 100 away along x it is (1, 0, 0),
    // so the origin lies 5 units from the victim's position on the attacker's side.
    const EffectPoint d = unitOr({a.x - p.x, a.y - p.y, a.z - p.z});
    const EffectPoint origin{p.x + kWoundOffset * d.x, p.y + kWoundOffset * d.y, p.z + kWoundOffset * d.z};
    BurstStyle style;
    style.count = particleCount(world, "blood_particle_count", 15);
    style.size = tunables::readFloat(values, "blood_particle_size", 70.0f);
    style.verticalSpeed = tunables::readFloat(values, "blood_vspeed", 4.0f);
    style.verticalExtra = tunables::readFloat(values, "blood_vspeed_delta", 2.0f);
    style.speed = tunables::readFloat(values, "blood_speed", 1.0f);
    style.speedExtra = tunables::readFloat(values, "blood_speed_delta", 0.2f);
    style.isFlare = 0;
    particleBurst(world, victim, origin, style, a.x, a.y);
    // The light is placed from the victim's position, not from the shifted origin of the blood.
    redLight(world, p);
    return success();
}

Status flareBurst(World& world, Object& victim, Object& attacker)
{
    tunables::Lookup& values = world.rules.tunables();
    // This height is shared with blood by its tunable's name, but bloodBurst itself does not read
    // it.
    const float height = tunables::readFloat(values, "blood_start_level", 51.0f) *
                         projection::actorScale(world.currentLevel);
    const objectVars::Position p = objectVars::position(victim);
    const float angle = objectVars::asFloat(objectVars::angle(victim));
    // Steps back 10 units against the direction of the victim's angle, which is in radians: at
    // angle 0 the start is at x - 10.
    const EffectPoint start{p.x - kFlareStandOff * std::cos(angle), p.y - kFlareStandOff * std::sin(angle),
                            p.z + height};
    const objectVars::Position a = objectVars::position(attacker);
    // The height is added to the attacker's end as well, so it cancels out and the slope depends
    // on the two positions alone; at equal z the direction is level.
    const EffectPoint v = unitOr({a.x - start.x, a.y - start.y, a.z + height - start.z});
    const EffectPoint origin{start.x + kWoundOffset * v.x, start.y + kWoundOffset * v.y,
                             start.z + kWoundOffset * v.z};
    BurstStyle style;
    style.count = particleCount(world, "flare_particle_count", 40);
    style.size = tunables::readFloat(values, "flare_particle_size", 70.0f);
    style.verticalSpeed = tunables::readFloat(values, "flare_vspeed", 1.5f);
    style.verticalExtra = tunables::readFloat(values, "flare_vspeed_delta", 3.0f);
    style.speed = tunables::readFloat(values, "flare_speed", 1.4f);
    style.speedExtra = tunables::readFloat(values, "flare_speed_delta", 2.0f);
    style.isFlare = 1;
    // The attacker's x and y go along unshifted; the offsets above affect the origin alone.
    particleBurst(world, victim, origin, style, a.x, a.y);
    return success();
}

StrikeEffects::ShockerLight shockerLight(World& world, Object* weapon)
{
    StrikeEffects::ShockerLight light;
    // The light's own initial values serve as the fallbacks, so a default is changed in
    // StrikeEffects::ShockerLight and not here.
    light.timeout = shockerInt(world, weapon, "attack_shocker_shocked_timeout", light.timeout);
    light.range = shockerFloat(world, weapon, "attack_shocker_light_range", light.range);
    light.level = shockerFloat(world, weapon, "attack_shocker_light_level", light.level);
    return light;
}

} // namespace qm::hitfx
