// The string table parser on arbitrary bytes: never fails but for memory, and
// every text it gives lies inside the input.
#include "loaders/texts/string_table.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto map = qm::texts::parseKeyValues(std::span<const uint8_t>(data, size));
    if (!map) std::abort();
    const char* begin = reinterpret_cast<const char*>(data);
    for (const auto& [id, text] : *map)
        if (!text.empty() && (text.data() < begin || text.data() + text.size() > begin + size)) std::abort();
    return 0;
}
