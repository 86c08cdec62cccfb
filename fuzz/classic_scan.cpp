// The classic entity scan on arbitrary script texts: the nameID scan, the
// include search and the entity record never crash and never read outside
// the text.
#include "classic/entity_scan.h"
#include "classic/name_id.h"

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<float> nameId = qm::classic::scanNameId(text);
    size_t includes = 0;
    for (std::optional<size_t> at = qm::classic::findInclude(text, 0); at; at = qm::classic::findInclude(text, *at + 1)) {
        if (*at + 9 > size) std::abort();
        ++includes;
    }
    std::pmr::monotonic_buffer_resource arena;
    const qm::Result<qm::classic::ClassicEntity> entity =
        qm::classic::makeEntity(arena, 0, "common/other.dat", text.substr(0, 64), "fuzz", nameId, text, true);
    if (!entity) std::abort();
    if (nameId.has_value() != entity->nameId.has_value()) std::abort();
    (void)includes;
    return 0;
}
