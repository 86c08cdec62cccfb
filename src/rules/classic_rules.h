// What playing the classic game asks of the rules: the built-in classic rule
// tables in force, and the classic tunables file of the game folder read.
// Stand-ins: until the start-up wires the real rules they change nothing.
#pragma once

#include "loaders/io.h"

namespace qm::rules {

// The rules back to the classic defaults, the engine's own rules off and no
// project's start entries left.
void resetRulesToClassic();

// "adjust.kdt" of the content folder into the tunables; a missing or
// unreadable file changes nothing and says nothing.
void readClassicTunables(Io& io, DirHandle contentFolder);

} // namespace qm::rules
