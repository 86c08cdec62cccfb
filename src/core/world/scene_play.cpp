/*
 * Reads the panorama bars' height through the tunables lookup, which gets the default to fall back
 * on.
 */
#include "core/world/scene_play.h"

#include "rules/tunables/tunables_lookup.h"

namespace qm::core {

float panoramaHeight(tunables::Lookup& tunables)
{
    constexpr int64_t kDefaultHeight = 42;
    return static_cast<float>(tunables::readInt(tunables, "gui_panorama_height", kDefaultHeight));
}

} // namespace qm::core
