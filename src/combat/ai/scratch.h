// The AI's scratch arrays in the World (`World.ai`): sized for the grid
// before a plan, kept while the grid keeps its cell count, freed with the
// battle.
#pragma once

#include "core/world/ai_scratch.h"
#include "platform/result.h"

#include <cstddef>

namespace qm::ai {

// Sizes the seven arrays for `cells` cells; arrays already of that size are
// kept as they are (their contents are the plan's to reset). A failed
// allocation frees all seven. Errors: OutOfMemory, Overflow (a cell count
// whose arrays could not be addressed).
Status prepareScratch(AiScratch& scratch, size_t cells);

// Frees the seven arrays and leaves them empty.
void freeScratch(AiScratch& scratch);

} // namespace qm::ai
