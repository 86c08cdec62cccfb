// The world clock of the level in play, kept in its play state: the frame
// loop runs whole 33 ms world steps from it.
#pragma once

#include <cstdint>

namespace qm::level {

struct PlayClock {
    uint64_t frameTime = 0;    // the clock of the pass that last ran the world clock
    uint64_t lastTick = 0;     // time of the last step; 0 starts counting from now
    uint32_t ticksPerStep = 1; // World ticks per 33 ms step (the world speed)
    bool stopped = false;      // set after a failure: the game stands still
    bool userPause = false;

    // Entering a level counts from its first frame again.
    void restart()
    {
        frameTime = 0;
        lastTick = 0;
    }
};

} // namespace qm::level
