// Reading named tunables with compiled defaults, and the ones the start-up
// applies: the battle grid's display mode, positional sound and shadows.
#pragma once

#include "app/app.h"
#include "app/tunables_seam.h"

#include <cstdint>
#include <string_view>

namespace qm::tunables {

// A float payload truncates toward zero; one of magnitude 2^63 or more (or
// not a number) reads as 0. Other kinds and missing names give the default.
int64_t readInt(Lookup& table, std::string_view name, int64_t fallback);
// An int payload converts to float. Other kinds and missing names give the default.
float readFloat(Lookup& table, std::string_view name, float fallback);

} // namespace qm::tunables

namespace qm::app {

// The grid mode and shadows always; the sound placement, with the sound-on
// flag, only when the sound part already holds a sound source.
void applyStartupTunables(tunables::Lookup& table, ui::ViewState& view, SoundPart& sound,
                          PresentationPart& presentation);

} // namespace qm::app
