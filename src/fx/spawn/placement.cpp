/*
 * Works out the world points that effects start from or aim at: points fixed to the attacker, flat
 * directions across the floor, and the emission points built from both. The launchPoint and
 * emitPoint forms that take an Object read its pose and hand over to the forms that take an
 * AttackerPose, so a caller with many points reads the attacker once. Offsets come in unscaled and
 * are multiplied by the level scale on the way to a point.
 */
#include "fx/spawn/placement.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"

#include <cmath>

namespace qm::effects {
namespace {

float facing(const Object& object) { return objectVars::asFloat(objectVars::angle(object)); }

float term(const World& world, const tunables::Adjust& value)
{
    return tunables::adjustFloat(world.rules.tunables(), value);
}

// The target raised by the height times the scale, unless the height is 0.
EffectPoint raised(EffectPoint target, float height, float scale)
{
    if (height != 0.0f) target.z += height * scale;
    return target;
}

} // namespace

float levelScale(const World& world) { return projection::actorScale(world.currentLevel); }

AttackerPose poseOf(const Object& attacker)
{
    const objectVars::Position p = objectVars::position(attacker);
    const float a = facing(attacker);
    return {{p.x, p.y, p.z}, std::cos(a), std::sin(a)};
}

EffectPoint launchPoint(const Object& attacker, std::array<float, 3> offsets, float scale)
{
    return launchPoint(poseOf(attacker), offsets, scale);
}

EffectPoint launchPoint(const AttackerPose& attacker, std::array<float, 3> offsets, float scale)
{
    const EffectPoint p = attacker.position;
    const float c = attacker.cosine;
    const float s = attacker.sine;
    const auto [forward, sideways, height] = offsets;
    // Forward runs along (c, s) and sideways along (s, -c). Offsets {220, 10, 530} at scale 0.15
    // and angle 0 give x + 33, y - 1.5, z + 79.5.
    return {p.x + scale * (forward * c + sideways * s), p.y + scale * (forward * s - sideways * c),
            p.z + scale * height};
}

FloorDirection directionTo(const Object& object, EffectPoint from, EffectPoint to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Dividing only by a length above 0 keeps coinciding points from giving a direction that is
    // not a number. A dx of 3 and dy of 4 give {0.6, 0.8} with length 5; z plays no part.
    if (length > 0.0f) return {dx / length, dy / length, length};
    const float a = facing(object);
    return {std::cos(a), std::sin(a), 0.0f};
}

FloorDirection directionTo(const AttackerPose& object, EffectPoint from, EffectPoint to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) return {dx / length, dy / length, length};
    return {object.cosine, object.sine, 0.0f};
}

EffectPoint emitPoint(const World& world, const Object& attacker, const rows::Placement& emission,
                      EffectPoint target)
{
    // Points on the target's side read nothing of the attacker.
    const rows::PlacementKind kind = emission.kind();
    // The target-side kinds get a default pose at the origin, which their branches below do not
    // read. A kind whose branch uses the pose has to be listed here, or its points would be
    // measured from the origin.
    const bool attackerSide = kind == rows::PlacementKind::Self || kind == rows::PlacementKind::Toward ||
                              kind == rows::PlacementKind::Sky;
    return emitPoint(world, attackerSide ? poseOf(attacker) : AttackerPose{}, levelScale(world), emission, target);
}

EffectPoint emitPoint(const World& world, const AttackerPose& attacker, float s, const rows::Placement& emission,
                      EffectPoint target)
{
    switch (emission.kind()) {
    case rows::PlacementKind::Self: {
        const rows::AdjustVec3& offsets = std::get<rows::AdjustVec3>(emission.value);
        return launchPoint(attacker, {term(world, offsets.x), term(world, offsets.y), term(world, offsets.z)}, s);
    }
    case rows::PlacementKind::Toward: {
        const rows::TowardSpec& toward = std::get<rows::TowardSpec>(emission.value);
        const EffectPoint p = attacker.position;
        // Only the floor direction is taken from the target; the height counts from the attacker's
        // own z. The distance is not limited by how far away the target is, and with the target on
        // the same spot the point lies along the facing.
        const FloorDirection u = directionTo(attacker, p, target);
        const float distance = s * term(world, toward.r);
        return {p.x + distance * u.x, p.y + distance * u.y, p.z + s * term(world, toward.up)};
    }
    case rows::PlacementKind::Sky: {
        const rows::SkySpec& sky = std::get<rows::SkySpec>(emission.value);
        const EffectPoint p = attacker.position;
        // The line from the target to a point over the attacker, whose height s * h is absolute:
        // the attacker's z is not added. The 0.1 * s along x keeps the line off the vertical when
        // both share a floor position.
        EffectPoint v{0.1f * s + p.x - target.x, p.y - target.y, s * term(world, sky.h) - target.z};
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length > 0.0f) {
            // Rescales the line to s * dist, so the attacker settles only its direction: a dist of
            // 1000 at scale 0.15 puts the point 150 from the target. A line of length 0 is left
            // alone and the point is the target itself.
            const float k = s * term(world, sky.dist) / length;
            v = {v.x * k, v.y * k, v.z * k};
        }
        return {target.x + v.x, target.y + v.y, target.z + v.z};
    }
    case rows::PlacementKind::Target: return raised(target, std::get<rows::TargetLift>(emission.value).lift, s);
    case rows::PlacementKind::EachHit: return raised(target, std::get<rows::EachHitLift>(emission.value).lift, s);
    case rows::PlacementKind::Chain: return raised(target, std::get<rows::ChainSpec>(emission.value).lift, s);
    }
    return target;
}

float emissionHeight(const rows::Placement& emission)
{
    // These cases have to match the lifts that emitPoint applies; a caller multiplies the result
    // by the level scale itself.
    switch (emission.kind()) {
    case rows::PlacementKind::Target: return std::get<rows::TargetLift>(emission.value).lift;
    case rows::PlacementKind::EachHit: return std::get<rows::EachHitLift>(emission.value).lift;
    case rows::PlacementKind::Chain: return std::get<rows::ChainSpec>(emission.value).lift;
    default: return 0.0f;
    }
}

} // namespace qm::effects
