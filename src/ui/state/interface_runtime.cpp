/*
 * Empties a sprite set cache and, separately, returns the per-game panels, counters and first
 * picture to their start.
 */
#include "ui/state/interface_runtime.h"

#include <utility>

namespace qm::ui {

void releaseSetCache(SpriteSetCache& cache)
{
    for (auto& [name, set] : cache) set.deinit();
    // Swapping in a new map also gives up the bucket array, which clear() may keep.
    static_cast<void>(std::exchange(cache, {}));
}

void resetAfterUnload(UiRuntime& runtime)
{
    runtime.statsPanels.fill(BattleMenuSlide{});
    runtime.counters = {};
    runtime.firstTexture.reset();
}

} // namespace qm::ui
