/*
 * Skips a redraw when a plain scene matches the state stored at the last comparison.
 */
#include "app/loop/draw_decision.h"

namespace qm::app {

DrawChoice decideDraw(const DrawInputs& inputs, StaticFrameKey& key)
{
    if (inputs.hidden) return DrawChoice::Hidden;
    if (inputs.unpaced || inputs.anyEvent || inputs.frameShotPending || inputs.perfOverlay) return DrawChoice::Draw;
    if (inputs.busyScene) {
        // The cleared key is not valid, so the first plain pass afterwards cannot match and draws.
        key = StaticFrameKey{};
        return DrawChoice::Draw;
    }
    StaticFrameKey current = inputs.current;
    current.valid = true;
    const bool unchanged = key == current;
    key = current;
    return unchanged ? DrawChoice::Unchanged : DrawChoice::Draw;
}

} // namespace qm::app
