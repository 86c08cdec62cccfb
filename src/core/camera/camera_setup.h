// The level's camera, built once per world creation from the level object's
// variables and the size of its background picture.
#pragma once

#include "core/world/camera.h"
#include "loaders/levels/level_background.h"

#include <optional>

namespace qm {

struct Object;
struct World;

namespace camera {

// Whether the level object asks for the perspective camera ("perspective"
// read as an integer is not 0): only then is the picture size asked for.
bool wantsPerspective(const Object* level);

// The camera the level object's variables describe over a background picture
// of `picture` pixels; all zero (the fixed view) when the level is missing,
// has no "perspective", the size is unknown, the eye sits on the target, the
// field of view is not within (0, 180) degrees or the view looks along the
// banked up axis.
Camera setUp(const Object* level, std::optional<BackgroundSize> picture);

// Fills `world.camera` from the current level object, asking the level's
// provider for the background size.
void setUpLevelCamera(World& world);

} // namespace camera
} // namespace qm
