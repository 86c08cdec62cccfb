// The interface's sounds by their UiSounds field: the row's name, else the
// built-in one, played at once through the effects group.
#pragma once

#include "app/loop/app.h"

#include <string_view>

namespace qm::app {

std::string_view interfaceSoundName(rules::RulesState* rules, std::string_view field);

// Nothing while the audio does not run or the sound cannot be had.
void playInterfaceSound(App& app, std::string_view field);

} // namespace qm::app
