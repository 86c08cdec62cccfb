/*
 * Picks by a block's kind which rows to derive into `pending`; a `game` block gets its profile row
 * before its game rows, other kinds add nothing, and the first error ends the work.
 */
#include "rules/loading/block_rows.h"

#include "rules/loading/game_rows.h"

namespace qm::rows {

Status deriveBlockRows(std::pmr::memory_resource& arena, const ProfileIndex& profiles, const Decl& decl,
                       const Block& block, PendingRows& pending)
{
    if (block.kind == "ai_profile") QM_TRY(deriveScoringRow(arena, profiles, decl.modulePath, block, pending));
    if (block.kind == "fighter" || block.kind == "hero" || block.kind == "game")
        QM_TRY(deriveProfileRow(arena, profiles, decl.modulePath, block, pending));
    if (block.kind == "game") QM_TRY(deriveGameRows(arena, block, pending));
    return success();
}

} // namespace qm::rows
