// What playing the classic game asks of the rules: the built-in classic rule
// tables in force, and the classic tunables file of the game folder read.
// The rules subsystem fills these in; until then they leave everything as is.
#pragma once

#include "loaders/io.h"

namespace qm::app {

// The rules back to the classic defaults, the engine's own rules off and no
// project's start entries left.
void resetRulesToClassic();

// "adjust.kdt" of the content folder into the tunables; a missing or
// unreadable file changes nothing and says nothing.
void readClassicTunables(Io& io, DirHandle contentFolder);

} // namespace qm::app
