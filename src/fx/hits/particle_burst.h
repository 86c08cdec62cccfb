// The particle burst that blood and flares share: particles thrown in a fan
// toward a point, drawn from the shared generator, with a sound from the
// rules' blood list.
#pragma once

#include "core/world/effect_records.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::hitfx {

// Every burst fans its particles over 216 degrees.
inline constexpr float kBurstSpread = 3.7699113f;

struct BurstStyle {
    float size = 0.0f;
    float spread = kBurstSpread;  // radians
    float verticalSpeed = 0.0f;
    float verticalExtra = 0.0f;  // up to this much more
    float speed = 0.0f;
    float speedExtra = 0.0f;
    uint8_t count = 0;  // at most 160
    uint8_t isFlare = 0;
};

// Appends one burst at `origin`, fanned toward (towardX, towardY), and queues
// a blood sound at the victim's place on the picture. Draws three numbers
// from the shared generator per particle, then one for the sound when the
// list names any. A burst or sound that does not fit is dropped.
void particleBurst(World& world, const Object& victim, EffectPoint origin, const BurstStyle& style, float towardX,
                   float towardY);

} // namespace qm::hitfx
