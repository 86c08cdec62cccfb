// The per-tick ageing of the World's running visual effects: emitters follow
// their owners' models and spawn particles, projectiles fly and feed their
// trails, and every list counts down, moves on and drops what has ended,
// keeping the survivors' order. Then the screen shake jitters the view.
// Nothing here fails: an entry that cannot grow just does not grow. Every
// random number comes from `crt_rand::global`, in list order.
#pragma once

namespace qm {
struct World;
}

namespace qm::level::effects {

// One tick of every effect list and of the screen shake (the object
// update's second step).
void updateEffects(World& world);

} // namespace qm::level::effects
