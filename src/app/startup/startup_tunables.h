// The tunables the start-up applies: the battle grid's display mode, positional sound and shadows.
#pragma once

#include "app/loop/app.h"
#include "rules/tunables/tunables_lookup.h"

#include <cstdint>
#include <string_view>

namespace qm::app {

// The grid mode and shadows always; the sound placement, with the sound-on
// flag, only when the sound part already holds a sound source.
void applyStartupTunables(tunables::Lookup& table, ui::ViewState& view, SoundPart& sound,
                          PresentationPart& presentation);

} // namespace qm::app
