// Runs one classic scene command of a scriptlet against the World: the
// command is recognised by the first classic name it begins with, hero
// placeholders are filled in, and the scene-level commands change the
// scene, screen, camera, dialog and sound state; the commands that act on
// one actor or object go to the World's actor service.
#pragma once

#include "core/world/world.h"
#include "loaders/texts/scriptlet.h"
#include "platform/result.h"

#include <optional>
#include <string_view>

namespace qm::classic {

// The row index of the first classic command name that `name` begins with
// (ASCII case ignored); none when no name fits.
std::optional<size_t> recogniseCommand(std::string_view name);

// Executes one command; an unrecognised name is counted under "scr:" and the
// name. OutOfMemory when a copy or queue entry cannot be made; errors of the
// services are passed on.
Status runCommand(World& world, Scriptlet& scriptlet, const ScriptletCommand& command);

} // namespace qm::classic
