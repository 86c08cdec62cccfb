// The classic entity scan: before any world exists, every class script of
// the classic archives that names an entity (fighters, weapons, items and
// heroes) becomes a ClassicEntity with its classic id, for the entity table.
#pragma once

#include "loaders/store/io.h"
#include "platform/result.h"

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm {
class TextWriter;
}

namespace qm::classic {

struct ClassicEntity {
    std::string_view archive;    // as the caller names it; not owned
    std::string_view entryPath;  // the script's entry name, e.g. "classes\ft_guard.ss"; an owned copy
    std::string_view name;       // an owned copy
    std::string_view baseName;   // under the engine's own rules only: the entry's last component without extension
    std::string_view secondName; // always empty
    uint32_t classicId = 0;      // the nameID truncated toward zero, else 0
    std::string_view source;     // the script's text; not owned
    std::optional<int32_t> nameId;
    uint8_t kind = 0;            // the scan's entity kind, 0 to 5
};

// The record with owned copies in `arena` (OutOfMemory when they do not
// fit). The nameID becomes an integer as classic code converts floats:
// truncated toward zero, its low 32 bits, 0 for NaN or a magnitude of 2^63 or
// more.
Result<ClassicEntity> makeEntity(std::pmr::memory_resource& arena, uint8_t kind, std::string_view archive,
                                 std::string_view entryPath, std::string_view name, std::optional<float> nameId,
                                 std::string_view source, bool engineRules);

// The folder followed by "/other.dat"; only the writer's error fails.
Status writeOtherDatPath(TextWriter& out, std::string_view folder);

// The entity-table kind of a scan kind (fighter scripts 1, weapons 2, ...).
uint8_t entityTableKind(uint8_t scanKind);

// The whole scan under the data folder: the "classes\" scripts of
// "common/other.dat" with an entity prefix (ft_, cw_, ca_, ci_, wp_), then the
// ".hro" entries of "common/other.dat" and of "<folder>/other.dat" for each
// listed folder. A folder's archive that cannot be opened and entries that
// cannot be read are passed over. Texts and names live in `arena`. Errors:
// the open error of "common/other.dat" (FileNotFound when it is missing),
// OutOfMemory.
Result<std::vector<ClassicEntity>> scanEntities(Io& io, DirHandle dataFolder, std::span<const std::string_view> folders,
                                                std::pmr::memory_resource& arena, bool engineRules);

} // namespace qm::classic
