/*
 * Turns a flight row into a live projectile in two steps. buildProjectile fills a copy of the
 * caller's prototype in layers, later ones replacing earlier ones, and adds nothing to the World's
 * lists. addProjectile then solves the direction or the arc, copies the names, takes a serial and
 * stores the projectile with its after-image. Names are borrowed until that copy is made, so the
 * strings behind them must live until addProjectile has run.
 */
#include "fx/flight/projectile_launch.h"

#include "core/world/world.h"
#include "fx/flight/ballistic_arc.h"
#include "fx/flight/flight_settings.h"
#include "fx/spawn/placement.h"
#include "platform/result.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>

namespace qm::effects {
namespace {

constexpr float kColourScale = 255.0f;

rows::Vec3 flightVec(EffectPoint point) { return {point.x, point.y, point.z}; }
EffectPoint flightPoint(rows::Vec3 vector) { return {vector.x, vector.y, vector.z}; }

// The trail a rocket leaves, from the rocket settings.
void readRocketTrail(Projectile& projectile, const FlightSettings& settings)
{
    // Clamped before the cast to uint8_t: a setting of 300 gives 255, where the bare cast would
    // wrap it to 44.
    projectile.trailLen =
        static_cast<uint8_t>(std::clamp(settings.readInt("rocket1_trail_len", 20), 0, int32_t{kMostTrailPoints}));
    projectile.trailSize = settings.readFloat("rocket1_trail_size", 50.0f);
    projectile.trailSizeFade = settings.readFloat("rocket1_trail_size_fade", -0.3f);
    projectile.trailFade = settings.readFloat("rocket1_trail_fade_factor", 0.8f);
    projectile.trailDisp = settings.readFloat("rocket1_trail_disp_factor", -0.004f);
    // A negative setting is raised to 0 first, since the unsigned cast would turn -1 into a period
    // of over four billion.
    projectile.trailPeriod = static_cast<uint32_t>(std::max(settings.readInt("rocket1_trail_update_speed", 2), 0));
    projectile.trailBack = settings.readFloat("rocket1_trail_disp", 140.0f);
}

EffectPoint launchOffsetsPoint(World& world, const Object& attacker, const rows::AdjustVec3& offsets, float scale)
{
    tunables::Lookup& table = world.rules.tunables();
    return launchPoint(attacker,
                       {tunables::adjustFloat(table, offsets.x), tunables::adjustFloat(table, offsets.y),
                        tunables::adjustFloat(table, offsets.z)},
                       scale);
}

// The after-image that follows the projectile with the serial.
AfterImage trailOf(const Projectile& projectile, uint32_t serial, float scale)
{
    AfterImage trail;
    trail.projectileId = serial;
    trail.sprite = projectile.trailName;
    trail.size = projectile.trailSize;
    // The fade is stored with the opposite sign to the step: the default -0.3 becomes a sizeStep
    // of 0.3.
    trail.sizeStep = -projectile.trailSizeFade;
    trail.alphaFactor = projectile.trailFade;
    trail.colour = {projectile.trailRgb.x, projectile.trailRgb.y, projectile.trailRgb.z};
    // A period of 0 is allowed in the settings but not here; the after-image gets an interval of
    // at least 1.
    trail.interval = std::max(projectile.trailPeriod, 1u);
    trail.noiseAmplitude = projectile.trailDisp;
    trail.noiseScale = projectile.trailBack * scale;
    trail.capacity = std::min(projectile.trailLen, kTrailSlots);
    return trail;
}

// The names become the projectile's own copies (a name too long for one is
// dropped) and the borrowed ones are let go.
void keepNames(Projectile& projectile)
{
    // The copies must be made before the borrowed names are cleared below, or they would all be
    // made from empty names.
    projectile.meshName = effectName(projectile.mesh);
    projectile.spriteName = effectName(projectile.effect);
    projectile.trailName = effectName(projectile.trail);
    projectile.holdLinkNames = {effectName(projectile.holdLinks.first), effectName(projectile.holdLinks.second)};
    projectile.mesh = {};
    projectile.effect = {};
    projectile.trail = {};
    projectile.holdLinks = {};
}

// Steps over 0 before and after handing out a serial, because 0 means failure to callers: once
// 4294967295 is given out the counter wraps to 0 and is moved on to 1.
uint32_t takeSerial(EffectLists& lists)
{
    if (lists.projectileSerial == 0) lists.projectileSerial = 1;
    const uint32_t serial = lists.projectileSerial++;
    if (lists.projectileSerial == 0) lists.projectileSerial = 1;
    return serial;
}

} // namespace

Projectile buildProjectile(World& world, Object& attacker, const rows::Flight& flight, const Projectile& proto,
                           bool secondShot, const rules::RowKey* weaponKey)
{
    Projectile projectile = proto;
    const float scale = levelScale(world);
    const FlightSettings settings(world.rules, weaponKey);

    // A second shot without launch offsets of its own uses those of the first; with neither, the
    // prototype's start stays.
    const std::optional<rows::AdjustVec3>& launch = secondShot && flight.start2 ? flight.start2 : flight.start;
    if (launch) projectile.start = flightVec(launchOffsetsPoint(world, attacker, *launch, scale));
    if (flight.rocketTrail) readRocketTrail(projectile, settings);
    // These two are filled in before applyFlightSet so that the flight's set can replace them;
    // placed after it, they would overwrite an angle or ballMs given by the row.
    projectile.angle = settings.readFloat("attack_grenade_angle", kDefaultLaunchAngle);
    projectile.ballMs = settings.readFloat("attack_ball_ms", 0.8f);
    rows::applyFlightSet(projectile, flight.set, world.rules.tunables());
    if (flight.trailRgb) {
        const tunables::Rgb colour = tunables::adjustColour(world.rules.tunables(), *flight.trailRgb);
        projectile.trailRgb = {colour.red / kColourScale, colour.green / kColourScale, colour.blue / kColourScale};
    }
    // A startAt point replaces the start from the prototype or the launch offsets, so this has to
    // come after both.
    if (flight.startAt)
        projectile.start = flightVec(emitPoint(world, attacker, *flight.startAt, flightPoint(projectile.target)));
    if (flight.hold) {
        projectile.holdLinks = *flight.hold;
        projectile.source = &attacker;
    }
    // Copied last, once the start is final, so that the projectile does not begin at a start that
    // was replaced above.
    projectile.pos = projectile.start;
    return projectile;
}

uint32_t addProjectile(World& world, const Projectile& definition)
{
    Projectile projectile = definition;
    if (projectile.arc) {
        const FlightSettings settings(world.rules, nullptr);
        ArcRequest request;
        request.start = projectile.start;
        request.end = projectile.target;
        // An angle already on the projectile wins. The settings here carry no weapon key, so a
        // weapon's own angle arrives through buildProjectile, and gravity is the same for all
        // weapons.
        request.angle =
            projectile.angle ? *projectile.angle : settings.readFloat("attack_grenade_angle", kDefaultLaunchAngle);
        request.gravity = settings.readFloat("gravity", kDefaultGravity);
        request.moveScale = projectile.k;
        const Arc arc = solveArc(request);
        projectile.t = arc.time;
        projectile.vz = arc.verticalSpeed;
        projectile.vh = arc.horizontalSpeed;
        projectile.dir = arc.direction;
    } else {
        projectile.dir = straightDirection(projectile.start, projectile.target);
    }
    keepNames(projectile);
    EffectLists& lists = world.effects;
    const uint32_t serial = takeSerial(lists);
    projectile.id = serial;
    projectile.trailLink = 0;
    // Running out of memory becomes a result of 0; the serial taken above stays used up.
    if (!catchOutOfMemory([&] {
             lists.projectiles.push_back(projectile);
             return success();
         }).ok())
        return 0;
    if (projectile.trailName.empty() || projectile.trailLen == 0) return serial;
    const AfterImage trail = trailOf(projectile, serial, levelScale(world));
    if (catchOutOfMemory([&] {
            lists.afterImages.push_back(trail);
            // The link is set once the after-image is stored, so a failed append leaves it 0. The
            // projectile is still the last in its list, as nothing was added there since.
            return success();
        }).ok())
        lists.projectiles.back().trailLink = 1;
    return serial;
}

} // namespace qm::effects
