// Beams, ribbons and mesh effects: the effects drawn along or around points.
#include "core/world/effect_list.h"
#include "level/sim/effect_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::level::effects {
namespace {

// The counter stops at the largest uint32_t instead of wrapping to 0, so a test against a total or
// a life cannot start over.
uint32_t countOne(uint32_t counter)
{
    return counter < std::numeric_limits<uint32_t>::max() ? counter + 1 : counter;
}

// The head of the ribbon moved one drift step on from its last point, no
// farther from the first point than its reach.
void growRibbon(Ribbon& ribbon)
{
    // The ribbon's own limit cannot raise the count past kRibbonPoints, and an empty ribbon stays
    // empty because growth needs a first point.
    const uint32_t limit = std::min(ribbon.pointLimit, kRibbonPoints);
    if (ribbon.pointCount == 0 || ribbon.pointCount >= limit) return;
    const EffectPoint first = ribbon.points[0];
    // The distance is measured from the first point. With driftStep 2 and reach 5, counts 1, 2 and
    // 3 give 2, 4 and 5; the next result equals the last point and is not added.
    const float travelled = std::min(ribbon.driftStep * static_cast<float>(ribbon.pointCount), ribbon.reach);
    // Written as a negated test so that a NaN distance is refused too.
    if (!(travelled > 0.0f)) return;
    const EffectPoint& last = ribbon.points[ribbon.pointCount - 1];
    const EffectPoint next{first.x + ribbon.driftDirection.x * travelled, first.y + ribbon.driftDirection.y * travelled,
                           first.z + ribbon.driftDirection.z * travelled};
    if (next.x == last.x && next.y == last.y && next.z == last.z) return;
    ribbon.points[ribbon.pointCount++] = next;
}

} // namespace

void stepBeams(std::pmr::vector<Beam>& beams)
{
    stepAndKeep(beams, [](Beam& beam) {
        // Waiting ticks leave the colour alone: with startDelay 2 and colorTotal 3, two calls
        // wait, two more keep the beam and the fifth drops it.
        if (beam.startDelay > 0) {
            --beam.startDelay;
            return true;
        }
        beam.colorSteps = countOne(beam.colorSteps);
        return beam.colorSteps < beam.colorTotal;
    });
}

void stepRibbons(std::pmr::vector<Ribbon>& ribbons)
{
    stepAndKeep(ribbons, [](Ribbon& ribbon) {
        // A ribbon that reached its life stays in the list until the following call, which drops
        // it here without growing it.
        if (ribbon.done) return false;
        growRibbon(ribbon);
        ribbon.steps = countOne(ribbon.steps);
        if (ribbon.steps >= ribbon.life) ribbon.done = 1;
        return true;
    });
}

void stepMeshEffects(std::pmr::vector<MeshEffect>& meshes)
{
    stepAndKeep(meshes, [](MeshEffect& mesh) {
        if (mesh.done) return false;
        if (mesh.delay > 0) {
            --mesh.delay;
            return true;
        }
        for (AnimatedChannel& channel : mesh.channels) channel.value = stepChannelValue(channel);
        // The countdown drops before the reversal test, so a flipped step first counts in the next
        // call. From countdown 10 with reversalTick 4, the sixth step flips; a reversalTick of 0
        // means no flip.
        if (mesh.countdown > 0) --mesh.countdown;
        for (AnimatedChannel& channel : mesh.channels)
            if (channel.reversalTick != 0 && mesh.countdown == channel.reversalTick) channel.step = -channel.step;
        mesh.angle = mesh.channels[0].value;
        mesh.alpha = mesh.channels[1].value;
        mesh.colorSteps = countOne(mesh.colorSteps);
        if (mesh.countdown == 0 || (mesh.alphaFloorOn && mesh.alpha < mesh.alphaFloor)) mesh.done = 1;
        return true;
    });
}

} // namespace qm::level::effects
