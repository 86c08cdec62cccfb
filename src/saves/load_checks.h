// Everything a load can check before the running game is touched: the
// save text read with its name checks, the items carried into the current
// level, and the current level's record. A save refused here leaves the
// game as it was; the log line says which slot, line or level refused it.
#pragma once

#include "core/snapshots/level_snapshot.h"
#include "platform/result.h"

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>

namespace qm::saves {

// Why a load failed: the error, the reader's 1-based line when it refused
// a line (0 otherwise), the level the game could not make (empty otherwise).
struct LoadRefusal {
    Error error = Error::None;
    uint32_t line = 0;
    std::string level;
};

// "load: slot <index + 1>: ", "line <l>: " or "level <name>: " when known,
// then the error's name.
std::string loadFailedLine(uint32_t slotIndex, const LoadRefusal& refusal);

// The snapshot of a save text, checked whole: read (BadSave and the
// reader's other errors, with the line), `carryItems`, and a record for
// its current level (BadSave without one). `refusal`, when given, says why.
Result<LevelSnapshot> checkSaveText(std::string_view text, std::pmr::memory_resource& upstream,
                                    std::string_view defaultHero = {}, LoadRefusal* refusal = nullptr);

} // namespace qm::saves
