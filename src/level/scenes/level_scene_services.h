// The world simulation's fillings of the World's scene services: dialogs
// started, read, laid out and timed here, and scriptlets started by name.
// Both keep no state of their own: what they keep lives in the World.
#pragma once

#include "core/world/scene_services.h"

namespace qm::level {

DialogService& dialogService();
ScriptletService& scriptletService();

} // namespace qm::level
