/*
 * Fills a rocket from a scene's launch request, on top of the request's own flight shape or, when
 * that is null, the common template.
 */
#include "fx/flight/scene_rocket.h"

#include "fx/spawn/placement.h"

namespace qm::effects {

Projectile sceneRocket(const Object& actor, const RocketLaunch& launch)
{
    Projectile rocket;
    // Assigned through the base part and ahead of the fields below, so the request's values win
    // over the shape's.
    static_cast<rows::FlightParams&>(rocket) = launch.shape != nullptr ? *launch.shape : kRocketTemplate;
    const EffectPoint start = launchPoint(actor, launch.launchOffsets, launch.scale);
    rocket.start = {start.x, start.y, start.z};
    rocket.pos = rocket.start;
    rocket.target = {launch.target[0], launch.target[1], launch.target[2]};
    rocket.holdLinks = {launch.sprites[0], launch.sprites[1]};
    rocket.speed = launch.speedFactor;
    return rocket;
}

} // namespace qm::effects
