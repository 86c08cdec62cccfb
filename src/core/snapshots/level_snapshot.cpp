/*
 * Creates an empty snapshot around its own arena and finds level records by name, with the
 * snapshot's `current` text naming the level to look up.
 */
#include "core/snapshots/level_snapshot.h"

#include "platform/text.h"

namespace qm {

int immunitySlotOf(int32_t classicId)
{
    for (uint32_t slot = 0; slot < kImmunityCells; ++slot)
        if (kImmunitySlotIds[slot] == classicId) return static_cast<int>(slot);
    return -1;
}

Result<LevelSnapshot> LevelSnapshot::make(std::pmr::memory_resource& upstream)
{
    return catchOutOfMemory([&]() -> Result<LevelSnapshot> {
        LevelSnapshot made;
        // The arena sits behind a pointer, so moving the snapshot leaves its address, and every
        // text inside it, in place.
        made.arena = std::make_unique<std::pmr::monotonic_buffer_resource>(&upstream);
        return made;
    });
}

LevelRecord* LevelSnapshot::findLevel(std::string_view levelName) const
{
    for (LevelRecord& level : levels) {
        if (levelName.empty() ? level.name.empty() : text::equalsIgnoreCase(level.name, levelName)) return &level;
    }
    return nullptr;
}

LevelRecord* LevelSnapshot::currentLevel() const { return findLevel(current); }

} // namespace qm
