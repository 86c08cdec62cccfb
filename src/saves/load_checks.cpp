/*
 * Runs a load's checks in a fixed order and stops at the first that fails, giving its error both
 * as the result and in the caller's LoadRefusal, which loadFailedLine turns into a log line.
 */
#include "saves/load_checks.h"

#include "core/snapshots/snapshot_copy.h"
#include "saves/save_text.h"

namespace qm::saves {

std::string loadFailedLine(uint32_t slotIndex, const LoadRefusal& refusal)
{
    std::string line = "load: slot " + std::to_string(slotIndex + 1) + ": ";
    if (refusal.line != 0) line += "line " + std::to_string(refusal.line) + ": ";
    if (!refusal.level.empty()) line += "level " + refusal.level + ": ";
    return line + std::string(errorName(refusal.error));
}

Result<LevelSnapshot> checkSaveText(std::string_view text, std::pmr::memory_resource& upstream,
                                    std::string_view defaultHero, LoadRefusal* refusal)
{
    LoadRefusal local;
    // Without a caller's refusal the local one is filled, so the code below needs no null tests.
    // The reset drops what an earlier load left, so `line` stays 0 when a check after the reading
    // fails.
    LoadRefusal& out = refusal != nullptr ? *refusal : local;
    out = {};
    SaveReadFailure failure;
    Result<LevelSnapshot> snapshot = readSnapshot(text, upstream, defaultHero, &failure);
    if (!snapshot) {
        out.error = snapshot.error();
        out.line = failure.line;
        return snapshot.error();
    }
    if (const Status carried = snapshot::carryItems(*snapshot); !carried) {
        out.error = carried.error();
        return carried.error();
    }
    if (snapshot->currentLevel() == nullptr) {
        out.error = Error::BadSave;
        return Error::BadSave;
    }
    return snapshot;
}

} // namespace qm::saves
