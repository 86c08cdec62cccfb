/*
 * Builds a perspective camera from the level's variables and the background size. setUpLevelCamera
 * fetches the size only when the level wants perspective, then setUp checks the inputs and derives
 * the axes and focal lengths. Each failed check returns a default Camera, so a half-filled one
 * never gets out.
 */
#include "core/camera/camera_setup.h"

#include "core/world/world.h"
#include "loaders/levels/game_data.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

#include <cmath>

namespace qm::camera {
namespace {

using Vec = std::array<float, 3>;

// Int as is, float as is, text trimmed and parsed, bool 0 or 1; missing and
// any other kind 0.
template <HookName Name>
float number(const Object& level)
{
    const VarSlot* slot = getVar<Name>(level);
    return slot ? slot->value.toFloat() : 0.0f;
}

float lengthSquared(const Vec& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec scaled(const Vec& v, float factor) { return {v[0] * factor, v[1] * factor, v[2] * factor}; }

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPi = 3.14159265f;
constexpr float kTiny = 1e-12f;
constexpr float kDefaultScale = 0.0057f;

} // namespace

bool wantsPerspective(const Object* level)
{
    if (!level) return false;
    const VarSlot* perspective = getVar<"perspective">(*level);
    return perspective && perspective->value.toInt() != 0;
}

Camera setUp(const Object* level, std::optional<BackgroundSize> picture)
{
    // Comes first because a true wantsPerspective also proves that level is not null, which the
    // reads below rely on.
    if (!wantsPerspective(level) || !picture) return {};

    const Vec eye{number<"eye_x">(*level), number<"eye_y">(*level), number<"eye_z">(*level)};
    const Vec target{number<"target_x">(*level), number<"target_y">(*level), number<"target_z">(*level)};
    const float fov = number<"fov">(*level);
    const float cameraScale = number<"camera_scale">(*level);
    const float floorZ = number<"floor_z">(*level);
    const float bank = number<"camera_bank">(*level) * kDegreesToRadians;

    const Vec d{target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float dd = lengthSquared(d);
    // A field of view of 180 degrees or more has no focal length: the
    // tangent goes through infinity and turns the picture over.
    if (!(dd >= kTiny) || !(fov > 0.0f) || !(fov < 180.0f)) return {};
    const Vec forward = scaled(d, 1.0f / std::sqrt(dd));

    // Bank turns the reference up axis in the x-y plane: 0 degrees gives (0, 1, 0). With forward
    // (0, 0, -1) the cross product is then (1, 0, 0).
    const Vec r = cross(forward, Vec{-std::sin(bank), std::cos(bank), 0.0f});
    const float rr = lengthSquared(r);
    // Near zero when the view runs along that axis, where no right axis exists. The negated test
    // also refuses a NaN.
    if (!(rr >= kTiny)) return {};

    Camera camera;
    camera.eye = eye;
    camera.forward = forward;
    camera.right = scaled(r, 1.0f / std::sqrt(rr));
    // Both factors are unit length and at right angles, so the product needs no scaling.
    camera.up = cross(camera.right, forward);
    const float width = static_cast<float>(picture->width);
    const float height = static_cast<float>(picture->height);
    camera.centre = {width / 2.0f, height / 2.0f};
    // Half the field of view in radians: fov * pi / 360. For 90 degrees and a width of 640 this is
    // 320 / tan(45 degrees), about 320.
    camera.focalX = (width / 2.0f) / std::tan(fov * kPi / 360.0f);
    camera.scale = cameraScale > 0.0f ? cameraScale : kDefaultScale;
    const float aspectRatio = number<"aspect_ratio">(*level);
    // A focalX of 320 with an aspect ratio of 2 gives 160; a missing or non-positive ratio counts
    // as 1.
    camera.focalY = camera.focalX / (aspectRatio > 0.0f ? aspectRatio : 1.0f);
    camera.floorZ = floorZ;
    camera.on = 1;
    return camera;
}

void setUpLevelCamera(World& world)
{
    std::optional<BackgroundSize> picture;
    if (wantsPerspective(world.currentLevel) && world.provider) picture = world.provider->readBackgroundImage();
    // Assigned in every case, so a level without perspective clears the camera of the one before.
    world.camera = setUp(world.currentLevel, picture);
}

} // namespace qm::camera
