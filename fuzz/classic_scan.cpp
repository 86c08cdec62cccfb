// The classic entity scan on arbitrary bytes: as one script text, the nameID
// scan, the include search and the entity record never crash and never read
// outside the text; as a whole "common/other.dat", the scan of its class
// scripts and hero files (includes followed inside it) and the table entries
// made of them never crash, the scan fails only as the archive's own open
// does (or for memory), and every entity keeps a known kind.
#include "classic/data/entity_install.h"
#include "classic/data/entity_scan.h"
#include "classic/data/name_id.h"
#include "loaders/store/archive.h"
#include "memory_io.h"

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>

namespace {

void scanAsText(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<float> nameId = qm::classic::scanNameId(text);
    for (std::optional<size_t> at = qm::classic::findInclude(text, 0); at; at = qm::classic::findInclude(text, *at + 1))
        if (*at + 9 > size) std::abort();
    std::pmr::monotonic_buffer_resource arena;
    const qm::Result<qm::classic::ClassicEntity> entity =
        qm::classic::makeEntity(arena, 0, "common/other.dat", text.substr(0, 64), "fuzz", nameId, text, true);
    if (!entity) std::abort();
    if (nameId.has_value() != entity->nameId.has_value()) std::abort();
}

void scanAsArchive(const uint8_t* data, size_t size)
{
    qm::fuzzing::MemoryIo io("common/other.dat", data, size);
    std::pmr::monotonic_buffer_resource arena;
    const std::string_view folders[] = {"common"};
    const qm::Result<std::vector<qm::classic::ClassicEntity>> found =
        qm::classic::scanEntities(io, qm::DirHandle{}, folders, arena, true);
    if (!found) {
        if (found.error() == qm::Error::OutOfMemory) return;
        // Besides memory, only the common archive's own open fails the scan.
        const qm::Result<qm::Archive> common = qm::Archive::open(io, qm::DirHandle{}, "common/other.dat");
        if (common || common.error() != found.error()) std::abort();
        return;
    }
    for (const qm::classic::ClassicEntity& entity : *found)
        if (entity.kind > 5 || entity.name.size() > entity.entryPath.size()) std::abort();
    const std::vector<qm::rules::EntityEntry> entries = qm::classic::entityEntries(*found);
    if (entries.size() != found->size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    scanAsText(data, size);
    scanAsArchive(data, size);
    return 0;
}
