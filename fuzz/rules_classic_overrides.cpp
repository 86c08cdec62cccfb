// The owner's rule rows over the classic rules on arbitrary text: the read
// finishes, never crashes, and never loses a built-in row.
#include "platform/log.h"
#include "rules/classic/classic_overrides.h"
#include "rules/lookups/classic_tables.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::log::setLevel(0);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qm::rows::RowTables& builtIn = qm::rules::builtInClassicTables();
    auto read = qm::rules::ClassicOverrides::read("owner.qms", text, builtIn, {});
    if (!read.ok()) std::abort();
    for (size_t slot = 0; slot < qm::rows::kLookupKindCount; ++slot)
        if ((*read)->tables().lists[slot].count < builtIn.lists[slot].count) std::abort();
    return 0;
}
