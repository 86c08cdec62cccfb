/*
 * The level's drawing entry, which leaves its arguments untouched and draws nothing.
 */
#include "level/view_draw.h"

namespace qm::view {

Status drawLevel(level::PlayState&, platform::Renderer&, platform::FPoint, platform::FPoint) { return Status(); }

} // namespace qm::view
