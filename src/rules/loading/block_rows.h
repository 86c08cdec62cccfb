// The rows a data block derives from its own items before its setting
// families and row links: the AiScoring row of an `ai_profile` block, the
// AiProfile row of a block that names a profile, and the game block's rows.
#pragma once

#include "rules/loading/profile_rows.h"

namespace qm::rows {

// Appends them for one block written directly in `decl`. Errors: OutOfMemory.
Status deriveBlockRows(std::pmr::memory_resource& arena, const ProfileIndex& profiles, const Decl& decl,
                       const Block& block, PendingRows& pending);

} // namespace qm::rows
