/*
 * Empties a sprite set cache, and supplies the motion values and visibility that the runtime's
 * three message records begin with.
 */
#include "ui/interface_runtime.h"

#include <utility>

namespace qm::ui {

void releaseSetCache(SpriteSetCache& cache)
{
    for (auto& [name, set] : cache) set.deinit();
    static_cast<void>(std::exchange(cache, {}));
}

MessageState noticeStart() { return MessageState{{}, {}, {-150.0f, 40.0f, 5.0f, 0.0f, 0.0f, 0.0f}, false}; }

MessageState slidingMessageStart() { return MessageState{{}, {}, {700.0f, 50.0f, 450.0f, 0.0f, 0.0f, -7.0f}, true}; }

} // namespace qm::ui
