// What the camera follows: the fighter a battle shows, and the scroll that
// puts an actor at the follow point of the frame.
#pragma once

#include <array>
#include <optional>

namespace qm {
struct BattleState;
struct Object;
struct World;
}

namespace qm::camera {

using Scroll = std::array<float, 2>;

// The acting enemy during the enemies' turn (while the turn goes on and one
// is recorded), the walking fighter in the walk phase; else none.
Object* cameraFighter(const BattleState& battle);

// For a placed actor: its raised point on the level picture less the follow
// offset (320, 230); else none.
std::optional<Scroll> objectScroll(const World& world, const Object& actor);

// objectScroll of the World's selected hero, found by name; none when there
// is no such actor.
std::optional<Scroll> selectedHeroScroll(const World& world);

} // namespace qm::camera
