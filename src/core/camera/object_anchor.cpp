/*
 * Finds the picture point of an object by its host kind, or none for a kind without one. Actors
 * are projected without further tests, items and weapons only while they lie in the world.
 */
#include "core/camera/object_anchor.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"

namespace qm::camera {
namespace {

// Reads the host unchecked, so the caller must have ruled out null.
bool liesInTheWorld(const Object& object)
{
    return object.enabled != 0 && object.host->hidden == 0 && objectVars::placeInt(object) == 0 &&
           !objectVars::meshName(object).empty();
}

} // namespace

std::optional<PicturePoint> objectAnchor(const World& world, const Object& object)
{
    if (object.host == nullptr) return std::nullopt;
    switch (object.host->kind) {
    case HostKind::Actor: return projection::projectObject(world, object);
    case HostKind::Item:
    case HostKind::Weapon:
        if (!liesInTheWorld(object)) return std::nullopt;
        return projection::projectObject(world, object);
    case HostKind::Anim:
    case HostKind::ActiveAnim:
        // These positions are used as picture coordinates directly, with no projection.
        return PicturePoint{static_cast<float>(varInt<"pos_x">(object)),
                            static_cast<float>(varInt<"pos_y">(object))};
    default: return std::nullopt;
    }
}

} // namespace qm::camera
